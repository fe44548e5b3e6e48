#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace ks {

// File search's side of the platform seam (platform/file_search_system.h and
// platform/file_search_program.h) in Qt types. Nothing in file search knows which system it
// runs on.
namespace file_platform {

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

    // The system's own, through the platform seam.
    static std::unique_ptr<EverythingSystem> create();
};

} // namespace ks
