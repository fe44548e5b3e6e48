#pragma once

#include "copy_feedback.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace ks {

// A small chat page for a catalogue tool that has no screen of its own: every message goes
// to `ai.chat` with the tool's system prompt; replies are Markdown, errors stay in the list
// until "重试" sends the last request again.
class AiToolPlaceholder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the AI tool page for its tab")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString needText READ needText CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString systemPrompt READ systemPrompt CONSTANT)
    // {role: "user" | "assistant" | "error", text}
    Q_PROPERTY(QVariantList messages READ messageList NOTIFY changed)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(ks::CopyFeedback* copier READ copier CONSTANT)
public:
    struct Message {
        QString role;
        QString text;
        bool operator==(const Message&) const = default;
    };

    AiToolPlaceholder(const ToolScreenContext& context, QObject* parent = nullptr);

    QString name() const { return _context.title; }
    QString description() const { return _context.description; }
    QString needText() const;
    QString icon() const { return QStringLiteral("sparkle"); }
    QString systemPrompt() const;
    const QList<Message>& messages() const { return _messages; }
    QVariantList messageList() const;
    QString input() const { return _input; }
    void setInput(const QString& text);
    bool busy() const { return _busy; }
    QString lastError() const { return _lastError; }
    CopyFeedback* copier() { return &_copier; }

    Q_INVOKABLE void send();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void copyMessage(int index);

    // The `messages` of the request: the system prompt, then every message but the errors.
    QVariantList requestMessages() const;

signals:
    void changed();
    // The list should scroll to its end.
    void scrollToEnd();

private:
    void _onReply(const std::optional<QVariantMap>& response);
    void _fail(const QString& text, const QString& lastError, const QString& capsuleText);

    ToolScreenContext _context;
    CopyFeedback _copier;
    QList<Message> _messages;
    QString _input;
    bool _busy = false;
    QString _lastError;
};

} // namespace ks
