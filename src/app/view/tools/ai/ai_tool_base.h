#pragma once

#include "app/viewmodel/answer_stream.h"
#include "copy_feedback.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace ks {

// What the five AI tools share: one prompt to the backend's `ai.chat` and its reply shown
// with copy. Run: trim the input, decide whether to run (the tool's rule), set busy and clear
// the error, send the system prompt and the user content, and on the answer either replace
// the result with the reply's text ("AI返回为空" for an empty one, keeping the old result) or
// show the error. With the "ai_stream" setting on, the reply fills the output as its
// `ai.stream` parts arrive; a later request's parts replace an earlier one's.
class AiToolBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes an AI tool's screen for its tab")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QVariantMap t READ labels CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString runText READ runText CONSTANT)
    Q_PROPERTY(QString busyText READ busyText CONSTANT)
    Q_PROPERTY(QString outputTitle READ outputTitle CONSTANT)
    Q_PROPERTY(bool monospace READ monospace CONSTANT)
    Q_PROPERTY(bool markdown READ markdown CONSTANT)
    Q_PROPERTY(bool showCopied READ showCopied CONSTANT)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString result READ result NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString streamText READ streamText NOTIFY streamChanged)
    Q_PROPERTY(ks::CopyFeedback* copier READ copier CONSTANT)
public:
    // The texts and looks of one tool.
    struct Profile {
        QString kind;  // "translate", "write", "sheet", "summary", "vision"
        QString label; // sent as `tool`
        QString icon;
        QString hint;
        QString runText;
        QString busyText;
        QString outputTitle;
        bool monospace = false;
        bool markdown = false;
        bool showCopied = false;
    };

    AiToolBase(const ToolScreenContext& context, Profile profile, QObject* parent = nullptr);
    ~AiToolBase() override;

    QString kind() const { return _profile.kind; }
    QString label() const { return _profile.label; }
    QString title() const { return _context.title; }
    QString description() const { return _context.description; }
    QString icon() const { return _profile.icon; }
    static QVariantMap labels();
    QString hint() const { return _profile.hint; }
    QString runText() const { return _profile.runText; }
    QString busyText() const { return _profile.busyText; }
    QString outputTitle() const { return _profile.outputTitle; }
    bool monospace() const { return _profile.monospace; }
    bool markdown() const { return _profile.markdown; }
    bool showCopied() const { return _profile.showCopied; }
    QString input() const { return _input; }
    virtual void setInput(const QString& text);
    bool busy() const { return _busy; }
    QString result() const { return _result; }
    QString error() const { return _error; }
    QString progress() const { return _progress; }
    QString streamText() const;
    CopyFeedback* copier() { return &_copier; }

    Q_INVOKABLE void run();
    // Puts the result on the clipboard when there is one.
    Q_INVOKABLE void copyResult();

    virtual QString systemPrompt() const = 0;
    // The user message's content for a trimmed input: the text itself unless the tool says
    // otherwise.
    virtual QVariant userContent(const QString& trimmed) const { return trimmed; }
    // The `messages` of a request.
    QVariantList requestMessages(const QVariant& userContent) const;

signals:
    void inputChanged();
    void stateChanged();
    void streamChanged();

protected:
    using Answer = std::function<void(const std::optional<QVariantMap>& response)>;

    // Whether run goes ahead for this trimmed input; the default wants some text.
    virtual bool shouldRun(const QString& trimmed);
    // The work after busy is on; the default sends one request and shows its answer.
    virtual void start(const QString& trimmed);
    // The error for an answer that is not ok (or none at all).
    virtual QString failureText(const std::optional<QVariantMap>& response) const;

    // Sends one `ai.chat` request with the tool's system prompt; the answer is dropped when
    // the screen is gone.
    void ask(const QVariant& userContent, Answer answer);
    // Shows a final answer: its text, or the error; busy ends.
    void finish(const std::optional<QVariantMap>& response);
    // Ends the work with an error.
    void fail(const QString& error);
    // The reply's text when the answer is ok (empty text included), else nothing. Streamed
    // parts stand in for a reply that came without text.
    std::optional<QString> okText(const std::optional<QVariantMap>& response,
                                  const QString& streamed) const;
    void setProgress(const QString& text);
    void setResult(const QString& text);
    void setError(const QString& text);
    void setBusy(bool busy);
    const ToolScreenContext& context() const { return _context; }

private:
    void _onStream(const QVariantMap& params);

    ToolScreenContext _context;
    Profile _profile;
    CopyFeedback _copier;
    AnswerStream _stream;
    QString _input;
    bool _busy = false;
    QString _result;
    QString _error;
    QString _progress;
    quint64 _requests = 0;
};

} // namespace ks
