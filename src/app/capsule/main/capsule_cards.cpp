/*
 * Builds the card commands the controller sends to the capsule as variant maps, and shortens each
 * text field first. The question, command and description are clipped by character count. The
 * reply text is cut by the byte length of its JSON form, so the whole command fits the link's
 * frame.
 */
#include "app/capsule/main/capsule_cards.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace ks {

namespace {

const QString kCut = QStringLiteral("\n\n…");

// Bytes of `text` as a JSON string: escapes and UTF-8 included.
qsizetype jsonBytes(const QString& text) {
    // Serialises a one-element array and drops its two brackets, keeping the quotes. For example,
    // ["a\nb"] is 8 bytes, so the string "a\nb" counts as 6.
    return QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact).size() - 2;
}

QString clipped(const QString& text, int chars) {
    return text.size() <= chars ? text : text.left(chars) + QStringLiteral("…");
}

} // namespace

QString CapsuleCards::fitted(const QString& text, int maxBytes) {
    if (jsonBytes(text) <= maxBytes)
        return text;
    // The longest head that fits, found by halving; a surrogate pair is never split.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        // Rounding up makes progress certain: with lo 4 and hi 5, mid is 5. Since mid > lo and mid
        // <= hi, either branch shrinks the range, and the loop ends.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (jsonBytes(text.left(mid) + kCut) <= maxBytes)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Dropping the lone high half only shortens the head, so the result still fits.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    return text.left(lo) + kCut;
}

// Skips lines that are blank after trimming. "\n  Hi\nthere" gives "Hi"; text with no visible line
// gives a null string.
QString CapsuleCards::firstLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

QVariantMap CapsuleCards::answerCommand(const AnswerCard& card) {
    const QString question = clipped(card.question, kMaxQuestionChars);
    return {{QStringLiteral("cmd"), QStringLiteral("render")},
            {QStringLiteral("type"), QStringLiteral("answer")},
            {QStringLiteral("id"), card.id},
            {QStringLiteral("question"), question},
            {QStringLiteral("text"), fitted(card.text, kMaxTextBytes)},
            {QStringLiteral("done"), card.done},
            {QStringLiteral("duration"), kAnswerSeconds}};
}

QVariantMap CapsuleCards::confirmCommand(const ConfirmCard& card) {
    return {{QStringLiteral("cmd"), QStringLiteral("render")},
            {QStringLiteral("type"), QStringLiteral("confirm")},
            {QStringLiteral("id"), card.id},
            {QStringLiteral("command"), clipped(card.command, kMaxCommandChars)},
            {QStringLiteral("description"), clipped(card.description, kMaxDescriptionChars)},
            {QStringLiteral("seconds"), card.seconds}};
}

QVariantMap CapsuleCards::confirmClosedCommand(const QString& id) {
    return {{QStringLiteral("cmd"), QStringLiteral("render")},
            {QStringLiteral("type"), QStringLiteral("confirm_closed")},
            {QStringLiteral("id"), id}};
}

} // namespace ks
