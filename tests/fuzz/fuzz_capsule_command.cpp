// The capsule bar's command decoder against one frame body of any bytes. Nothing may throw or
// crash; a frame is either refused with its reason or decoded, the same way as its object
// decoded on its own; an object body reads as the JSON reader reads it; durations stay in the
// range a timer holds; and a command decodes the same after its object is written out as JSON
// and read back.
#include "app/capsule/bar/capsule_command_decoder.h"
#include "fuzz/fuzz_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

using namespace ks;

namespace {

bool sameDecoding(const DecodedCapsuleCommand& a, const DecodedCapsuleCommand& b) {
    return a.command == b.command && a.error == b.error && a.warnings == b.warnings &&
           a.renderType == b.renderType;
}

void checkDurations(const CapsuleCommand& command) {
    if (const auto* s = std::get_if<capsule_cmd::Status>(&command))
        KS_FUZZ_CHECK(s->durationSeconds >= 0 &&
                      s->durationSeconds <= capsule_cmd::kMaxDurationSeconds);
    if (const auto* n = std::get_if<capsule_cmd::Notify>(&command))
        KS_FUZZ_CHECK(n->durationSeconds >= 0 &&
                      n->durationSeconds <= capsule_cmd::kMaxDurationSeconds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceQtMessages();
    const QByteArray body = fuzz::bytesOf(data, size);

    const DecodedCapsuleCommand frame = CapsuleCommandDecoder::decodeFrame(body);
    QString error;
    const std::optional<QVariantMap> object = CapsuleCommandDecoder::objectOf(body, &error);
    if (!object) {
        // Refused: the reason is given and nothing is acted on.
        KS_FUZZ_CHECK(!error.isEmpty());
        KS_FUZZ_CHECK(frame.error == error);
        KS_FUZZ_CHECK(!frame.command && !frame.renderType && frame.warnings.isEmpty());
        return 0;
    }
    KS_FUZZ_CHECK(frame.error.isEmpty());
    KS_FUZZ_CHECK(sameDecoding(frame, CapsuleCommandDecoder::decode(*object)));

    // Refused frames are exactly those that are not UTF-8 or not one JSON value.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(body));
    KS_FUZZ_CHECK(!utf8.hasError());
    QJsonParseError parse{};
    const QJsonDocument direct = QJsonDocument::fromJson(body, &parse);
    if (parse.error == QJsonParseError::NoError && direct.isObject())
        KS_FUZZ_CHECK(*object == direct.object().toVariantMap());
    if (!object->isEmpty())
        KS_FUZZ_CHECK(parse.error == QJsonParseError::NoError && direct.isObject());

    // "render" alone names a render type.
    const QVariant cmd = object->value(QStringLiteral("cmd"));
    const bool render = cmd.typeId() == QMetaType::QString && cmd.toString() == "render";
    KS_FUZZ_CHECK(frame.renderType.has_value() == render);
    if (frame.command)
        checkDurations(*frame.command);

    // Written out and read back, the object gives the same command.
    const QByteArray again = QJsonDocument(QJsonObject::fromVariantMap(*object)).toJson();
    const DecodedCapsuleCommand reread = CapsuleCommandDecoder::decodeFrame(again);
    KS_FUZZ_CHECK(reread.error.isEmpty());
    KS_FUZZ_CHECK(reread.command == frame.command);
    KS_FUZZ_CHECK(reread.renderType == frame.renderType);
    return 0;
}
