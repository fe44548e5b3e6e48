#include "channel/capsule_frame.h"

#include "channel/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace ks {

QByteArray CapsuleFrame::lengthPrefix(quint32 length) {
    QByteArray prefix(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, prefix.data());
    return prefix;
}

QByteArray CapsuleFrame::encode(const QByteArray& body) {
    if (body.isEmpty() || quint64(body.size()) > kMaxBody)
        return {};
    return lengthPrefix(quint32(body.size())) + body;
}

std::optional<QByteArray> CapsuleFrameReader::next() {
    while (_buffer.size() >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(_buffer.constData());
        if (length == 0 || length > CapsuleFrame::kMaxBody) {
            _buffer.remove(0, 4);
            ++_dropped;
            continue;
        }
        if (quint64(_buffer.size()) < 4 + quint64(length))
            return std::nullopt;
        QByteArray body = _buffer.mid(4, length);
        _buffer.remove(0, 4 + length);
        return body;
    }
    return std::nullopt;
}

QString capsuleLinkName() {
    static const QString kName = QStringLiteral("Kestrova_Capsule");
#ifdef Q_OS_WIN
    return kName;
#else
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(kName);
    // A bare name would land in the shared temporary folder, where another user's capsule
    // socket collides with ours. A folder of our own instead, checked before each use.
    const QString own =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("kestrova-%1").arg(static_cast<qulonglong>(::geteuid())));
    if (UserFiles::ensurePrivateFolder(own))
        return QDir(own).filePath(kName);
    // Someone else holds that name: the user's own cache folder.
    const QString cache = QDir(QDir::homePath()).filePath(QStringLiteral(".cache/kestrova"));
    UserFiles::ensurePrivateFolder(cache);
    return QDir(cache).filePath(kName);
#endif
}

} // namespace ks
