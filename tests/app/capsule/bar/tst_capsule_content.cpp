// What the capsule bar shows: the texts each command leaves, their defaults in both languages,
// which content the pill shows first, the clock and weather texts, and that every property
// announces its own change exactly when its value changes.
#include "app/capsule/bar/capsule_content.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>

using namespace ks;
using namespace ks::capsule_cmd;

// Registers CapsuleCommand so it can be a column of a test data table.
Q_DECLARE_METATYPE(ks::CapsuleCommand)

namespace {

// Applies any command to the content, skipping alternatives for which no apply overload exists;
// the requires expression is checked per alternative at compile time.
void applyTo(CapsuleContent& content, const CapsuleCommand& command) {
    std::visit(
        [&](const auto& c) {
            if constexpr (requires { content.apply(c); })
                content.apply(c);
        },
        command);
}

// A spy on the change signal of every property of `object`, by property name.
class PropertySpies {
public:
    // Starting at propertyOffset watches only properties declared by the object's own class, not
    // inherited ones such as QObject's objectName.
    explicit PropertySpies(QObject* object) {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            _spies.emplace(QString::fromLatin1(p.name()),
                           std::make_unique<QSignalSpy>(object, p.notifySignal()));
        }
    }
    // The properties announced since the last clear(), each with how often.
    QStringList announced() const {
        QStringList out;
        for (const auto& [name, spy] : _spies) {
            if (spy->count() > 0)
                out << (spy->count() == 1 ? name : name + QStringLiteral(" x%1").arg(spy->count()));
        }
        // Sorting lets the expected lists be written in alphabetical order.
        out.sort();
        return out;
    }
    void clear() {
        for (auto& [name, spy] : _spies)
            spy->clear();
    }

private:
    // Held through unique_ptr because QSignalSpy is a QObject, which cannot be copied or moved
    // into the map.
    std::map<QString, std::unique_ptr<QSignalSpy>> _spies;
};

} // namespace

// Builds CapsuleContent against a time and a weather setting the test controls through _now and
// _weatherOn.
class TstCapsuleContent : public QObject {
    Q_OBJECT

    QDateTime _now;
    // Read through a lambda on every call, so changing it mid-test is seen without building a new
    // content.
    bool _weatherOn = true;
    SZh _zh;
    SEn _en;

    // The lambdas capture this, so a content must not outlive the test object; each test builds
    // its own.
    std::unique_ptr<CapsuleContent> content(const S& texts) {
        return std::make_unique<CapsuleContent>(
            texts, [this] { return _now; }, [this] { return _weatherOn; });
    }

private slots:
    // Runs before each test function, resetting the time to a fixed Monday at 09:05 and turning
    // weather on.
    void init() {
        _now = QDateTime(QDate(2024, 3, 4), QTime(9, 5));
        _weatherOn = true;
    }

    void overviewTexts() {
        auto c = content(_zh);
        QCOMPARE(c->clockText(), QStringLiteral("09:05"));
        QCOMPARE(c->dateText(), QStringLiteral("周一 3/4"));
        // No reading yet: no weather, not fine weather.
        QCOMPARE(c->weatherText(), QStringLiteral("—"));
        QCOMPARE(c->temperatureText(), QString());
        c->apply(UpdateData{"杭州", "18", "多云"});
        QCOMPARE(c->weatherText(), QStringLiteral("多云"));
        QCOMPARE(c->temperature(), QStringLiteral("18"));
        // temperatureText appends a degree sign to the raw temperature, "18" giving "18°".
        QCOMPARE(c->temperatureText(), QStringLiteral("18°"));
        QCOMPARE(c->city(), QStringLiteral("杭州"));
        // A failed fetch replaces the old reading with none.
        c->apply(UpdateData{"杭州", "--", ""});
        QCOMPARE(c->weatherText(), QStringLiteral("—"));
        QCOMPARE(c->temperatureText(), QString());
        QVERIFY(!c->lineShowsTemperature());
        // Absent members keep what there is.
        c->apply(UpdateData{{}, "21", {}});
        QCOMPARE(c->city(), QStringLiteral("杭州"));
        QCOMPARE(c->temperatureText(), QStringLiteral("21°"));
        QVERIFY(c->lineShowsTemperature());
        // lineShowsTemperature asks the setting on each read, so turning weather off changes it at
        // once.
        _weatherOn = false;
        QVERIFY(!c->lineShowsTemperature());
    }

    // The capsule process reads the settings the main process writes: the clock card and the
    // line colour follow the file within a tick.
    void cardsFollowTheSettingsFile() {
        // Two stores on one file stand in for the process that writes and the one that reads.
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        SettingsStore writer(path);
        SettingsStore reader(path);
        KSSettings::Use use(reader);
        auto c = content(_zh);
        // Before preferences are set, the clock is shown and the line colour is empty.
        QVERIFY(c->clockShown());
        QCOMPARE(c->lineColor(), QString());
        // Only the clock preference reloads the reader, so reading clockShown picks up whatever
        // the writer has set.
        c->setPreferences({[&reader] {
                               reader.reloadIfChanged();
                               return KSSettings::capClock();
                           },
                           [] {
                               return KSSettings::themeColor();
                           }});
        QVERIFY(c->clockShown());
        QCOMPARE(c->lineColor(), QString("#4A90D9"));
        writer.set("cap_clock", false);
        writer.set("theme_color", "#112233");
        QVERIFY(!c->clockShown());
        // The colour preference does not reload; it sees the new colour because clockShown
        // reloaded just before.
        QCOMPARE(c->lineColor(), QString("#112233"));
        // Nothing is left to reload, since reading clockShown already did.
        QVERIFY(!reader.reloadIfChanged());
        writer.set("cap_clock", true);
        QVERIFY(c->clockShown());
    }

    void dates_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("date");
        QTest::newRow("monday morning") << QDateTime(QDate(2024, 3, 4), QTime(9, 5)) << "09:05"
                                        << "周一 3/4";
        // Month and day print unpadded, while hours and minutes are padded to two digits.
        QTest::newRow("sunday, two-digit month and day")
            << QDateTime(QDate(2024, 11, 17), QTime()) << "00:00"
            << "周日 11/17";
        QTest::newRow("saturday night")
            << QDateTime(QDate(2025, 1, 4), QTime(23, 59, 59)) << "23:59"
            << "周六 1/4";
        // A time that is no time shows nothing rather than reading past the weekday names.
        QTest::newRow("invalid") << QDateTime() << ""
                                 << "";
    }
    void dates() {
        QFETCH(QDateTime, time);
        QFETCH(QString, clock);
        QFETCH(QString, date);
        // The formatters are static and need no content.
        QCOMPARE(CapsuleContent::formatClock(time), clock);
        QCOMPARE(CapsuleContent::formatDate(time), date);
    }

    // The default texts follow the catalogue's language.
    void defaultTexts_data() {
        QTest::addColumn<bool>("zh");
        QTest::addColumn<QStringList>("texts");
        // Expected in the order defaultTexts reads them: executing text, status after success,
        // status after failure, notify title, status after an empty status.
        QTest::newRow("zh") << true
                            << QStringList{"执行中...", "已完成", "出错了", "新消息", "已完成"};
        QTest::newRow("en") << false
                            << QStringList{"Processing...", "Completed", "Error", "New Message",
                                           "Completed"};
    }
    void defaultTexts() {
        QFETCH(bool, zh);
        QFETCH(QStringList, texts);
        // Casting both to the base S gives the conditional one type.
        auto c = content(zh ? static_cast<const S&>(_zh) : static_cast<const S&>(_en));
        QStringList got;
        c->apply(Executing{});
        got << c->executingText();
        c->apply(Outcome{true, {}});
        got << c->statusLine();
        c->apply(Outcome{false, {}});
        got << c->statusLine();
        c->apply(Notify{"x", true, 8});
        got << c->notifyTitle();
        // An empty status shows the same default as a successful outcome.
        c->apply(Status{"", true, 5});
        got << c->statusLine();
        QCOMPARE(got, texts);
    }

    // The first that applies: executing, an outcome, music, voice, notification, overview.
    void pillContentOrder() {
        auto c = content(_zh);
        QCOMPARE(c->pillContent(), QStringLiteral("overview"));
        c->apply(Notify{"mail", true, 8});
        QCOMPARE(c->pillContent(), QStringLiteral("notification"));
        c->apply(Voice{"打开设置"});
        QCOMPARE(c->pillContent(), QStringLiteral("voice"));
        c->apply(UpdateMusic{{}, {}, {}, true});
        QCOMPARE(c->pillContent(), QStringLiteral("playing"));
        // An outcome outranks playing music.
        c->apply(Outcome{true, {}});
        QCOMPARE(c->pillContent(), QStringLiteral("status"));
        c->apply(Executing{});
        QCOMPARE(c->pillContent(), QStringLiteral("executing"));
        QVERIFY(c->busy());
        c->apply(Outcome{false, QStringLiteral("连接失败")});
        QVERIFY(c->busy()); // the music still plays
        // Folding drops the outcome, so the next content in order, the playing music, shows again.
        c->foldOutcome();
        QCOMPARE(c->pillContent(), QStringLiteral("playing"));
        c->apply(UpdateMusic{{}, {}, {}, false});
        QVERIFY(!c->busy());
        // With the music stopped, the earlier voice text comes next, ahead of the notification.
        QCOMPARE(c->pillContent(), QStringLiteral("voice"));
    }

    // While a recording runs the pill shows it, above the music; its level follows the
    // readings, clamped, and stops with the recording, whatever ends it.
    void listeningVoiceShowsItsLevelUntilTheRecordingEnds() {
        auto c = content(_zh);
        c->apply(UpdateMusic{{}, {}, {}, true});
        // A level is ignored unless a recording is listening.
        c->apply(VoiceLevel{0.5}); // no recording: nothing to show
        QCOMPARE(c->voiceLevel(), 0.0);
        c->apply(Voice{"正在聆听...", true});
        QVERIFY(c->voiceListening());
        QCOMPARE(c->pillContent(), QStringLiteral("voice"));
        const QList<std::pair<double, double>> readings{
            {0.42, 0.42}, {1.7, 1.0}, {-0.3, 0.0}, {std::nan(""), 0.0}, {0.8, 0.8}};
        for (const auto& [level, shown] : readings) {
            c->apply(VoiceLevel{level});
            QCOMPARE(c->voiceLevel(), shown);
        }
        // The stop button was pressed: no level, no second press; the text stays.
        c->voiceStopRequested();
        QVERIFY(!c->voiceListening());
        QCOMPARE(c->voiceLevel(), 0.0);
        // With listening over, the playing music outranks the voice again.
        QCOMPARE(c->pillContent(), QStringLiteral("playing"));
        QCOMPARE(c->voiceText(), QStringLiteral("正在聆听..."));

        // The outcome of a recognition ends listening too; so does a voice text without it.
        const QList<CapsuleCommand> enders{Executing{"open the calculator"},
                                           Status{"未识别到语音内容", false, 5}, Outcome{false, {}},
                                           Voice{"正在识别..."}};
        // Listening is restarted before each ender, so every one must end it on its own.
        for (const CapsuleCommand& ender : enders) {
            c->apply(Voice{"正在聆听...", true});
            c->apply(VoiceLevel{0.6});
            applyTo(*c, ender);
            QVERIFY(!c->voiceListening());
            QCOMPARE(c->voiceLevel(), 0.0);
        }
    }

    // From a fresh content, one command announces exactly the properties it changes.
    void eachPropertyAnnouncesItsOwnChange_data() {
        QTest::addColumn<CapsuleCommand>("command");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("progress") << CapsuleCommand(UpdateProgress{0.4})
                                  << QStringList{"musicProgress"};
        QTest::newRow("no progress") << CapsuleCommand(UpdateProgress{}) << QStringList{};
        // A progress past 1 still changes musicProgress from its starting value.
        QTest::newRow("progress beyond the end")
            << CapsuleCommand(UpdateProgress{1.7}) << QStringList{"musicProgress"};
        QTest::newRow("music title")
            << CapsuleCommand(UpdateMusic{"Song", {}, {}, {}}) << QStringList{"musicTitle"};
        QTest::newRow("music plays") << CapsuleCommand(UpdateMusic{{}, {}, {}, true})
                                     << QStringList{"pillContent", "playing"};
        QTest::newRow("city only")
            << CapsuleCommand(UpdateData{"杭州", {}, {}}) << QStringList{"city"};
        // One weather reading changes four properties; lineShowsTemperature among them because
        // weather is on.
        QTest::newRow("weather") << CapsuleCommand(UpdateData{{}, "18", "多云"})
                                 << QStringList{"lineShowsTemperature", "temperature",
                                                "temperatureText", "weatherText"};
        QTest::newRow("voice") << CapsuleCommand(Voice{"hi"})
                               << QStringList{"pillContent", "voiceText"};
        QTest::newRow("voice while listening")
            << CapsuleCommand(Voice{"hi", true})
            << QStringList{"pillContent", "voiceListening", "voiceText"};
        QTest::newRow("level without a recording")
            << CapsuleCommand(VoiceLevel{0.5}) << QStringList{};
        // The default executing text was already the one shown.
        QTest::newRow("executing")
            << CapsuleCommand(Executing{}) << QStringList{"executing", "pillContent", "statusLine"};
        QTest::newRow("executing with text")
            << CapsuleCommand(Executing{"go"})
            << QStringList{"executing", "executingText", "pillContent", "statusLine"};
        QTest::newRow("error") << CapsuleCommand(Outcome{false, {}})
                               << QStringList{"executingText", "pillContent", "statusLine",
                                              "success"};
        // Only pillContent is announced; statusLine is not.
        QTest::newRow("status without text")
            << CapsuleCommand(Status{"", true, 5}) << QStringList{"pillContent"};
        QTest::newRow("notify") << CapsuleCommand(Notify{"mail", true, 8})
                                << QStringList{"notifyText", "notifyTitle", "pillContent"};
        QTest::newRow("music") << CapsuleCommand(Music{"t", "a", 0.5, true})
                               << QStringList{"musicArtist", "musicProgress", "musicTitle",
                                              "pillContent", "playing"};
        // A Music with every field absent changes nothing.
        QTest::newRow("music, all absent") << CapsuleCommand(Music{}) << QStringList{};
    }
    void eachPropertyAnnouncesItsOwnChange() {
        QFETCH(CapsuleCommand, command);
        QFETCH(QStringList, announced);
        auto c = content(_zh);
        PropertySpies spies(c.get());
        applyTo(*c, command);
        QCOMPARE(spies.announced(), announced);
        // The same again changes nothing.
        spies.clear();
        // A second identical command must announce nothing, so a property must not be announced
        // when its value stays the same.
        applyTo(*c, command);
        QCOMPARE(spies.announced(), QStringList{});
    }

    // The first fold announces pillContent once; a second fold, with no outcome left, announces
    // nothing.
    void foldingAnOutcomeAnnouncesOnce() {
        auto c = content(_zh);
        c->apply(Outcome{true, {}});
        PropertySpies spies(c.get());
        c->foldOutcome();
        QCOMPARE(spies.announced(), QStringList{"pillContent"});
        spies.clear();
        c->foldOutcome();
        QCOMPARE(spies.announced(), QStringList{});
    }

    // While started, what depends on the time or the setting is announced as it changes.
    void theClockAnnouncesTimeAndSetting() {
        auto c = content(_zh);
        c->apply(UpdateData{{}, "18", {}});
        PropertySpies spies(c.get());
        // After start, changes are only picked up as time passes, so QTRY_COMPARE waits for them
        // instead of checking at once.
        c->start();
        // A minute on changes clockText but not dateText; turning weather off changes
        // lineShowsTemperature and weatherShown.
        _now = _now.addSecs(60);
        _weatherOn = false;
        QTRY_COMPARE(spies.announced(),
                     (QStringList{"clockText", "lineShowsTemperature", "weatherShown"}));
        spies.clear();
        // A day on changes dateText; the hour and minute, and so clockText, stay the same.
        _now = _now.addDays(1);
        QTRY_COMPARE(spies.announced(), QStringList{"dateText"});
        // Stopped before the content is destroyed at the end of the test.
        c->stop();
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstCapsuleContent)
#include "tst_capsule_content.moc"
