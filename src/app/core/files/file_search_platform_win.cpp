/*
 * Lists Windows folders one level at a time in UTF-8 byte form, joins and encodes paths with
 * backslashes, names the fixed folders that file search starts from, and implements the
 * EverythingSystem process helper over QProcess. listFolder turns its byte path into a QString
 * with decodePath, lists one level, and returns each entry's UTF-8 name with a kind. joinPath and
 * encodePath produce byte paths in the native backslash form. The folder lists are fixed strings,
 * with no lookup. EverythingSystem::create returns the Windows implementation, whose run starts a
 * program directly or through cmd /c and waits with one timeout for the start and again for the
 * finish.
 */
#include "app/core/files/file_search_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace ks {
namespace file_platform {

bool listFolder(const QByteArray& folder, std::vector<std::pair<QByteArray, EntryKind>>& out,
                QString* error) {
    // out is cleared first, so a failed listing leaves it empty instead of holding the previous
    // folder's entries.
    out.clear();
    const QString path = decodePath(folder);
    const QDir dir(path);
    // A missing or unreadable folder fails at once with a message naming the decoded path; error
    // may be null, and then no message is written.
    if (!dir.exists() || !dir.isReadable()) {
        if (error)
            *error = QStringLiteral("cannot list %1").arg(path);
        return false;
    }
    // Hidden and system entries are listed too, while NoDotAndDotDot keeps "." and ".." out so a
    // walker cannot loop on them.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        EntryKind kind = EntryKind::Other;
        // Links and junctions are tested before isDir, since a link to a folder would otherwise be
        // reported as Folder and followed; an entry that is neither a folder nor a file becomes
        // Other.
        if (info.isSymLink() || info.isJunction())
            kind = EntryKind::Link;
        else if (info.isDir())
            kind = EntryKind::Folder;
        else if (info.isFile())
            kind = EntryKind::File;
        out.emplace_back(info.fileName().toUtf8(), kind);
    }
    return true;
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name) {
    QByteArray path = folder;
    // A separator is added only when the folder lacks one, so "C:\" joined with "a" gives "C:\a"
    // and not "C:\\a".
    if (!path.endsWith('\\') && !path.endsWith('/'))
        path.append('\\');
    path.append(name);
    return path;
}

QString decodePath(const QByteArray& path) {
    return QString::fromUtf8(path);
}

QByteArray encodePath(const QString& path) {
    // Forward slashes become backslashes before encoding, so paths built here take the same form
    // that joinPath produces.
    return QDir::toNativeSeparators(path).toUtf8();
}

QString usersFolder() {
    return QStringLiteral("C:\\Users");
}

QStringList personalFolders(const QString& profile) {
    QStringList folders;
    // Each name is appended to the profile with a backslash: profile "C:\Users\a" yields
    // "C:\Users\a\Desktop" and five more folders in the same form.
    for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Videos", "Music"})
        folders.append(profile + QLatin1Char('\\') + QLatin1String(name));
    return folders;
}

QStringList applicationFolders() {
    return {QStringLiteral("C:\\Program Files"), QStringLiteral("C:\\Program Files (x86)")};
}

QStringList dataDrives() {
    return {QStringLiteral("D:\\")};
}

QStringList systemExcludedNames() {
    // Returns no names, so nothing beyond the caller's own list is excluded on this platform.
    return {};
}

} // namespace file_platform

namespace {

class WindowsEverythingSystem final : public EverythingSystem {
public:
    bool supported() const override { return true; }
    QString environment(const char* name) const override { return qEnvironmentVariable(name); }
    QString applicationFolder() const override { return QCoreApplication::applicationDirPath(); }
    bool fileExists(const QString& path) const override { return QFileInfo(path).isFile(); }
    Outcome run(const QString& program, const QStringList& arguments, bool viaShell,
                int timeoutMs) override {
        QProcess process;
        // With viaShell, the program and its arguments are handed to cmd /c, so the shell resolves
        // the program name.
        if (viaShell)
            process.start(QStringLiteral("cmd"),
                          QStringList{QStringLiteral("/c"), program} + arguments);
        else
            process.start(program, arguments);
        Outcome outcome;
        // The same timeout applies separately to starting and to finishing, so one call can wait
        // up to about twice timeoutMs.
        outcome.started = process.waitForStarted(timeoutMs);
        if (!outcome.started) {
            outcome.error = process.errorString();
            return outcome;
        }
        outcome.finished = process.waitForFinished(timeoutMs);
        if (!outcome.finished) {
            // On timeout the process is killed and given up to 500 ms to exit before QProcess goes
            // out of scope; no output is returned.
            process.kill();
            process.waitForFinished(500);
            outcome.error = QStringLiteral("timed out");
            return outcome;
        }
        // A crash reports exit code -1 instead of the value exitCode holds after an abnormal exit.
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.output = process.readAllStandardOutput();
        return outcome;
    }
    bool startDetached(const QString& program, const QStringList& arguments,
                       QString* error) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // The detached program runs independently of this QProcess object, which is destroyed on
        // return.
        if (process.startDetached())
            return true;
        if (error)
            *error = process.errorString();
        return false;
    }
    void pause(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
};

} // namespace

std::unique_ptr<EverythingSystem> EverythingSystem::create() {
    return std::make_unique<WindowsEverythingSystem>();
}

} // namespace ks
