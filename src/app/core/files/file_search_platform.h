#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace ks {

// What file search needs from the operating system. One implementation per platform, chosen
// by the build (file_search_platform_posix.cpp, file_search_platform_win.cpp); nothing else in
// file search knows which system it runs on.
namespace file_platform {

enum class EntryKind { Folder, File, Link, Other };

// Lists the direct entries of one folder without following links into `out` (cleared first).
// Names are the system's bytes (UTF-8 on Linux). Returns false with `error` set when the
// folder cannot be listed; then `out` is empty, so a failed folder contributes nothing.
bool listFolder(const QByteArray& folder, std::vector<std::pair<QByteArray, EntryKind>>& out,
                QString* error);

// Joins a folder path and an entry name with the system's separator.
QByteArray joinPath(const QByteArray& folder, const QByteArray& name);
QString decodePath(const QByteArray& path);
QByteArray encodePath(const QString& path);

// The folder that holds the users' profiles: the last fallback of the profile folder.
QString usersFolder();
// The six personal folders in index order (desktop, documents, downloads, pictures, videos,
// music) for the given profile folder.
QStringList personalFolders(const QString& profile);
// System-wide application folders, then mounted data drives, in root order.
QStringList applicationFolders();
QStringList dataDrives();
// This system's own names for the folders the index skips everywhere (recycle bin, volume
// bookkeeping), added after the common list.
QStringList systemExcludedNames();

} // namespace file_platform

// The outside file-search program's side of the system. The Linux build answers "not
// supported" and never spawns anything; tests script it.
class EverythingSystem {
public:
    struct Outcome {
        bool started = false;
        bool finished = false; // false on time-out
        int exitCode = -1;
        QByteArray output;
        QString error;
    };
    virtual ~EverythingSystem() = default;
    virtual bool supported() const = 0;
    virtual QString environment(const char* name) const = 0;
    virtual QString applicationFolder() const = 0;
    virtual bool fileExists(const QString& path) const = 0;
    // Runs a command and waits for it; `viaShell` hands the command line to the system shell.
    virtual Outcome run(const QString& program, const QStringList& arguments, bool viaShell,
                        int timeoutMs) = 0;
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               QString* error) = 0;
    virtual void pause(int ms) = 0;

    static std::unique_ptr<EverythingSystem> create();
};

} // namespace ks
