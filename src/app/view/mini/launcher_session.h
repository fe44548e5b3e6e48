#pragma once

#include "launcher_results_model.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>

namespace ks {

struct MiniWindowDeps;

// The launcher's input and what is searched for it: each change of the text starts a new
// generation, restarts the debounced file and application search (120 ms) and the AI intent
// request (800 ms), and every answer carries the generation it was asked for and is dropped
// when the text has changed since. So what is shown, and what Enter acts on, always belongs
// to the text in the field.
class LauncherSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 120;
    static constexpr int kAiDelayMs = 800;
    static constexpr int kAiMinChars = 3;
    static constexpr int kAppLimit = 10;

    // toolNames: the display names of the catalogue's tools, for the AI intent.
    LauncherSession(const MiniWindowDeps& deps, std::function<QStringList()> toolNames,
                    QObject* parent = nullptr);
    ~LauncherSession() override;

    QString text() const { return _text; }
    bool searching() const { return _searching; }
    bool liveScan() const { return _liveScan; }
    bool aiThinking() const { return _aiThinking; }
    // The backend said no model service is configured: no AI intent is asked for.
    bool modelMissing() const { return _model == ModelState::Missing; }
    QString aiSuggestion() const { return _aiSuggestion; }
    QStringList fileResults() const { return _fileResults; }
    QVariantList appResults() const { return _appResults; }
    ResultInputs inputs() const;
    // The shown results were searched for the text in the field.
    bool resultsCurrent() const { return _resultsGeneration == _generation; }

    // The field's text changed. Non-empty: the search and the AI request are scheduled;
    // empty: everything found is cleared.
    void setText(const QString& text);
    // The text was sent from a tool or function page: the field empties, nothing is searched.
    void clearText();
    // Enter before the results of the current text are in: searches now (unless running)
    // and emits enterReady once they are.
    void searchForEnter();

    void _runSearch(const QString& query, quint64 generation);
    void _runAiIntent(const QString& text, quint64 generation);

    static constexpr std::chrono::milliseconds kStatusTimeout{5000};

signals:
    // Something the result list draws changed; `freshResults` when new file and
    // application results arrived (their first entries are then highlighted).
    void updated(bool freshResults);
    void textChanged();
    // The results Enter waited for have arrived.
    void enterReady();

private:
    enum class ModelState { Unknown, Asking, Configured, Missing };
    // Asks the backend once per launcher whether a model is configured (no model call).
    void _askModelStatus();
    // The ready index: the substring query here and the matcher on its own thread at once.
    void _searchIndex(const QString& query, quint64 generation);
    void _finishSearch(const QString& query, quint64 generation, const QStringList& files,
                       bool live);
    void _clearResults();
    // The search's answers are in: files (and applications, when they were asked for).
    void _applyResults(const QString& query, quint64 generation, const QStringList& files,
                       bool live, const QVariantList& backendApps, bool appsWanted);

    const MiniWindowDeps& _deps;
    std::function<QStringList()> _toolNames;

    QString _text;
    // Grows with every change of the text; answers for an older value are dropped.
    quint64 _generation = 0;
    // The generation whose search has started (0: none), and the one the results belong to.
    quint64 _searchStarted = 0;
    quint64 _resultsGeneration = 0;
    // Enter pressed while the results belonged to an older text: act when these arrive.
    quint64 _pendingEnter = 0;
    QPointer<QFutureWatcher<QStringList>> _liveSearch;

    QStringList _fileResults;
    QVariantList _appResults;
    QVariantList _clipResults;
    bool _searching = false;
    bool _liveScan = false;
    bool _aiThinking = false;
    QString _aiSuggestion;
    ModelState _model = ModelState::Unknown;
    // The generation whose AI intent waits for the model status (0: none).
    quint64 _aiWaiting = 0;
};

} // namespace ks
