#include "mini_window.h"

#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/core/backend/backend_client.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/log/ks_log.h"
#include "app/core/log/ui_debug_log.h"
#include "app/core/settings/settings.h"
#include "app/core/timer_source.h"
#include "app/viewmodel/chat_vm.h"
#include "mini_dynamic_tools.h"
#include "mini_records.h"
#include "mini_tool_views.h"
#include "mini_window_ops.h"
#include "platform/shell.h"

#include <QEasingCurve>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcMini, "kestrova.launcher")

namespace ks {

namespace {

const QString kSystemPromptHead =
    QStringLiteral("你是Kestrova意图路由器。根据用户输入判断意图，从以下工具中选择最合适的：");
const QString kSystemPromptTail = QStringLiteral(
    "。如果匹配到工具，只返回工具名。如果需要生成新工具，返回\"生成工具：描述\"。如果是流水线需求，"
    "返回\"流水线：描述\"。如果都不是，返回\"无匹配\"。只返回一行，不要解释。");

QString asLogText(const std::optional<QVariantMap>& response) {
    if (!response)
        return QStringLiteral("null");
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(*response)).toJson(QJsonDocument::Compact));
}

bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// A service the application put into the QML root context, for a launcher that QML created.
template <class T> T* fromRootContext(const QObject* object, const char* name) {
    const QQmlEngine* engine = qmlEngine(object);
    if (!engine)
        return nullptr;
    return qobject_cast<T*>(
        engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject*>());
}

QString toLocalPath(const QVariant& value) {
    const QUrl url = value.toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return value.toString();
}

} // namespace

MiniWindow::MiniWindow(QObject* parent) : MiniWindow(Deps{}, parent) {}

MiniWindow::MiniWindow(Deps deps, QObject* parent) : QObject(parent), _deps(std::move(deps)) {
    const mini::DynamicCatalogue builtIn = mini::builtInDynamicCatalogue();
    _catalogue = builtIn.records;
    _categories = builtIn.categories;
    _recentTools = mini::defaultRecentTools();
    QPointer<MiniWindow> self(this);
    _manager = std::make_unique<MiniWindowManager>(
        [self] {
            if (self)
                emit self->focusSearchRequested();
        },
        [self](const MiniWindowManager::Mutation& mutation) {
            mutation();
            if (self) {
                self->_redraw();
                self->_syncWindowHeight();
            }
        },
        [self](int ms) {
            if (self && self->_deps.window)
                self->_deps.window->setBlurGuard(ms);
        });
    _heightAnim.setStartValue(0.0);
    _heightAnim.setEndValue(1.0);
    _heightAnim.setDuration(kHeightAnimMs);
    _heightAnim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_heightAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _applyMiniBoundsHeight(kCompactHeight + (kExpandedHeight - kCompactHeight) * v.toDouble());
    });
    _rebuildRows();
}

MiniWindow::~MiniWindow() {
    _heightAnim.stop();
    if (_liveSearch)
        _liveSearch->cancel();
    if (_started && _deps.startServices)
        CapsuleController::clearLauncherShownHook();
}

void MiniWindow::_fillDefaults() {
    if (!_deps.timers)
        _deps.timers = TimerSource::system();
    if (!_deps.backend)
        _deps.backend = fromRootContext<BackendClient>(this, BackendClient::kContextName);
    if (!_deps.index)
        _deps.index = &LocalFileIndex::instance();
    if (!_deps.fallback)
        _deps.fallback = &EverythingSearch::instance();
    if (!_deps.shell) {
        _ownedShell = platform::createShell();
        _deps.shell = _ownedShell.get();
    }
    if (!_deps.window) {
        _ownedOps = std::make_unique<NativeMiniWindowOps>();
        _deps.window = _ownedOps.get();
    }
    if (!_deps.close)
        _deps.close = [this] {
            emit closeRequested();
        };
    if (!_deps.submit) {
        _deps.submit = [this](const QString& text, const QStringList& attachments) {
            emit submitRequested(text, attachments);
            if (ChatVm* vm = fromRootContext<ChatVm>(this, ChatVm::kContextName)) {
                QVariantList list;
                for (const QString& path : attachments)
                    list.append(path);
                vm->send(text, list);
            }
        };
    }
}

void MiniWindow::start() {
    if (_started)
        return;
    _started = true;
    _fillDefaults();
    if (!_deps.startServices)
        return;
    QPointer<MiniWindow> self(this);
    // Each time launcher mode is entered the screen is drawn afresh and the field takes focus:
    // a launcher that cannot be typed into right after the hotkey is broken.
    CapsuleController::setLauncherShownHook([self] {
        if (self) {
            self->_redraw();
            emit self->focusSearchRequested();
        }
    });
    if (KSSettings::getBool(QStringLiteral("everything_auto_start"), false))
        (void)_deps.fallback->ensureRunningAsync();
    _deps.index->build();
    _loadDynamicTools();
}

void MiniWindow::firstFrame() {
    if (_ready)
        return;
    _ready = true;
    _compact = isCompact();
    QPointer<MiniWindow> self(this);
    _deps.window->desktopBounds([self](const QVariantMap& area) {
        if (!self)
            return;
        self->_area = area;
        self->_applyMiniBounds(self->_compact);
        self->_syncWindowHeight();
    });
    _redraw();
    emit focusSearchRequested();
}

// ---- state ---------------------------------------------------------------------------------

bool MiniWindow::showResults() const {
    return !_text.trimmed().isEmpty() && !_appPanelOpen &&
           (view() == WView::home || view() == WView::search);
}

bool MiniWindow::isCompact() const {
    // The tool menu hangs under the search bar: the 64 px bar would cut it off entirely.
    return _text.trimmed().isEmpty() && !_appPanelOpen && !_toolMenuOpen && view() != WView::tool &&
           view() != WView::func && !_manager->hasTag();
}

bool MiniWindow::expanded() const {
    return !_text.trimmed().isEmpty() || _appPanelOpen || _toolMenuOpen || view() == WView::tool ||
           view() == WView::func || _manager->hasTag();
}

void MiniWindow::setDragHover(bool hover) {
    if (_dragHover == hover)
        return;
    _dragHover = hover;
    emit changed();
}

QString MiniWindow::attachmentName() const {
    if (_attachments.isEmpty())
        return {};
    QString name = _attachments.first();
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QVariantList MiniWindow::tabs() const {
    QVariantList list = _manager->tabList();
    for (QVariant& item : list) {
        QVariantMap tab = item.toMap();
        const QString key = tab.value(QStringLiteral("key")).toString();
        tab.insert(QStringLiteral("label"),
                   key == QLatin1String("settings") ? QStringLiteral("设置") : mini::l10n(key));
        item = tab;
    }
    return list;
}

QString MiniWindow::activeTitle() const {
    const QString key = _manager->tag();
    if (key == QLatin1String("settings"))
        return QStringLiteral("设置");
    // The text table's name where it has one; an unknown key stands for itself.
    return mini::l10n(key);
}

QVariantList MiniWindow::catalogueList() const {
    QVariantList list;
    for (const mini::ToolRecord& r : _catalogue)
        list.append(QVariantMap{{"key", r.nameKey},
                                {"name", mini::toolName(r)},
                                {"desc", mini::toolDesc(r)},
                                {"icon", r.icon},
                                {"color", r.color},
                                {"cat", r.catKey}});
    return list;
}

void MiniWindow::_redraw() {
    _rebuildRows();
    emit changed();
}

void MiniWindow::_clearResults() {
    _fileResults.clear();
    _appResults.clear();
    _fileSelection = -1;
    _appSelection = -1;
    _searching = false;
    _liveScan = false;
}

// ---- input and search ----------------------------------------------------------------------

void MiniWindow::_onInput(const QString& text) {
    _text = text;
    ++_generation;
    _pendingEnter = 0;
    // An AI answer in flight belongs to the old text now.
    _aiThinking = false;
    _aiSuggestion.clear();
    if (_liveSearch)
        _liveSearch->cancel();
    if (_toolMenuOpen) {
        _toolMenuOpen = false;
        _syncWindowHeight();
    }
    if (!text.isEmpty()) {
        _appPanelOpen = false;
        _manager->goSearch();
        const quint64 generation = _generation;
        QPointer<MiniWindow> self(this);
        _deps.timers->singleShot(kSearchDelayMs, this, [self, generation, text] {
            if (self && generation == self->_generation && self->_searchStarted != generation)
                self->_runSearch(text, generation);
        });
        _deps.timers->singleShot(kAiDelayMs, this, [self, generation, text] {
            if (self && generation == self->_generation)
                self->_runAiIntent(text, generation);
        });
        _redraw();
        return;
    }
    _clearResults();
    _resultsGeneration = _generation;
    _manager->goHome();
}

void MiniWindow::_runSearch(const QString& query, quint64 generation) {
    _searchStarted = generation;
    _searching = true;
    _liveScan = false;
    _redraw();
    if (_deps.index && _deps.index->isReady()) {
        _finishSearch(query, generation, _deps.index->query(query), false);
        return;
    }
    auto* watcher = new QFutureWatcher<QStringList>(this);
    _liveSearch = watcher;
    QPointer<MiniWindow> self(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, query, generation] {
        watcher->deleteLater();
        if (!self || watcher->isCanceled() || generation != self->_generation)
            return;
        QStringList files;
        try {
            files = watcher->result();
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("launcher: live search failed: %1").arg(e.what()));
        }
        self->_finishSearch(query, generation, files, true);
    });
    watcher->setFuture(_deps.fallback->searchWithFileSystemFallback(query));
}

void MiniWindow::_finishSearch(const QString& query, quint64 generation, const QStringList& files,
                               bool live) {
    if (generation != _generation)
        return;
    QPointer<MiniWindow> self(this);
    safeRpc(QStringLiteral("app.search"), {{"query", query}, {"limit", kAppLimit}}, QString(),
            std::nullopt, [self, generation, files, live](const std::optional<QVariantMap>& resp) {
                if (!self || generation != self->_generation)
                    return;
                QVariantList apps;
                if (resp && isTrue(resp->value(QStringLiteral("ok"))))
                    apps = resp->value(QStringLiteral("apps")).toList();
                self->_fileResults = files;
                self->_appResults = apps;
                self->_fileSelection = files.isEmpty() ? -1 : 0;
                self->_appSelection = apps.isEmpty() ? -1 : 0;
                self->_searching = false;
                self->_liveScan = live;
                self->_resultsGeneration = generation;
                self->_redraw();
                if (self->_pendingEnter == generation) {
                    self->_pendingEnter = 0;
                    self->_openSelectedOrSubmit();
                }
            });
}

void MiniWindow::_runAiIntent(const QString& text, quint64 generation) {
    if (text.size() < kAiMinChars)
        return;
    QStringList names;
    for (const mini::ToolRecord& r : _catalogue)
        names.append(mini::toolName(r));
    static const QRegularExpression skip(
        QStringLiteral("^(?:生成|创建|做一个|写个|看|打开|启动|关闭|截图)"));
    bool skipAi = skip.match(text).hasMatch();
    for (const QString& name : names)
        if (name.contains(text) || text.contains(name))
            skipAi = true;
    if (skipAi) {
        _aiSuggestion.clear();
        _aiThinking = false;
        _redraw();
        return;
    }
    _aiThinking = true;
    _aiSuggestion.clear();
    _redraw();
    const QVariantList messages{
        QVariantMap{
            {"role", "system"},
            {"content", kSystemPromptHead + names.join(QStringLiteral("、")) + kSystemPromptTail}},
        QVariantMap{{"role", "user"}, {"content", text}}};
    QPointer<MiniWindow> self(this);
    safeRpc(QStringLiteral("ai.chat"),
            {{"messages", messages}, {"tool", QStringLiteral("意图路由")}}, QString(), std::nullopt,
            [self, generation](const std::optional<QVariantMap>& resp) {
                if (!self || generation != self->_generation)
                    return;
                QString reply;
                if (resp && isTrue(resp->value(QStringLiteral("ok"))))
                    reply = resp->value(QStringLiteral("result"))
                                .toMap()
                                .value(QStringLiteral("text"))
                                .toString()
                                .trimmed();
                self->_aiSuggestion =
                    reply.isEmpty() || reply == QStringLiteral("未匹配到意图") ? QString() : reply;
                self->_aiThinking = false;
                self->_redraw();
            });
}

void MiniWindow::searchFocusChanged() {
    _redraw();
    _syncWindowHeight();
}

// ---- result list ---------------------------------------------------------------------------

void MiniWindow::_rebuildRows() {
    QVariantList rows;
    const QString text = _text.trimmed();
    if (text.isEmpty()) {
        _rows = rows;
        return;
    }
    auto row = [&rows](const QString& type, QVariantMap fields) {
        fields.insert(QStringLiteral("type"), type);
        fields.insert(QStringLiteral("row"), rows.size());
        rows.append(fields);
    };
    if (_searching)
        row("spinner", {{"text", QStringLiteral("正在搜索本地文件…")}});
    if (!_appResults.isEmpty()) {
        row("header", {{"text", QStringLiteral("应用程序")}});
        for (int i = 0; i < _appResults.size(); ++i) {
            const QVariantMap app = _appResults.at(i).toMap();
            row("app", {{"name", app.value("name").toString()},
                        {"path", app.value("path").toString()},
                        {"index", i},
                        {"selected", i == _appSelection}});
        }
    }
    if (!_fileResults.isEmpty()) {
        row("header", {{"text", _liveScan ? QStringLiteral("本地文件 · 实时扫描")
                                          : QStringLiteral("本地文件")}});
        for (int i = 0; i < _fileResults.size(); ++i) {
            const mini::FileCard c = mini::fileCard(_fileResults.at(i), _text);
            row("file", {{"path", c.path},
                         {"name", c.name},
                         {"folder", c.folder},
                         {"ext", c.ext},
                         {"isFolder", c.isFolder},
                         {"icon", c.icon},
                         {"color", c.color},
                         {"before", c.before},
                         {"match", c.match},
                         {"after", c.after},
                         {"index", i},
                         {"selected", i == _fileSelection}});
        }
    }
    const QList<mini::ActionRecord> records = mini::buildActionRecords(text, _catalogue);
    if (!records.isEmpty()) {
        row("header", {{"text", QStringLiteral("工具 / 操作")}});
        QString lastGroup;
        for (const mini::ActionRecord& r : records) {
            if (r.group != lastGroup)
                row("group", {{"text", r.group}});
            lastGroup = r.group;
            row("action", {{"title", r.name},
                           {"subtitle", r.desc},
                           {"key", r.key},
                           {"color", r.color},
                           {"tint", mini::toolTint(r.color)}});
        }
    }
    if (rows.isEmpty()) {
        if (_aiThinking) {
            row("spinner", {{"text", QStringLiteral("正在理解意图...")}});
        } else if (!_aiSuggestion.isEmpty()) {
            const mini::SuggestionCard card = mini::suggestionCard(_aiSuggestion, _catalogue);
            row("header", {{"text", QStringLiteral("AI理解")}});
            row("ai", {{"title", card.title}, {"subtitle", card.subtitle}, {"key", card.key}});
        } else {
            row("empty", {{"text", QStringLiteral("没有找到匹配项")}});
        }
    }
    _rows = rows;
}

void MiniWindow::hoverRow(int index) {
    if (index < 0 || index >= _rows.size())
        return;
    const QVariantMap r = _rows.at(index).toMap();
    const QString type = r.value("type").toString();
    const int i = r.value("index").toInt();
    if (type == QLatin1String("file") && _fileSelection != i)
        _fileSelection = i;
    else if (type == QLatin1String("app") && _appSelection != i)
        _appSelection = i;
    else
        return;
    _redraw();
}

void MiniWindow::activateRow(int index) {
    if (index < 0 || index >= _rows.size())
        return;
    const QVariantMap r = _rows.at(index).toMap();
    const QString type = r.value("type").toString();
    const QString key = r.value("key").toString();
    if (type == QLatin1String("app"))
        _launchApp(r.value("path").toString());
    else if (type == QLatin1String("file"))
        _openFile(r.value("path").toString());
    else if (type == QLatin1String("action") && key.startsWith(QLatin1String("entry:")))
        _dispatchEntry(key.mid(6));
    else if ((type == QLatin1String("action") || type == QLatin1String("ai")) && !key.isEmpty())
        _openTool(key);
}

// ---- dispatch ------------------------------------------------------------------------------

void MiniWindow::_dispatchEntry(const QString& act) {
    if (act == QLatin1String("alltools"))
        toggleAppPanel();
    else if (act == QLatin1String("gen"))
        _openTool(QStringLiteral("entryGenTool"));
    else if (act == QLatin1String("genpipe"))
        _openTool(QStringLiteral("entryGenPipe"));
    else if (act == QLatin1String("workflow"))
        _manager->goTool(QStringLiteral("entryWorkflow"));
    else if (act == QLatin1String("chat"))
        _openChat();
    else
        _openFunc(act.mid(act.lastIndexOf(QLatin1Char(':')) + 1));
}

void MiniWindow::_openFunc(const QString& name) {
    _settingsSection = QStringLiteral("general");
    QString key = name;
    if (name == QLatin1String("automation"))
        key = QStringLiteral("entryAutomation");
    else if (name == QLatin1String("pipeline"))
        key = QStringLiteral("entryPipeline");
    else if (name == QLatin1String("skills"))
        key = QStringLiteral("entrySkills");
    _manager->goFunc(key);
}

void MiniWindow::_openTool(const QString& key) {
    _appPanelOpen = false;
    _toolMenuOpen = false;
    if (key == QLatin1String("__browser__"))
        _browserAddress = _text.trimmed();
    _manager->goTool(key);
    _recentTools.removeAll(key);
    _recentTools.prepend(key);
    while (_recentTools.size() > kRecentMax)
        _recentTools.removeLast();
    _redraw();
    if (!mini::hasBuiltInScreen(key) && !mini::inCatalogue(key, _catalogue))
        _loadDynamicTools();
}

void MiniWindow::_openChat() {
    emit chatRequested();
}

void MiniWindow::_submit(const QString& text) {
    if (text.isEmpty() && _attachments.isEmpty())
        return;
    const QStringList attachments = _attachments;
    _attachments.clear();
    // A sent text leaves the field empty, and an empty field means home: the search view
    // with nothing in it would keep the sheet open on an empty body.
    if (view() == WView::home || view() == WView::search) {
        _onInput(QString());
    } else {
        _text.clear();
        ++_generation;
        _redraw();
        _syncWindowHeight();
    }
    _deps.submit(text, attachments);
}

void MiniWindow::_close() {
    if (_deps.close)
        _deps.close();
}

void MiniWindow::_openFile(const QString& path) {
    _deps.shell->openPath(path.toStdString(), [path](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("open file failed: %1: %2")
                         .arg(path, QString::fromStdString(r.error)));
    });
    _close();
}

void MiniWindow::_locateFile(const QString& path) {
    _deps.shell->revealPath(path.toStdString(), [path](const platform::ShellResult& r) {
        if (!r.ok || !r.error.empty())
            KSLog::w(
                QStringLiteral("reveal file: %1: %2").arg(path, QString::fromStdString(r.error)));
    });
    _close();
}

void MiniWindow::_launchApp(const QString& path) {
    _deps.shell->launchApp(path.toStdString(), [](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("launch app failed: ") + QString::fromStdString(r.error));
    });
}

void MiniWindow::safeRpc(const QString& method, const QVariantMap& params,
                         const QString& errorTitle,
                         std::optional<std::chrono::milliseconds> timeout, RpcReply done,
                         RpcFail failed) {
    if (!_deps.backend) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    _deps.backend->safeRpc(method, params, errorTitle, timeout, this, std::move(done),
                           std::move(failed));
}

void MiniWindow::_logToFile(const QString& text) {
    UiDebugLog::append(text);
}

// ---- panels, tabs, keys, drop, voice -------------------------------------------------------

void MiniWindow::toggleAppPanel() {
    _appPanelOpen = !_appPanelOpen;
    if (_appPanelOpen)
        _panelView = QStringLiteral("all");
    _redraw();
    _syncWindowHeight();
}

void MiniWindow::closeAppPanel() {
    if (!_appPanelOpen)
        return;
    _appPanelOpen = false;
    _redraw();
    _syncWindowHeight();
}

void MiniWindow::toggleToolMenu() {
    _toolMenuOpen = !_toolMenuOpen;
    _redraw();
    _syncWindowHeight();
}

void MiniWindow::activateTab(const QString& id) {
    _manager->activateTab(id);
}
void MiniWindow::closeTab(const QString& id) {
    _manager->closeTab(id);
}

void MiniWindow::_openSelectedOrSubmit() {
    if (view() == WView::search && _fileSelection >= 0 && _fileSelection < _fileResults.size())
        _openFile(_fileResults.at(_fileSelection));
    else
        _submit(_text.trimmed());
}

void MiniWindow::_onEnter() {
    // Results shown for an older text are never acted on: search the current text now and
    // act when its results are in.
    if (view() == WView::search && !_text.trimmed().isEmpty() &&
        _resultsGeneration != _generation) {
        _pendingEnter = _generation;
        if (_searchStarted != _generation)
            _runSearch(_text, _generation);
        return;
    }
    _openSelectedOrSubmit();
}

bool MiniWindow::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (view() != WView::search || _fileResults.isEmpty())
            return false;
        const int count = int(_fileResults.size());
        const int step = key == Qt::Key_Down ? 1 : count - 1;
        _fileSelection = ((_fileSelection < 0 ? 0 : _fileSelection) + step) % count;
        _redraw();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _onEnter();
        return true;
    case Qt::Key_Escape:
        if (_appPanelOpen)
            closeAppPanel();
        else if (_manager->hasTag())
            _manager->closeActiveTab();
        else if (view() == WView::home)
            _close();
        else
            _onInput(QString());
        return true;
    case Qt::Key_Delete:
        if (view() != WView::tool && view() != WView::func)
            return false;
        if (_manager->hasTag())
            _manager->closeActiveTab();
        else
            _manager->goHome();
        return true;
    default:
        return false;
    }
}

void MiniWindow::clickEmptySpace() {
    if (_appPanelOpen)
        closeAppPanel();
    else if (view() != WView::tool && view() != WView::func)
        _close();
}

void MiniWindow::dropFiles(const QVariantList& urls) {
    for (const QVariant& url : urls) {
        const QString path = toLocalPath(url);
        if (!path.isEmpty())
            _attachments.append(path);
    }
    _dragHover = false;
    if (_attachments.isEmpty()) {
        _redraw();
        return;
    }
    const QString tool = mini::toolForDroppedFile(_attachments.first());
    if (!tool.isEmpty())
        _openTool(tool);
    else
        _redraw();
}

void MiniWindow::clearAttachments() {
    _attachments.clear();
    _redraw();
}

void MiniWindow::_voiceStatus(const QString& text, bool success) {
    _deps.window->sendCapsuleCommand(
        {{"cmd", "render"}, {"type", "status"}, {"text", text}, {"success", success}});
}

void MiniWindow::_startVoiceRecognize() {
    _logToFile(QStringLiteral("[voice] AI BUTTON PRESSED"));
    _logToFile(QStringLiteral("[voice] _startVoiceRecognize called, _voiceListening=") +
               (_voiceListening ? QStringLiteral("true") : QStringLiteral("false")));
    if (_voiceListening)
        return;
    _voiceListening = true;
    _redraw();
    _deps.window->sendCapsuleCommand(
        {{"cmd", "render"}, {"type", "voice"}, {"text", QStringLiteral("正在聆听...")}});
    QPointer<MiniWindow> self(this);
    safeRpc(
        QStringLiteral("voice.recognize"), {}, QStringLiteral("语音识别"), kVoiceTimeout,
        [self](const std::optional<QVariantMap>& resp) {
            if (!self)
                return;
            const QVariantMap result =
                resp ? resp->value(QStringLiteral("result")).toMap() : QVariantMap();
            _logToFile(QStringLiteral("[voice] result=") + asLogText(result));
            const QString text = result.value(QStringLiteral("text")).toString();
            const bool ok = isTrue(result.value(QStringLiteral("ok")));
            auto end = [self] {
                if (self) {
                    self->_voiceListening = false;
                    self->_redraw();
                }
            };
            if (ok && !text.isEmpty()) {
                self->_deps.window->sendCapsuleCommand(
                    {{"cmd", "render"}, {"type", "progress"}, {"text", text}, {"progress", 0.5}});
                self->_deps.backend->callRpc(
                    QStringLiteral("intent.route"), {{"text", text}}, std::nullopt, self,
                    [self, text, end](const std::optional<QVariantMap>& routed) {
                        if (!self)
                            return;
                        if (!routed) {
                            self->_deps.window->sendCapsuleCommand(
                                {{"cmd", "render"}, {"type", "result"}, {"text", text}});
                        } else {
                            const QString hint = routed->value(QStringLiteral("result"))
                                                     .toMap()
                                                     .value(QStringLiteral("atom_hint"))
                                                     .toString();
                            self->_deps.window->sendCapsuleCommand(
                                {{"cmd", "render"},
                                 {"type", "status"},
                                 {"text", hint.isEmpty() ? text : hint},
                                 {"success", true},
                                 {"duration", 5}});
                        }
                        end();
                    });
                return;
            }
            if (ok) {
                self->_voiceStatus(QStringLiteral("未识别到语音内容"), false);
                CapsuleAPI::error(QStringLiteral("未识别到语音内容"));
            } else {
                QString error = result.value(QStringLiteral("error")).toString();
                if (error.isEmpty())
                    error = QStringLiteral("识别失败");
                self->_voiceStatus(error, false);
                CapsuleAPI::error(error);
            }
            end();
        },
        [self](const QString& reason) {
            // The toast already carries the backend's reason; the status line says it too
            // rather than a general word over it.
            if (!self)
                return;
            self->_voiceStatus(reason, false);
            self->_voiceListening = false;
            self->_redraw();
        });
}

// ---- geometry ------------------------------------------------------------------------------

void MiniWindow::_syncWindowHeight() {
    const bool compact = isCompact();
    auto flag = [](bool b) {
        return b ? QStringLiteral("true") : QStringLiteral("false");
    };
    _logToFile(QStringLiteral("[dbg] syncWindowHeight compact=") + flag(compact) +
               QStringLiteral(" animTarget=") + flag(_compact) + QStringLiteral(" text=") + _text +
               QStringLiteral(" isTool=") + flag(view() == WView::tool) +
               QStringLiteral(" isFunc=") + flag(view() == WView::func) +
               QStringLiteral(" hasTag=") + flag(_manager->hasTag()));
    if (compact == _compact)
        return;
    _compact = compact;
    _heightAnim.stop();
    _heightAnim.setDirection(compact ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    _heightAnim.setCurrentTime(compact ? kHeightAnimMs : 0);
    _heightAnim.start();
    const quint64 timer = ++_heightTimer;
    QPointer<MiniWindow> self(this);
    _deps.timers->singleShot(kHeightResetMs, this, [self, timer] {
        if (!self || timer != self->_heightTimer)
            return;
        self->_applyMiniBounds(self->_compact);
        _logToFile(QStringLiteral("[dbg] syncWindowHeight re-set done compact=") +
                   (self->_compact ? QStringLiteral("true") : QStringLiteral("false")));
    });
}

void MiniWindow::_applyMiniBounds(bool compact) {
    _applyMiniBoundsHeight(compact ? kCompactHeight : kExpandedHeight);
}

void MiniWindow::_applyMiniBoundsHeight(double h) {
    auto num = [this](const char* key, double fallback) {
        const QVariant v = _area.value(QLatin1String(key));
        return v.isValid() ? v.toDouble() : fallback;
    };
    const double ax = num("x", 0), ay = num("y", 0), aw = num("width", kWidth),
                 ah = num("height", kExpandedHeight);
    const double x = ax + (aw - kWidth) / 2;
    const double y = ay + (ah - kCompactHeight) / 4;
    if (_windowHeight != h) {
        _windowHeight = h;
        emit windowHeightChanged();
    }
    if (!_deps.window)
        return;
    _logToFile(QStringLiteral("[dbg] heightAnim set pos=(%1,%2) size=%3x%4")
                   .arg(qRound(x))
                   .arg(qRound(y))
                   .arg(kWidth)
                   .arg(qRound(h)));
    MiniWindowOps* ops = _deps.window;
    QPointer<MiniWindow> self(this);
    ops->setWindowBounds(x, y, kWidth, h, [self, h](const QString& error) {
        _logToFile(QStringLiteral("[dbg] heightAnim set EXCEPTION: ") + error);
        if (self && self->_deps.window)
            self->_deps.window->setWindowSize(kWidth, h);
    });
}

} // namespace ks
