/*
 * Runs the launcher's searches for the typed text and turns their answers into the state the
 * result list is built from. setText bumps a generation counter and uses the injected timers to
 * schedule a file-and-application search and an AI intent request. Every asynchronous answer
 * carries the generation it was started for and is dropped once that no longer matches. Files come
 * from the ready local index (a substring query, topped up by a background matcher) or else from a
 * filesystem fallback future. _finishSearch then gets applications from the backend, or skips that
 * through a queued call, and _applyResults orders and publishes everything with updated(true). The
 * AI path first asks once whether a model is configured and parks the intent in _aiWaiting until
 * that answer arrives.
 */
#include "launcher_session.h"

#include "app/core/backend/backend_client.h"
#include "app/core/clipboard/clip_search.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/log/ks_log.h"
#include "app/core/match/frecency.h"
#include "app/core/match/matcher.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/l10n/strings.h"
#include "launcher_apps.h"
#include "mini_intent_patterns.h"
#include "mini_window_services.h"

#include <QtConcurrent>

namespace ks {

namespace {

// Only a real boolean counts: a string "true" or a number 1 in an answer is not taken as true.
bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// The backend's reason in a failed answer: an "error" text, or its message.
QString errorOf(const QVariantMap& response) {
    // {"error": {"message": "x"}} and {"error": "x"} both give "x"; an answer without "error"
    // gives an empty text.
    const QVariant error = response.value(QStringLiteral("error"));
    if (error.typeId() == QMetaType::QVariantMap)
        return error.toMap().value(QStringLiteral("message")).toString();
    return error.toString();
}

// The settings are read on every call, so a changed fuzzy or pinyin setting applies from the next
// search or keystroke.
MatchOptions matchOptions() {
    return {KSSettings::fuzzySearch(), KSSettings::pinyinSearch()};
}

// "本地文件搜索" and "搜索文件结果": either off leaves files out of the search.
bool filesWanted() {
    return KSSettings::localSearchEnabled() && KSSettings::searchFileResults();
}

} // namespace

LauncherSession::LauncherSession(const MiniWindowDeps& deps, std::function<QStringList()> toolNames,
                                 QObject* parent)
    : QObject(parent), _deps(deps), _toolNames(std::move(toolNames)) {}

LauncherSession::~LauncherSession() {
    // The fallback scan's watcher is a child of this object; cancelling also makes its finished
    // handler return early.
    if (_liveSearch)
        _liveSearch->cancel();
}

ResultInputs LauncherSession::inputs() const {
    ResultInputs in;
    in.text = _text;
    in.searching = _searching;
    in.liveScan = _liveScan;
    in.files = _fileResults;
    in.apps = _appResults;
    in.aiThinking = _aiThinking;
    in.aiSuggestion = _aiSuggestion;
    in.modelMissing = modelMissing();
    in.clips = _clipResults;
    in.options = matchOptions();
    // What was launched for this start before ranks first among tools and quick entries too.
    if (_deps.frecency && !_text.trimmed().isEmpty())
        in.boosts = _deps.frecency->boosts(_text.trimmed());
    in.tools = KSSettings::searchToolResults();
    return in;
}

void LauncherSession::_clearResults() {
    _fileResults.clear();
    _appResults.clear();
    _searching = false;
    _liveScan = false;
}

void LauncherSession::setText(const QString& text) {
    _text = text;
    // Every timer and backend callback compares its captured generation with this counter, so
    // raising it voids all work issued for earlier text. An Enter that waited for older results
    // must not fire for the new text.
    ++_generation;
    _pendingEnter = 0;
    // An AI answer in flight belongs to the old text now.
    _aiThinking = false;
    _aiSuggestion.clear();
    if (_liveSearch)
        _liveSearch->cancel();
    // The history is in memory and small: matched at once, with no wait.
    _clipResults =
        _deps.clipboard ? clipMatches(*_deps.clipboard, text, matchOptions()) : QVariantList();
    // Empty text: nothing is scheduled, and marking the cleared results as this generation's makes
    // resultsCurrent() true at once.
    if (text.isEmpty()) {
        _clearResults();
        _resultsGeneration = _generation;
        emit textChanged();
        emit updated(false);
        return;
    }
    _askModelStatus();
    const quint64 generation = _generation;
    QPointer<LauncherSession> self(this);
    // The search runs only if the text stayed unchanged for 120 ms and searchForEnter has not
    // already started it. For example, after typing "ab" and pressing Enter at 50 ms,
    // _searchStarted already equals this generation, so the timer does nothing.
    _deps.timers.singleShot(kSearchDelayMs, this, [self, generation, text] {
        if (self && generation == self->_generation && self->_searchStarted != generation)
            self->_runSearch(text, generation);
    });
    // The AI request has no started-check; a new keystroke within 800 ms voids it through the
    // generation.
    _deps.timers.singleShot(kAiDelayMs, this, [self, generation, text] {
        if (self && generation == self->_generation)
            self->_runAiIntent(text, generation);
    });
    emit textChanged();
    emit updated(false);
}

void LauncherSession::clearText() {
    // Results are not cleared here, but raising the generation drops any answer still on its way
    // and makes resultsCurrent() false.
    _text.clear();
    ++_generation;
    _pendingEnter = 0;
    emit textChanged();
    emit updated(false);
}

void LauncherSession::searchForEnter() {
    // This is set before any search starts, so whichever search delivers this generation's
    // results, the one started here or the one already running, also emits enterReady.
    _pendingEnter = _generation;
    if (_searchStarted != _generation)
        _runSearch(_text, _generation);
}

void LauncherSession::_runSearch(const QString& query, quint64 generation) {
    // Recording this first keeps the debounce timer from running the same generation's search a
    // second time.
    _searchStarted = generation;
    _searching = true;
    _liveScan = false;
    emit updated(false);
    if (!filesWanted()) {
        // With files switched off, the search goes straight to the application step with an empty,
        // non-live file list.
        _finishSearch(query, generation, {}, false);
        return;
    }
    if (_deps.index.isReady()) {
        _searchIndex(query, generation);
        return;
    }
    auto* watcher = new QFutureWatcher<QStringList>(this);
    // _liveSearch is a QPointer, so it turns null by itself once the watcher is deleted.
    _liveSearch = watcher;
    QPointer<LauncherSession> self(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, query, generation] {
        watcher->deleteLater();
        // A cancelled scan or one for older text is ignored.
        if (!self || watcher->isCanceled() || generation != self->_generation)
            return;
        QStringList files;
        // result() rethrows an exception stored in the future; catching it still finishes the
        // search with no files, so the spinner stops.
        try {
            files = watcher->result();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: live search failed: %1").arg(e.what()));
        }
        self->_finishSearch(query, generation, files, true);
    });
    watcher->setFuture(_deps.fallback.searchWithFileSystemFallback(query));
}

void LauncherSession::_searchIndex(const QString& query, quint64 generation) {
    const MatchOptions options = matchOptions();
    const int shown = _deps.index.config().maxResults;
    // With both fuzzy and pinyin off, only the substring query is used and no matcher is started.
    if (!options.fuzzy && !options.pinyin) {
        _finishSearch(query, generation, _deps.index.query(query), false);
        return;
    }
    // The matcher runs on its own thread while the substring query runs here, and always, so
    // it narrows the next keystroke from this one; its best (word starts, acronyms, pinyin,
    // typing mistakes) fill the list up when the substring query finds fewer than it shows.
    QFuture<MatchWorker::Answer> matched =
        _deps.index.matchQueryInBackground(query, options, shown);
    const QStringList plain = _deps.index.query(query);
    // If shown is 10 and the substring query finds 10 or more, the matcher is not waited for,
    // though it keeps running in the background.
    if (plain.size() >= shown) {
        _finishSearch(query, generation, plain, false);
        return;
    }
    auto* watcher = new QFutureWatcher<MatchWorker::Answer>(this);
    QPointer<LauncherSession> self(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [self, watcher, query, generation, plain, shown] {
                watcher->deleteLater();
                if (!self || generation != self->_generation)
                    return;
                QStringList files = plain;
                // If shown is 10 and plain has 7, matcher paths are appended in their order,
                // skipping duplicates, until there are 10.
                for (const QString& path : self->_deps.index.matchPaths(watcher->result(), shown))
                    if (files.size() < shown && !files.contains(path))
                        files.append(path);
                self->_finishSearch(query, generation, files, false);
            });
    watcher->setFuture(matched);
}

void LauncherSession::_finishSearch(const QString& query, quint64 generation,
                                    const QStringList& files, bool live) {
    if (generation != _generation)
        return;
    QPointer<LauncherSession> self(this);
    // The call is queued, so the results are applied later from the event loop and not inside this
    // call.
    if (!KSSettings::searchAppResults()) {
        // No application is asked for; the answer below is what an empty one gives.
        QMetaObject::invokeMethod(
            this,
            [self, query, generation, files, live] {
                if (self)
                    self->_applyResults(query, generation, files, live, {}, false);
            },
            Qt::QueuedConnection);
        return;
    }
    _deps.backend.safeRpc(
        QStringLiteral("app.search"), {{"query", query}, {"limit", kAppLimit}}, QString(),
        std::nullopt, this,
        [self, generation, files, live, query](const std::optional<QVariantMap>& resp) {
            if (!self)
                return;
            QVariantList backendApps;
            // A missing or failed answer leaves backendApps empty, but appsWanted stays true, so
            // the installed applications' own hits are still merged.
            if (resp && isTrue(resp->value(QStringLiteral("ok"))))
                backendApps = resp->value(QStringLiteral("apps")).toList();
            self->_applyResults(query, generation, files, live, backendApps, true);
        });
}

void LauncherSession::_applyResults(const QString& query, quint64 generation,
                                    const QStringList& files, bool live,
                                    const QVariantList& backendApps, bool appsWanted) {
    if (generation != _generation)
        return;
    QStringList foundFiles = files;
    const MatchOptions options = matchOptions();
    const QHash<QString, int> boosts =
        _deps.frecency ? _deps.frecency->boosts(query) : QHash<QString, int>{};
    // What the user chose for this start before comes first.
    if (!boosts.isEmpty())
        std::stable_sort(
            foundFiles.begin(), foundFiles.end(),
            [&](const QString& a, const QString& b) { return boosts.value(a) > boosts.value(b); });
    LauncherApps* installed = _deps.apps;
    const QList<LauncherAppHit> own = installed && appsWanted
                                          ? installed->search(query, options, kAppLimit, boosts)
                                          : QList<LauncherAppHit>{};
    // The found files are passed to the merge as well; with applications off, the list is emptied.
    _appResults = appsWanted ? mergeApplications(own, backendApps, foundFiles, installed, kAppLimit)
                             : QVariantList();
    _fileResults = foundFiles;
    _searching = false;
    _liveScan = live;
    _resultsGeneration = generation;
    emit updated(true);
    // enterReady fires only for the generation Enter waited on, and it fires only once.
    if (_pendingEnter == generation) {
        _pendingEnter = 0;
        emit enterReady();
    }
}

void LauncherSession::_askModelStatus() {
    // The status is asked at most once per session; afterwards only a failing AI answer can change
    // the state, by setting it to Missing.
    if (_model != ModelState::Unknown)
        return;
    _model = ModelState::Asking;
    QPointer<LauncherSession> self(this);
    _deps.backend.callRpc(QStringLiteral("ai.status"), {}, kStatusTimeout, this,
                          [self](const std::optional<QVariantMap>& resp) {
                              // The answer is used only while the session is still asking.
                              if (!self || self->_model != ModelState::Asking)
                                  return;
                              // A backend that cannot tell is asked the model itself.
                              const QVariant configured =
                                  resp ? resp->value(QStringLiteral("configured")) : QVariant();
                              // Only an explicit false marks the model missing. No answer, or one
                              // without a boolean, counts as configured.
                              const bool missing =
                                  configured.typeId() == QMetaType::Bool && !configured.toBool();
                              self->_model = missing ? ModelState::Missing : ModelState::Configured;
                              if (missing) {
                                  emit self->updated(false);
                                  return;
                              }
                              // The intent that waited for this answer runs now.
                              const quint64 waiting = std::exchange(self->_aiWaiting, 0);
                              if (waiting && waiting == self->_generation)
                                  self->_runAiIntent(self->_text, waiting);
                          });
}

void LauncherSession::_runAiIntent(const QString& text, quint64 generation) {
    // Below 3 characters, or with no model, nothing is requested; setText has already cleared the
    // thinking flag and the suggestion.
    if (text.size() < kAiMinChars || modelMissing())
        return;
    if (_model == ModelState::Asking) {
        _aiWaiting = generation;
        return;
    }
    const QStringList names = _toolNames();
    // For example, a tool named "计算器" and the text "计算" match by containment, so no AI request is
    // sent. The matcher here never uses fuzzy matching, only pinyin when that setting is on.
    bool skipAi = mini::skipsAiIntent(text);
    // A text that finds a tool by its name (any case, pinyin) is a search, not a request.
    Matcher toolNames(MatchOptions{false, matchOptions().pinyin});
    toolNames.setQuery(text);
    for (const QString& name : names)
        if (name.contains(text) || text.contains(name) || toolNames.match(name))
            skipAi = true;
    if (skipAi) {
        _aiSuggestion.clear();
        _aiThinking = false;
        emit updated(false);
        return;
    }
    _aiThinking = true;
    _aiSuggestion.clear();
    emit updated(false);
    const S& t = S::chinese();
    // The system prompt holds the fixed Chinese head and tail texts, with the tool names joined
    // between them.
    const QVariantList messages{
        QVariantMap{{"role", "system"},
                    {"content", t.aiIntentPromptHead() + names.join(t.aiIntentNameSeparator()) +
                                    t.aiIntentPromptTail()}},
        QVariantMap{{"role", "user"}, {"content", text}}};
    QPointer<LauncherSession> self(this);
    // Quiet: a guess made while the user types never puts an error on the capsule; only a
    // request the user sends reports its failure.
    _deps.backend.callRpc(
        QStringLiteral("ai.chat"), {{"messages", messages}, {"tool", mini::intentRouterTool()}},
        std::nullopt, this, [self, generation](const std::optional<QVariantMap>& resp) {
            if (!self)
                return;
            const bool ok = resp && isTrue(resp->value(QStringLiteral("ok")));
            // A failure is logged even for old text, and a not-configured error turns the model
            // state to Missing whatever the generation.
            if (!ok) {
                const QString why = resp ? errorOf(*resp) : QStringLiteral("no answer");
                KSLog::w(QStringLiteral("launcher: AI intent failed: ") + why);
                if (why.startsWith(mini::modelNotConfiguredPrefix())) {
                    self->_model = ModelState::Missing;
                    emit self->updated(false);
                }
            }
            if (generation != self->_generation)
                return;
            QString reply;
            if (ok)
                reply = resp->value(QStringLiteral("result"))
                            .toMap()
                            .value(QStringLiteral("text"))
                            .toString()
                            .trimmed();
            // An empty reply or the no-match answer leaves no suggestion.
            self->_aiSuggestion =
                reply.isEmpty() || reply == mini::intentNoMatch() ? QString() : reply;
            self->_aiThinking = false;
            emit self->updated(false);
        });
}

} // namespace ks
