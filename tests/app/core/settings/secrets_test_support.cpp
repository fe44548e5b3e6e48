#include "secrets_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QtGlobal>

namespace ks::test {

namespace {
QMutex gMutex;
QStringList gLines;
QtMessageHandler gPrevious = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "kestrova.app") {
        QMutexLocker lock(&gMutex);
        gLines.append(message);
    }
    if (gPrevious)
        gPrevious(type, context, message);
}
} // namespace

AppLogCapture::AppLogCapture() {
    clear();
    gPrevious = qInstallMessageHandler(handler);
}

AppLogCapture::~AppLogCapture() {
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
}

QStringList AppLogCapture::lines() const {
    QMutexLocker lock(&gMutex);
    return gLines;
}

QStringList AppLogCapture::linesStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines()) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

void AppLogCapture::clear() {
    QMutexLocker lock(&gMutex);
    gLines.clear();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QJsonObject readJsonObject(const QString& path) {
    return QJsonDocument::fromJson(readBytes(path)).object();
}

} // namespace ks::test
