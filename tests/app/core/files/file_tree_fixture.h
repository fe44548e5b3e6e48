#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ks::test {

// Makes a file (and its folders) below `root`.
inline void touch(const QString& root, const QString& relative) {
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// `depth` nested folders "d1/d2/..." below root, with one file named f<depth> in each.
inline QString nestedPath(int depth) {
    QStringList parts;
    for (int d = 1; d <= depth; ++d)
        parts.append(QStringLiteral("d%1").arg(d));
    return parts.join(QLatin1Char('/'));
}

// While alive, this thread's root powers to read any folder are switched off, so a folder
// with mode 000 is unreadable even when the tests run as root. Only the effective set changes,
// and only for the calling thread; it is restored afterwards.
class NoReadOverride {
public:
    NoReadOverride() {
        _header.version = _LINUX_CAPABILITY_VERSION_3;
        _header.pid = 0;
        if (::syscall(SYS_capget, &_header, _saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _active = ::syscall(SYS_capset, &_header, lowered) == 0;
    }
    ~NoReadOverride() {
        if (_active)
            ::syscall(SYS_capset, &_header, _saved);
    }

private:
    __user_cap_header_struct _header{};
    __user_cap_data_struct _saved[2]{};
    bool _active = false;
};

} // namespace ks::test
