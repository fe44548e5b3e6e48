#pragma once

#include <QString>
#include <QVariantMap>

namespace ks {

// A chat reply for the capsule's card, whole or as far as it has streamed.
struct AnswerCard {
    QString id;
    QString question;
    QString text;
    bool done = true;
};

// A confirmation the agent waits for, shown in the capsule's card.
struct ConfirmCard {
    QString id;
    QString command;
    QString description;
    int seconds = 60;
};

// The capsule commands of the card: "render" of type "answer", "confirm" and "confirm_closed".
// Every command fits one frame of the capsule link: a reply too long for it is cut at the end,
// with a mark that says so (the whole reply stays in the conversation).
class CapsuleCards {
public:
    // The JSON text of a command may take at most this many bytes; the rest of the frame's
    // 65,536 is left for the other members.
    static constexpr int kMaxTextBytes = 60000;
    static constexpr int kMaxQuestionChars = 500;
    static constexpr int kMaxCommandChars = 4096;
    static constexpr int kMaxDescriptionChars = 1000;
    // How long a finished reply's pill stays before it folds into the line.
    static constexpr int kAnswerSeconds = 10;

    static QVariantMap answerCommand(const AnswerCard& card);
    static QVariantMap confirmCommand(const ConfirmCard& card);
    static QVariantMap confirmClosedCommand(const QString& id);

    // The first line with text, for the pill.
    static QString firstLine(const QString& text);
    // `text` cut so that its JSON form takes at most `maxBytes`, with "…" at the cut.
    static QString fitted(const QString& text, int maxBytes);

    // The capsule's button ids of a confirmation's answers, and of the follow-up.
    static QString allowId(const QString& id) { return QStringLiteral("confirm_allow:") + id; }
    static QString denyId(const QString& id) { return QStringLiteral("confirm_deny:") + id; }
    static QString followUpId() { return QStringLiteral("answer_followup"); }
    // The voice pill's stop button.
    static QString voiceStopId() { return QStringLiteral("voice_stop"); }
};

} // namespace ks
