/*
 * Carries out desktop shell requests on Linux: opening paths and web addresses through xdg-open,
 * showing an item in the file manager over D-Bus, and launching programs or .desktop entries. Each
 * request reports through its Done callback from the event loop rather than from inside the call.
 * later defers results that are known at once, while revealPath answers when the D-Bus reply or
 * timeout arrives. Programs start detached, with their arguments passed as a list.
 */
#include "platform/linux/shell_linux.h"

#include "platform/linux/desktop_apps_linux.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace ks::platform {

// Factory that hands out the Linux Shell.
std::unique_ptr<Shell> createShell() {
    return std::make_unique<linux_impl::LinuxShell>();
}

namespace linux_impl {
namespace {

// Outcomes are always handed over from the event loop, never from inside the call.
void later(Shell::Done done, ShellResult result) {
    // Without a callback the result is simply dropped.
    if (!done)
        return;
    // A zero-delay single shot on the application object runs done on a later pass of its event
    // loop.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), result = std::move(result)] { done(result); });
}

// Reports ok with an empty error once the program has started; it does not wait for the program to
// finish.
ShellResult startDetached(const QString& program, const QStringList& args) {
    if (program.isEmpty())
        return {false, "no program to start"};
    // Arguments go to the program as they are: no shell ever parses a path.
    if (QProcess::startDetached(program, args))
        return {true, {}};
    // For example 'cannot start xdg-open' when that program cannot be launched.
    return {false, ("cannot start " + program).toStdString()};
}

} // namespace

// Takes the first Exec= line of the [Desktop Entry] group and returns it as an argument list; the
// list is empty when the file cannot be read or has no such line.
QStringList desktopEntryCommand(const QString& desktopFile) {
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    bool inEntry = false;
    QString exec;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry, so Exec lines from other groups are skipped.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            // 5 is the length of 'Exec='.
            exec = line.mid(5);
            break;
        }
    }
    // splitCommand honours quoting, so a quoted path with spaces stays one argument; an empty exec
    // yields an empty list.
    QStringList parts = QProcess::splitCommand(exec);
    QStringList command;
    // For example, 'app --new %U' becomes 'app', '--new'.
    for (const QString& part : parts) {
        // Field codes stand for files or URLs we do not pass; "%%" is a literal percent.
        if (part.size() == 2 && part.startsWith(QLatin1Char('%')) && part != QLatin1String("%%"))
            continue;
        QString arg = part;
        // A '%%' inside a longer argument is unescaped too, so '50%%' becomes '50%'.
        arg.replace(QLatin1String("%%"), QLatin1String("%"));
        command.append(arg);
    }
    return command;
}

void LinuxShell::openPath(const std::string& path, Done done) {
    later(std::move(done),
          startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(path)}));
}

// Asks the file manager to show the item; if there is no session bus or the call fails, it opens
// the containing folder instead.
void LinuxShell::revealPath(const std::string& path, Done done) {
    const QString item = QString::fromStdString(path);
    const QString folder = QFileInfo(item).absolutePath();
    // The fallback calls done directly, because both of its callers already run from the event
    // loop.
    auto fallback = [folder, done](const QString& why) {
        ShellResult r = startDetached(QStringLiteral("xdg-open"), {folder});
        if (r.ok)
            r.error = why.toStdString(); // kept for the log; the folder did open
        if (done)
            done(r);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Deferred, so that even the no-bus case reports from the event loop.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [fallback] { fallback(QStringLiteral("no session bus")); });
        return;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    msg << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
    // Parented to the application object; the finished handler schedules its deletion after the
    // reply or the timeout.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, kRevealTimeoutMs),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, fallback, done](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         if (watcher->isError()) {
                             fallback(watcher->error().message());
                             return;
                         }
                         if (done)
                             done({true, {}});
                     });
}

void LinuxShell::launchApp(const std::string& path, Done done) {
    const QString target = QString::fromStdString(path);
    // Names ending in .desktop go through launchDesktopEntry, which fills error on failure; any
    // other path runs as a program with no arguments.
    if (target.endsWith(QLatin1String(".desktop"))) {
        ShellResult result;
        result.ok = launchDesktopEntry(path, &result.error);
        later(std::move(done), std::move(result));
        return;
    }
    later(std::move(done), startDetached(target, {}));
}

void LinuxShell::openUrl(const std::string& url, Done done) {
    // Anything isWebAddress rejects fails without starting a process.
    if (!isWebAddress(url)) {
        later(std::move(done), {false, "not a web address: " + url});
        return;
    }
    later(std::move(done),
          startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(url)}));
}

} // namespace linux_impl
} // namespace ks::platform
