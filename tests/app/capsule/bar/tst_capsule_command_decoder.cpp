// Frames of the capsule link, good and malformed, and the typed command each one becomes:
// defaults for absent fields, fields of the wrong JSON type ignored with a warning, values
// that carry no command skipped, and frames that are not JSON in UTF-8 refused with an error.
#include "app/capsule/bar/capsule_command_decoder.h"

#include <QTest>
#include <limits>

using namespace ks;
using namespace ks::capsule_cmd;

using MaybeCommand = std::optional<CapsuleCommand>;
// A table column of its own type: an optional variant would make the test's meta type look
// for an ordering the commands do not have.
struct Want {
    // The expected outcome of a row; an empty optional means the decoder must produce no command
    // at all.
    MaybeCommand command;
};
// Registers Want with Qt's meta type system so QTest::addColumn and QFETCH can store and copy it
// in a data table.
Q_DECLARE_METATYPE(Want)

namespace {

// Turns a decoded or expected command into one line of text so a failing QVERIFY2 prints both
// sides; std::visit picks the branch by the command's alternative, and an empty optional prints as
// "no command".
QString describe(const MaybeCommand& command) {
    if (!command)
        return QStringLiteral("no command");
    // A present text is quoted so an empty text prints as "" and stays distinguishable from an
    // absent field, printed as -.
    auto text = [](const std::optional<QString>& t) {
        return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("-");
    };
    // Uses QString::number's default formatting, so 0.25 prints as 0.25 and 1.0 as 1.
    auto number = [](const std::optional<double>& n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    auto flag = [](const std::optional<bool>& b) {
        return b ? QString::fromLatin1(*b ? "true" : "false") : QStringLiteral("-");
    };
    return std::visit(
        [&](const auto& c) -> QString {
            using T = std::decay_t<decltype(c)>;
            // if constexpr compiles each branch only for its own alternative, so member accesses
            // such as c.progress need to exist only there; the final else handles every remaining
            // alternative through title, artist, progress and playing. Level, durationSeconds and
            // seconds go to arg directly, not through the optional helpers.
            if constexpr (std::is_same_v<T, ShowLine>)
                return QStringLiteral("ShowLine");
            else if constexpr (std::is_same_v<T, ShowPill>)
                return QStringLiteral("ShowPill");
            else if constexpr (std::is_same_v<T, UpdateProgress>)
                return QStringLiteral("UpdateProgress %1").arg(number(c.progress));
            else if constexpr (std::is_same_v<T, UpdateMusic>)
                return QStringLiteral("UpdateMusic %1 %2 %3 %4")
                    .arg(text(c.title), text(c.artist), number(c.progress), flag(c.playing));
            else if constexpr (std::is_same_v<T, UpdateData>)
                return QStringLiteral("UpdateData %1 %2 %3")
                    .arg(text(c.city), text(c.temperature), text(c.weatherDescription));
            else if constexpr (std::is_same_v<T, Voice>)
                return QStringLiteral("Voice %1 %2").arg(text(c.text), flag(c.listening));
            else if constexpr (std::is_same_v<T, VoiceLevel>)
                return QStringLiteral("VoiceLevel %1").arg(c.level);
            else if constexpr (std::is_same_v<T, Executing>)
                return QStringLiteral("Executing %1").arg(text(c.text));
            else if constexpr (std::is_same_v<T, Outcome>)
                return QStringLiteral("Outcome %1 %2").arg(flag(c.success), text(c.text));
            else if constexpr (std::is_same_v<T, Status>)
                return QStringLiteral("Status %1 %2 %3")
                    .arg(text(c.text), flag(c.success))
                    .arg(c.durationSeconds);
            else if constexpr (std::is_same_v<T, Notify>)
                return QStringLiteral("Notify %1 %2 %3")
                    .arg(text(c.text), flag(c.success))
                    .arg(c.durationSeconds);
            else if constexpr (std::is_same_v<T, Answer>)
                return QStringLiteral("Answer %1 %2 %3 %4 %5")
                    .arg(text(c.id), text(c.question), text(c.text), flag(c.done))
                    .arg(c.durationSeconds);
            else if constexpr (std::is_same_v<T, Confirm>)
                return QStringLiteral("Confirm %1 %2 %3 %4")
                    .arg(text(c.id), text(c.command), text(c.description))
                    .arg(c.seconds);
            else if constexpr (std::is_same_v<T, ConfirmClosed>)
                return QStringLiteral("ConfirmClosed %1").arg(text(c.id));
            else if constexpr (std::is_same_v<T, Recording>)
                return QStringLiteral("Recording %1 %2").arg(text(c.text), flag(c.active));
            else
                return QStringLiteral("Music %1 %2 %3 %4")
                    .arg(text(c.title), text(c.artist), number(c.progress), flag(c.playing));
        },
        *command);
}

// Wraps a command in a Want so a table row can stream it into the want column.
Want command(CapsuleCommand c) {
    return {c};
}

} // namespace

// Each _data slot fills a table of frames and expectations, and its partner slot runs once per row
// against CapsuleCommandDecoder::decodeFrame or objectOf.
class TstCapsuleCommandDecoder : public QObject {
    Q_OBJECT

private slots:
    void goodFrames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Want>("want");
        // Held as an int so the 1e300 row can name the value the decoder clamps a duration to.
        const int longest = kMaxDurationSeconds;

        // hide carries no fields and decodes to the same ShowLine as a bare render.
        QTest::newRow("hide") << QByteArray(R"({"cmd":"hide"})") << command(ShowLine{});
        // The text arrives as UTF-8 and must reach the command unchanged, CJK characters and the
        // middle dot included.
        QTest::newRow("recording")
            << QByteArray(
                   R"({"cmd":"render","type":"recording","text":"录制中 · 2 步","recording":true})")
            << command(Recording{"录制中 · 2 步", true});
        // Absent text and recording fields become an empty text and false rather than staying
        // absent.
        QTest::newRow("recording ended") << QByteArray(R"({"cmd":"render","type":"recording"})")
                                         << command(Recording{"", false});
        QTest::newRow("update_progress")
            << QByteArray(R"({"cmd":"update_progress","progress":0.25})")
            << command(UpdateProgress{0.25});
        // A JSON integer is accepted where a number is expected and reaches the command as the
        // double 1.0.
        QTest::newRow("update_progress, integer")
            << QByteArray(R"({"cmd":"update_progress","progress":1})")
            << command(UpdateProgress{1.0});
        // progress stays an empty optional rather than becoming 0.
        QTest::newRow("update_progress without progress")
            << QByteArray(R"({"cmd":"update_progress"})") << command(UpdateProgress{});
        // Each update_music field is optional on its own: fields not sent stay empty instead of
        // taking defaults.
        QTest::newRow("update_music, some fields")
            << QByteArray(R"({"cmd":"update_music","title":"晴天","playing":true})")
            << command(UpdateMusic{"晴天", {}, {}, true});
        QTest::newRow("update_music, all fields")
            << QByteArray(R"({"cmd":"update_music","title":"t","artist":"a",)"
                          R"("progress":0.5,"playing":false})")
            << command(UpdateMusic{"t", "a", 0.5, false});
        // Temperature and description come from the nested weather object's temp and desc members,
        // not from the top level.
        QTest::newRow("update")
            << QByteArray(R"({"cmd":"update","city":"杭州","weather":{"temp":"18","desc":"多云"}})")
            << command(UpdateData{"杭州", "18", "多云"});
        // A numeric temp is turned into text, 21.5 becoming "21.5", because UpdateData holds the
        // temperature as text.
        QTest::newRow("update, numeric temperature")
            << QByteArray(R"({"cmd":"update","weather":{"temp":21.5}})")
            << command(UpdateData{{}, "21.5", {}});
        // Members of weather other than temp and desc are ignored without a warning, leaving every
        // field empty.
        QTest::newRow("update, other weather members")
            << QByteArray(R"({"cmd":"update","weather":{"wind":3}})") << command(UpdateData{});
        // A render of type update yields the same UpdateData as the update command.
        QTest::newRow("render update")
            << QByteArray(R"({"cmd":"render","type":"update","city":"Paris"})")
            << command(UpdateData{"Paris", {}, {}});
        // A missing type counts as idle, as renderTypeForTheTrace also shows, and idle maps to
        // ShowLine.
        QTest::newRow("render without type")
            << QByteArray(R"({"cmd":"render"})") << command(ShowLine{});
        QTest::newRow("render idle")
            << QByteArray(R"({"cmd":"render","type":"idle"})") << command(ShowLine{});
        QTest::newRow("render carousel")
            << QByteArray(R"({"cmd":"render","type":"carousel"})") << command(ShowPill{});
        // The listening render type gives the same Voice as type voice; with no listening field
        // the flag keeps its default, false.
        QTest::newRow("render listening")
            << QByteArray(R"({"cmd":"render","type":"listening","text":"打开设置"})")
            << command(Voice{"打开设置"});
        // A missing text becomes an empty text here, not an absent one.
        QTest::newRow("render voice without text")
            << QByteArray(R"({"cmd":"render","type":"voice"})") << command(Voice{""});
        QTest::newRow("render voice while listening")
            << QByteArray(
                   R"({"cmd":"render","type":"voice","text":"正在聆听...","listening":true})")
            << command(Voice{"正在聆听...", true});
        QTest::newRow("update_voice")
            << QByteArray(R"({"cmd":"update_voice","level":0.42})") << command(VoiceLevel{0.42});
        // The level is a plain number, so a missing one becomes 0 rather than empty.
        QTest::newRow("update_voice without level")
            << QByteArray(R"({"cmd":"update_voice"})") << command(VoiceLevel{0});
        QTest::newRow("render executing")
            << QByteArray(R"({"cmd":"render","type":"executing","text":"整理中"})")
            << command(Executing{"整理中"});
        // progress is another render type for Executing; its missing text stays absent.
        QTest::newRow("render progress without text")
            << QByteArray(R"({"cmd":"render","type":"progress"})") << command(Executing{});
        // result and error both map to Outcome and differ only in success: true for result, false
        // for error.
        QTest::newRow("render result")
            << QByteArray(R"({"cmd":"render","type":"result"})") << command(Outcome{true, {}});
        QTest::newRow("render error with text")
            << QByteArray(R"({"cmd":"render","type":"error","text":"连接失败"})")
            << command(Outcome{false, "连接失败"});
        QTest::newRow("render status, all fields")
            << QByteArray(
                   R"({"cmd":"render","type":"status","text":"ok","success":false,"duration":2})")
            << command(Status{"ok", false, 2});
        // Status defaults: empty text, success true and a duration of 5 seconds.
        QTest::newRow("render status, defaults")
            << QByteArray(R"({"cmd":"render","type":"status"})") << command(Status{"", true, 5});
        // A null duration counts as absent and takes the default without a warning, unlike a
        // duration sent as text.
        QTest::newRow("render status, null duration")
            << QByteArray(R"({"cmd":"render","type":"status","duration":null})")
            << command(Status{"", true, 5});
        // A fractional duration is truncated toward zero, 2.9 giving 2, not rounded to 3.
        QTest::newRow("render status, fractional duration")
            << QByteArray(R"({"cmd":"render","type":"status","duration":2.9})")
            << command(Status{"", true, 2});
        // A duration far beyond the int range is clamped to kMaxDurationSeconds instead of
        // overflowing the conversion.
        QTest::newRow("render status, duration far beyond int")
            << QByteArray(R"({"cmd":"render","type":"status","duration":1e300})")
            << command(Status{"", true, longest});
        // A negative duration is clamped up to 0.
        QTest::newRow("render status, negative duration")
            << QByteArray(R"({"cmd":"render","type":"status","duration":-4})")
            << command(Status{"", true, 0});
        // notify defaults to success true and 8 seconds, three more than status.
        QTest::newRow("render notify, defaults")
            << QByteArray(R"({"cmd":"render","type":"notify","text":"mail"})")
            << command(Notify{"mail", true, 8});
        // Unknown members such as buttons are dropped without a warning.
        QTest::newRow("render music, buttons ignored")
            << QByteArray(R"({"cmd":"render","type":"music","title":"晴天","artist":"周杰伦",)"
                          R"("progress":0.42,"playing":true,"buttons":[{"id":"prev"}]})")
            << command(Music{"晴天", "周杰伦", 0.42, true});
        // With every field absent Music stays fully empty, unlike Status, which fills in defaults.
        QTest::newRow("render music, all absent")
            << QByteArray(R"({"cmd":"render","type":"music"})") << command(Music{});
        // The JSON \n escapes decode to real newlines in the answer text.
        QTest::newRow("render answer, all fields")
            // Not a raw string: escapes in one would throw moc off.
            << QByteArray("{\"cmd\":\"render\",\"type\":\"answer\",\"id\":\"7\","
                          "\"question\":\"2 + 2?\",\"text\":\"# 4\\n\\n- why\","
                          "\"done\":false,\"duration\":3}")
            << command(Answer{"7", "2 + 2?", "# 4\n\n- why", false, 3});
        // Answer defaults: empty id and question, done true and 10 seconds.
        QTest::newRow("render answer, defaults")
            << QByteArray(R"({"cmd":"render","type":"answer","text":"好"})")
            << command(Answer{"", "", "好", true, 10});
        QTest::newRow("render confirm, all fields")
            << QByteArray(R"({"cmd":"render","type":"confirm","id":"3","command":"rm -rf x",)"
                          R"("description":"清理","seconds":30})")
            << command(Confirm{"3", "rm -rf x", "清理", 30});
        // A confirm with nothing sent equals a default-built Confirm.
        QTest::newRow("render confirm, defaults")
            << QByteArray(R"({"cmd":"render","type":"confirm"})") << command(Confirm{});
        QTest::newRow("render confirm_closed")
            << QByteArray(R"({"cmd":"render","type":"confirm_closed","id":"3"})")
            << command(ConfirmClosed{"3"});
        QTest::newRow("escaped text")
            // Not a raw string: escaped quotes in one would throw moc off.
            << QByteArray(
                   "{\"cmd\":\"render\",\"type\":\"voice\",\"text\":\"A \\\"B\\\"\\n\\u00e9\"}")
            << command(Voice{QStringLiteral("A \"B\"\n\u00e9")});
    }
    // A good frame must decode to exactly the wanted command with no error and no warnings.
    void goodFrames() {
        QFETCH(QByteArray, frame);
        QFETCH(Want, want);
        const DecodedCapsuleCommand d = CapsuleCommandDecoder::decodeFrame(frame);
        // describe supplies a readable message naming both commands when they differ.
        QVERIFY2(d.command == want.command,
                 qPrintable(describe(d.command) + QStringLiteral(" != ") + describe(want.command)));
        QCOMPARE(d.error, QString());
        QCOMPARE(d.warnings, QStringList());
    }

    // Nothing to act on, or less than was sent; never a crash, always a reason.
    void malformedFrames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Want>("want");
        // Part of the error or of the single warning; empty when neither is expected.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("warning");

        // A default Want holds no command, the expectation for every refused or skipped frame.
        const Want none;
        // The bytes 0xff and 0xfe never occur in well-formed UTF-8, so the frame is refused with a
        // UTF-8 error, not a JSON one.
        QTest::newRow("not UTF-8")
            << QByteArray("{\"cmd\":\"\xff\xfe\"}") << none << "not valid UTF-8"
            << "";
        QTest::newRow("not JSON") << QByteArray("not json") << none << "not JSON"
                                  << "";
        // A truncated object is a JSON error, not an empty command.
        QTest::newRow("cut short") << QByteArray(R"({"cmd":)") << none << "not JSON"
                                   << "";
        // A frame must hold exactly one JSON value; a second object after the first is refused.
        QTest::newRow("two objects")
            << QByteArray(R"({"cmd":"hide"} {"cmd":"hide"})") << none << "not JSON"
            << "";
        // The expected texts are matched as substrings, so this row also checks the more precise
        // reason after "not JSON".
        QTest::newRow("two values") << QByteArray("1,2") << none << "not JSON: more than one value"
                                    << "";
        // An empty frame is an error with its own reason, not a frame skipped in silence.
        QTest::newRow("empty") << QByteArray() << none << "not JSON: no value"
                               << "";
        // Two thousand levels of nested arrays are refused with a JSON error instead of producing
        // a command.
        QTest::newRow("nested too deep")
            << QByteArray(2000, '[') + QByteArray(2000, ']') << none << "not JSON"
            << "";
        // Valid JSON that carries no command is skipped without an error.
        QTest::newRow("array") << QByteArray("[1,2]") << none << ""
                               << "";
        QTest::newRow("number") << QByteArray("42") << none << ""
                                << "";
        QTest::newRow("text") << QByteArray(R"("hide")") << none << ""
                              << "";
        QTest::newRow("null") << QByteArray("null") << none << ""
                              << "";
        // An object without cmd carries no command and raises no warning, unlike a cmd of the
        // wrong JSON type.
        QTest::newRow("empty object") << QByteArray("{}") << none << ""
                                      << "";
        QTest::newRow("unknown command") << QByteArray(R"({"cmd":"explode"})") << none << ""
                                         << "";
        // An unknown render type is skipped, whereas a missing type means idle and shows the line.
        QTest::newRow("unknown render type")
            << QByteArray(R"({"cmd":"render","type":"card"})") << none << ""
            << "";
        // An empty type is not a missing one: it is skipped instead of falling back to idle.
        QTest::newRow("empty render type")
            << QByteArray(R"({"cmd":"render","type":""})") << none << ""
            << "";
        // Fields of the wrong type count as absent.
        QTest::newRow("cmd not a text") << QByteArray(R"({"cmd":3})") << none << ""
                                        << "field cmd is not a text";
        // A type of the wrong kind warns and then counts as absent, so the render falls back to
        // idle and ShowLine.
        QTest::newRow("type not a text")
            << QByteArray(R"({"cmd":"render","type":["pill"]})") << command(ShowLine{}) << ""
            << "field type is not a text";
        QTest::newRow("text not a text")
            << QByteArray(R"({"cmd":"render","type":"executing","text":5})") << command(Executing{})
            << ""
            << "field text is not a text";
        // A duration sent as text warns and the notify default of 8 seconds is used.
        QTest::newRow("duration not a number")
            << QByteArray(R"({"cmd":"render","type":"notify","duration":"soon"})")
            << command(Notify{"", true, 8}) << ""
            << "field duration is not a number";
        // The text "yes" is not coerced to a boolean; success keeps its default, true.
        QTest::newRow("success not true or false")
            << QByteArray(R"({"cmd":"render","type":"status","success":"yes"})")
            << command(Status{"", true, 5}) << ""
            << "field success is not true or false";
        QTest::newRow("progress not a number")
            << QByteArray(R"({"cmd":"update_progress","progress":"half"})")
            << command(UpdateProgress{}) << ""
            << "field progress is not a number";
        QTest::newRow("voice level not a number")
            << QByteArray(R"({"cmd":"update_voice","level":"loud"})") << command(VoiceLevel{0})
            << ""
            << "field level is not a number";
        // Only the listening flag falls back to false; the text still decodes.
        QTest::newRow("listening not true or false")
            << QByteArray(R"({"cmd":"render","type":"voice","text":"t","listening":"yes"})")
            << command(Voice{"t", false}) << ""
            << "field listening is not true or false";
        // The number 1 is not taken as true: playing stays absent.
        QTest::newRow("playing not true or false")
            << QByteArray(R"({"cmd":"update_music","title":"t","playing":1})")
            << command(UpdateMusic{"t", {}, {}, {}}) << ""
            << "field playing is not true or false";
        // A boolean temp warns, while desc in the same object still decodes.
        QTest::newRow("temperature not a number or text")
            << QByteArray(R"({"cmd":"update","weather":{"temp":true,"desc":"晴"}})")
            << command(UpdateData{{}, {}, "晴"}) << ""
            << "field temp is not a number";
        // A weather that is not an object loses its members without any warning, and city still
        // decodes.
        QTest::newRow("weather not an object")
            << QByteArray(R"({"cmd":"update","city":"杭州","weather":"sunny"})")
            << command(UpdateData{"杭州", {}, {}}) << ""
            << "";
    }
    // Checks the command first, then the error and the warnings; an empty expectation requires
    // none at all, a given one only needs to be contained.
    void malformedFrames() {
        QFETCH(QByteArray, frame);
        QFETCH(Want, want);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        const DecodedCapsuleCommand d = CapsuleCommandDecoder::decodeFrame(frame);
        QVERIFY2(d.command == want.command,
                 qPrintable(describe(d.command) + QStringLiteral(" != ") + describe(want.command)));
        if (error.isEmpty())
            QCOMPARE(d.error, QString());
        else
            QVERIFY2(d.error.contains(error), qPrintable(d.error));
        if (warning.isEmpty()) {
            QCOMPARE(d.warnings, QStringList());
        } else {
            // Exactly one warning is allowed, so a second warning for the same frame fails the
            // row.
            QCOMPARE(d.warnings.size(), 1);
            QVERIFY2(d.warnings.first().contains(warning), qPrintable(d.warnings.first()));
        }
    }

    // The trace learns the type a render asked for, never its texts.
    void renderTypeForTheTrace_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("renderType");
        QTest::addColumn<bool>("isRender");
        QTest::newRow("render status")
            << QByteArray(R"({"cmd":"render","type":"status","text":"secret"})") << "status"
            << true;
        // A render without type reports idle, the type it was decoded as.
        QTest::newRow("render without type") << QByteArray(R"({"cmd":"render"})") << "idle" << true;
        // An unknown type is still reported although it decodes to no command.
        QTest::newRow("render, unknown type")
            << QByteArray(R"({"cmd":"render","type":"card"})") << "card" << true;
        // An empty type is reported as present but empty, so has_value tells it apart from a frame
        // that is not a render.
        QTest::newRow("render, empty type")
            << QByteArray(R"({"cmd":"render","type":""})") << "" << true;
        // Commands other than render leave renderType empty.
        QTest::newRow("hide") << QByteArray(R"({"cmd":"hide"})") << "" << false;
        QTest::newRow("update") << QByteArray(R"({"cmd":"update"})") << "" << false;
    }
    void renderTypeForTheTrace() {
        QFETCH(QByteArray, frame);
        QFETCH(QString, renderType);
        QFETCH(bool, isRender);
        const DecodedCapsuleCommand d = CapsuleCommandDecoder::decodeFrame(frame);
        // has_value is checked against isRender, and value_or compares the text, an empty QString
        // for frames that are not renders.
        QCOMPARE(d.renderType.has_value(), isRender);
        QCOMPARE(d.renderType.value_or(QString()), renderType);
    }

    // What the link hands on: the object of a frame, empty for other JSON values.
    void objectOfAFrame() {
        // objectOf parses a frame into a QVariantMap and reports a parse failure through the error
        // out-parameter.
        QString error;
        const auto object = CapsuleCommandDecoder::objectOf(R"({"cmd":"hide","n":1})", &error);
        QVERIFY(object.has_value());
        QCOMPARE(object->value("cmd").toString(), QStringLiteral("hide"));
        // Members besides cmd, such as n, pass through into the map.
        QCOMPARE(object->value("n").toInt(), 1);
        QCOMPARE(error, QString());
        // A valid JSON value that is not an object gives a present but empty map and no error,
        // unlike a frame that cannot be parsed.
        QVERIFY(CapsuleCommandDecoder::objectOf("[1]", &error) == std::optional(QVariantMap{}));
        QCOMPARE(error, QString());
        // A truncated object gives no map and an error starting with "frame is not JSON".
        QVERIFY(!CapsuleCommandDecoder::objectOf("{", &error));
        QVERIFY(error.startsWith(QStringLiteral("frame is not JSON")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; decoding needs no GUI.
QTEST_GUILESS_MAIN(TstCapsuleCommandDecoder)
#include "tst_capsule_command_decoder.moc"
