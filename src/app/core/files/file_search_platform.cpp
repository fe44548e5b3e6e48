/*
 * Adapts the platform seam, which speaks UTF-8 std::string, to Qt types: small helpers convert
 * strings and lists each way, file_platform forwards each folder query, and
 * PlatformEverythingSystem wraps a FileSearchProgramHost so that EverythingSystem::create hands
 * file search the system's own implementation behind the abstract interface.
 */
#include "app/core/files/file_search_platform.h"

#include "platform/file_search_program.h"
#include "platform/file_search_system.h"

#include <QThread>

namespace ks {

namespace {

QString text(const std::string& utf8) {
    // fromStdString and toStdString treat std::string as UTF-8 in both directions, matching the
    // seam's encoding.
    return QString::fromStdString(utf8);
}

QStringList texts(const std::vector<std::string>& utf8) {
    QStringList list;
    list.reserve(qsizetype(utf8.size()));
    for (const std::string& item : utf8)
        list.append(text(item));
    return list;
}

std::vector<std::string> utf8List(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(size_t(list.size()));
    for (const QString& item : list)
        out.push_back(item.toStdString());
    return out;
}

class PlatformEverythingSystem final : public EverythingSystem {
public:
    // Creates the host once; every method below forwards to it.
    PlatformEverythingSystem() : _host(platform::createFileSearchProgramHost()) {}

    bool supported() const override { return _host->supported(); }
    QString environment(const char* name) const override { return text(_host->environment(name)); }
    QString applicationFolder() const override { return text(_host->applicationFolder()); }
    bool fileExists(const QString& path) const override {
        return _host->fileExists(path.toStdString());
    }
    Outcome run(const QString& program, const QStringList& arguments, bool viaShell,
                int timeoutMs) override {
        // The result is copied field by field into the Qt struct; the output stays raw bytes and
        // only the error becomes text.
        const platform::FileSearchProgramHost::Outcome ran =
            _host->run(program.toStdString(), utf8List(arguments), viaShell, timeoutMs);
        Outcome outcome;
        outcome.started = ran.started;
        outcome.finished = ran.finished;
        outcome.exitCode = ran.exitCode;
        outcome.output = QByteArray::fromStdString(ran.output);
        outcome.error = text(ran.error);
        return outcome;
    }
    bool startDetached(const QString& program, const QStringList& arguments,
                       QString* error) override {
        std::string why;
        const bool started = _host->startDetached(program.toStdString(), utf8List(arguments), &why);
        // The error pointer is optional and is written only when the start failed.
        if (!started && error)
            *error = text(why);
        return started;
    }
    // Blocks the calling thread for the given milliseconds.
    void pause(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }

private:
    std::unique_ptr<platform::FileSearchProgramHost> _host;
};

} // namespace

namespace file_platform {

QString usersFolder() {
    return text(platform::usersFolder());
}

QStringList personalFolders(const QString& profile) {
    return texts(platform::personalFolders(profile.toStdString()));
}

QStringList applicationFolders() {
    return texts(platform::applicationFolders());
}

QStringList dataDrives() {
    return texts(platform::dataDrives());
}

QStringList systemExcludedNames() {
    return texts(platform::systemExcludedNames());
}

} // namespace file_platform

// Returns the platform-backed implementation; EverythingSearch takes any EverythingSystem, so
// tests can hand it their own.
std::unique_ptr<EverythingSystem> EverythingSystem::create() {
    return std::make_unique<PlatformEverythingSystem>();
}

} // namespace ks
