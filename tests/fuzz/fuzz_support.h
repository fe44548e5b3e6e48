#pragma once

// What the fuzz targets share: a failed check that ends the run where the fuzzer (or the
// corpus replay) sees it, silenced Qt messages, and a private settings folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Not assert(): the fuzz build has NDEBUG set, and a broken invariant must end the run there.
#define KS_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace ks::fuzz {

// Code under test warns about every bad input; millions of warnings would drown the fuzzer's
// own output and slow it down.
inline void silenceQtMessages() {
    static const bool done = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)done;
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// LOCALAPPDATA pointed at a temporary folder of the run's own, so the settings and secrets
// files the targets write never touch the user's. Made once per process.
class SettingsFolder {
public:
    static SettingsFolder& instance() {
        static SettingsFolder folder;
        return folder;
    }
    QString filePath(const QString& name) const {
        return QDir(_dir.path()).filePath(QStringLiteral("Kestrova/") + name);
    }
    // Replaces the file's content and removes what an earlier input left beside it.
    void reset(const QString& name, const QByteArray& content) const {
        QDir(_dir.path()).mkpath(QStringLiteral("Kestrova"));
        QFile::remove(filePath(name + QStringLiteral(".unreadable")));
        QFile file(filePath(name));
        KS_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        KS_FUZZ_CHECK(file.write(content) == content.size());
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    SettingsFolder() {
        KS_FUZZ_CHECK(_dir.isValid());
        qputenv("LOCALAPPDATA", _dir.path().toLocal8Bit());
    }
    QTemporaryDir _dir;
};

} // namespace ks::fuzz
