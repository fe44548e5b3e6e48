#pragma once

#include "copy_feedback.h"
#include "tool_screen_context.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace ks {

// The generator behind "entryGenTool" (tool mode) and "entryGenPipe" (pipeline mode). A tool
// is accepted by the backend and announced later by `auto_tool.generated`, possibly after
// rounds of clarifying questions; the wait ends with the notification or after 120 s,
// whichever comes first. A pipeline is generated as a DAG and run at once. Destroying the
// screen (the launcher stops showing it) cancels the wait and the subscription.
class GenerateToolView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The launcher makes the generator for its tab")
    Q_PROPERTY(bool pipeline READ pipeline CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString fieldHint READ fieldHint CONSTANT)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString answer READ answer WRITE setAnswer NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool success READ success NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QStringList questions READ questions NOTIFY changed)
    Q_PROPERTY(int clarifyRound READ clarifyRound NOTIFY changed)
    Q_PROPERTY(bool canTryNow READ canTryNow NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(ks::CopyFeedback* copier READ copier CONSTANT)
public:
    static constexpr int kTimeoutMs = 120000;
    static constexpr char kGenerated[] = "auto_tool.generated";

    GenerateToolView(const ToolScreenContext& context, bool pipeline, QObject* parent = nullptr);
    ~GenerateToolView() override;

    bool pipeline() const { return _pipeline; }
    QString title() const;
    QString fieldLabel() const;
    QString fieldHint() const;
    QString description() const { return _description; }
    void setDescription(const QString& text);
    QString answer() const { return _answer; }
    void setAnswer(const QString& text);
    bool busy() const { return _busy; }
    bool waiting() const { return _waiting; }
    bool success() const { return _success; }
    QString message() const { return _message; }
    QString name() const { return _name; }
    QStringList questions() const { return _questions; }
    int clarifyRound() const { return _round; }
    bool canTryNow() const { return _success && !_name.isEmpty(); }
    QString buttonText() const;
    CopyFeedback* copier() { return &_copier; }

    // "生成": not while busy, and only with a description.
    Q_INVOKABLE void generate();
    // "补充并重新生成": every question answered with the whole answer text.
    Q_INVOKABLE void submitClarification();
    // "取消" under the questions.
    Q_INVOKABLE void cancelClarification();
    // "立即体验": opens the generated tool by its name.
    Q_INVOKABLE void tryNow();
    Q_INVOKABLE void copyMessage();
    // "重新生成": stops waiting and starts over.
    Q_INVOKABLE void regenerate();
    // The launcher no longer shows the screen: the wait and the subscription end here.
    Q_INVOKABLE void leave();

    // The notification's handler (public for the subscription).
    void _onGenerated(const QVariantMap& params);

signals:
    void changed();

private:
    void _generatePipeline(const QString& description);
    void _executePipeline(const QString& dagId, const QString& dagText);
    void _doGenerate(const QString& description, const QVariantMap& clarify, int round);
    void _onGenerateReply(const std::optional<QVariantMap>& response, int previousRound,
                          const QString& description);
    void _startWaiting();
    void _stopWaiting();
    void _onTimeout();
    void _end();

    ToolScreenContext _context;
    CopyFeedback _copier;
    bool _pipeline;
    QString _description;
    QString _answer;
    bool _busy = false;
    bool _waiting = false;
    bool _success = false;
    QString _message;
    QString _name;
    QStringList _questions;
    int _round = 0;
    QString _clarifiedDescription;
    // Which wait a time-out belongs to: a later wait, or none, makes an old one do nothing.
    int _wait = 0;
};

} // namespace ks
