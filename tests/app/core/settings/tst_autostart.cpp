// The start at log-in: the XDG autostart entry written, quoted and removed on the real file
// system, and the backend-side preference deciding whether it exists.
#include "app/core/settings/autostart_preference.h"
#include "platform/linux/xdg_autostart.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ks;
using ks::platform::linux_impl::XdgAutostart;

// Each slot runs against the real file system under one temporary folder kept for the whole run;
// init points XDG_CONFIG_HOME into it before every test, so while _env is in force the entry lives
// at _tmp/config/autostart/kestrova.desktop.
class TstAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir _tmp;
    // Holds the XDG_CONFIG_HOME made in init; a test that needs other values uses a local
    // ScopedEnv of its own.
    test::ScopedEnv _env;

    // Where XdgAutostart should put the entry under init's XDG_CONFIG_HOME: the config home plus
    // autostart/kestrova.desktop, as the first row of entryFollowsConfigHome traces.
    QString entry() const {
        return _tmp.filePath(QStringLiteral("config/autostart/kestrova.desktop"));
    }

    // An empty string when the file cannot be opened, so a missing entry makes the line checks
    // fail, with the lines printed in the failure message.
    static QString readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // Removing the entry here makes every test start with start at log-in off, whatever the test
    // before left behind.
    void init() {
        QVERIFY(_tmp.isValid());
        _env.set("XDG_CONFIG_HOME", _tmp.filePath(QStringLiteral("config")));
        QFile::remove(entry());
    }

    // The rows trace the lookup: an absolute XDG_CONFIG_HOME wins; unset or relative, HOME plus
    // .config is used, so HOME /h gives /h/.config/autostart/kestrova.desktop; with neither
    // variable the path is empty.
    void entryFollowsConfigHome_data() {
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("config home") << "/c"
                                     << "/h"
                                     << "/c/autostart/kestrova.desktop";
        QTest::newRow("unset") << ""
                               << "/h"
                               << "/h/.config/autostart/kestrova.desktop";
        QTest::newRow("relative ignored") << "rel"
                                          << "/h"
                                          << "/h/.config/autostart/kestrova.desktop";
        QTest::newRow("nowhere") << ""
                                 << ""
                                 << "";
    }
    void entryFollowsConfigHome() {
        QFETCH(QString, configHome);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        test::ScopedEnv env;
        // An empty column value removes the variable rather than setting it to an empty string.
        configHome.isEmpty() ? env.unset("XDG_CONFIG_HOME")
                             : env.set("XDG_CONFIG_HOME", configHome);
        home.isEmpty() ? env.unset("HOME") : env.set("HOME", home);
        QCOMPARE(QString::fromStdString(XdgAutostart::entryPath()), expected);
    }

    // The Exec line must start exactly the program, whatever its path holds.
    void execQuotesThePath_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/kestrova_desk"
                               << "Exec=\"/usr/bin/kestrova_desk\"";
        QTest::newRow("space") << "/opt/my apps/k"
                               << "Exec=\"/opt/my apps/k\"";
        QTest::newRow("dollar") << "/opt/$x/k"
                                << "Exec=\"/opt/\\\\$x/k\"";
        QTest::newRow("quote") << "/opt/a\"b/k"
                               << "Exec=\"/opt/a\\\\\"b/k\"";
        QTest::newRow("backslash") << "/opt/a\\b/k"
                                   << "Exec=\"/opt/a\\\\\\\\b/k\"";
        // A percent sign is doubled to %% so that %f in the path is not taken for a field code.
        QTest::newRow("field code") << "/opt/100%f/k"
                                    << "Exec=\"/opt/100%%f/k\"";
    }
    void execQuotesThePath() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        XdgAutostart autostart;
        QVERIFY(autostart.setEnabled(true, program.toStdString()).ok);
        const QStringList lines = readAll(entry()).split(u'\n');
        // When the expected Exec line is missing, all lines are printed joined by |.
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("[Desktop Entry]")));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    }

    void enableThenDisable() {
        XdgAutostart autostart;
        // init removed the entry, so a new XdgAutostart starts disabled.
        QVERIFY(!autostart.isEnabled());
        QVERIFY(autostart.setEnabled(true, "/usr/bin/kestrova_desk").ok);
        QVERIFY(autostart.isEnabled());
        // Nothing but the entry is left in the folder: no temporary files.
        QCOMPARE(QDir(QFileInfo(entry()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kestrova.desktop")});
        // Disabling deletes the entry file, after which isEnabled reads false.
        QVERIFY(autostart.setEnabled(false, "/usr/bin/kestrova_desk").ok);
        QVERIFY(!autostart.isEnabled());
        QVERIFY(!QFile::exists(entry()));
        // Removing what is not there is no failure.
        QVERIFY(autostart.setEnabled(false, "/usr/bin/kestrova_desk").ok);
    }

    // Each row must fail with a message and leave no entry: a program path that is not absolute,
    // relative or empty, or an autostart folder that cannot be created.
    void refusals_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("relative program") << "kestrova_desk" << false;
        QTest::newRow("empty program") << "" << false;
        QTest::newRow("folder cannot be made") << "/usr/bin/kestrova_desk" << true;
    }
    void refusals() {
        QFETCH(QString, program);
        QFETCH(bool, folderIsAFile);
        const QString folder = _tmp.filePath(QStringLiteral("config/autostart"));
        // A plain file named autostart inside the config folder makes creating the folder fail.
        if (folderIsAFile) {
            QDir(folder).removeRecursively();
            QDir().mkpath(_tmp.filePath(QStringLiteral("config")));
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        XdgAutostart autostart;
        const platform::AutostartResult result = autostart.setEnabled(true, program.toStdString());
        QVERIFY(!result.ok);
        QVERIFY(!result.error.empty());
        QVERIFY(!autostart.isEnabled());
        // The blocking file is removed here because init deletes only the entry, and a file left
        // in place of the folder would break every later test.
        if (folderIsAFile)
            QFile::remove(folder);
    }

    // What the backend answers decides; anything but a boolean leaves the user's state alone.
    void preferenceDecides_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("after");
        // Builds a full backend answer: ok true and settings.auto_start holding the given value.
        const auto answer = [](const QVariant& value) {
            return QVariantMap{
                {QStringLiteral("ok"), true},
                {QStringLiteral("settings"), QVariantMap{{QStringLiteral("auto_start"), value}}}};
        };
        QTest::newRow("on") << false << answer(true) << true;
        QTest::newRow("off") << true << answer(false) << false;
        // The string "false" is not a boolean, so the entry made before stays.
        QTest::newRow("text is no boolean") << true << answer(QStringLiteral("false")) << true;
        QTest::newRow("missing key")
            << true << QVariantMap{{QStringLiteral("settings"), QVariantMap{}}} << true;
        // auto_start at the top level, with no settings key and no ok, still turns the entry on.
        QTest::newRow("bare map") << false << QVariantMap{{QStringLiteral("auto_start"), true}}
                                  << true;
    }
    void preferenceDecides() {
        QFETCH(bool, before);
        QFETCH(QVariantMap, answer);
        QFETCH(bool, after);
        XdgAutostart autostart;
        // The starting state is put on the file system directly, before the preference is applied.
        QVERIFY(autostart.setEnabled(before, "/usr/bin/kestrova_desk").ok);
        // The preference gets a different program path; only whether the entry exists is compared
        // afterwards.
        AutostartPreference preference(autostart, QStringLiteral("/opt/kestrova/kestrova_desk"));
        // apply returns true for every row, those that leave the state unchanged included.
        QVERIFY(preference.apply(answer));
        QCOMPARE(autostart.isEnabled(), after);
    }
};

QTEST_GUILESS_MAIN(TstAutostart)
#include "tst_autostart.moc"
