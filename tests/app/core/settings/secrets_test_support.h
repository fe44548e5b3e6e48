#pragma once

// Shared by the secret store tests: what KSLog said, and the secrets file of a test folder.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// A gnome-keyring daemon started unlocked on the test's private session bus, its keyrings in a
// temporary folder; stopped when this goes. A Secret Service already on the bus (a real
// user's keyring) is never used: start() fails then.
class KeyringDaemon {
public:
    KeyringDaemon() = default;
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    // Empty on success, else why it could not start.
    QString start();
    QString home() const { return _home.path(); }

private:
    QTemporaryDir _home;
    QProcess _process;
};

// Every file under `roots` (hidden ones too) that holds one of `plains` in UTF-8, UTF-16 or
// Base64 of the UTF-8; `scanned` gets every path looked at.
QStringList filesHoldingPlaintext(const QStringList& roots, const QStringList& plains,
                                  QStringList* scanned = nullptr);

QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
QJsonObject readJsonObject(const QString& path);

} // namespace ks::test
