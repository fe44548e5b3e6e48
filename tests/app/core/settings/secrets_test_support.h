#pragma once

// Shared by the secret store tests: what KSLog said, and the secrets file of a test folder.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ks::test {

// Collects the lines of the app's log category while alive; other messages pass through.
class AppLogCapture {
public:
    AppLogCapture();
    ~AppLogCapture();
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    QStringList lines() const;
    QStringList linesStartingWith(const QString& prefix) const;
    void clear();
};

QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
QJsonObject readJsonObject(const QString& path);

} // namespace ks::test
