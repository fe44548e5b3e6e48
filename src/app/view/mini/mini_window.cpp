/*
 * Backs the launcher's QML view: it holds the launcher state and turns keys, clicks and typed text
 * into tool, panel, search and submit actions. It owns a MiniWindowManager for views and tabs, a
 * LauncherSession for text and search, a LauncherGeometry for the window size, and a result list
 * that is refreshed from the session's inputs and the tool catalogue. Every state change ends in
 * _publish, which snapshots the properties listed in KS_MINI_PUBLISHED and emits change signals
 * only for those that differ from the last snapshot. Services must be attached, either through the
 * constructor or through componentComplete, before start; firstFrame follows once the view is
 * drawn. Until services are attached, the getters return empty defaults and actions that need the
 * backend do nothing.
 */
#include "mini_window.h"

#include "app/capsule/main/capsule_api.h"
#include "app/capsule/main/capsule_cards.h"
#include "app/capsule/main/capsule_controller.h"
#include "app/core/backend/backend_client.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/local_file_index.h"
#include "app/core/log/ks_log.h"
#include "app/core/log/ui_debug_log.h"
#include "app/core/match/frecency.h"
#include "app/core/settings/settings.h"
#include "app/l10n/strings.h"
#include "app/view/tools/atom_tool_keys.h"
#include "app/viewmodel/chat_vm.h"
#include "launcher_geometry.h"
#include "launcher_session.h"
#include "mini_records.h"
#include "mini_tool_views.h"
#include "mini_window_ops.h"
#include "mini_window_services.h"
#include "platform/shell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace ks {

// The properties announced through _publish: type, name, getter, change signal. Size class,
// window height and the result list announce themselves.
#define KS_MINI_PUBLISHED(X)                                                                       \
    X(QString, text, text, textChanged)                                                            \
    X(QString, view, viewName, viewChanged)                                                        \
    X(bool, showResults, showResults, showResultsChanged)                                          \
    X(bool, searching, searching, searchingChanged)                                                \
    X(bool, appPanelOpen, appPanelOpen, appPanelOpenChanged)                                       \
    X(bool, toolMenuOpen, toolMenuOpen, toolMenuOpenChanged)                                       \
    X(bool, ready, ready, readyChanged)                                                            \
    X(bool, dragHover, dragHover, dragHoverChanged)                                                \
    X(bool, voiceListening, voiceListening, voiceListeningChanged)                                 \
    X(bool, expanded, expanded, expandedChanged)                                                   \
    X(QStringList, attachments, attachments, attachmentsChanged)                                   \
    X(QString, attachmentName, attachmentName, attachmentNameChanged)                              \
    X(QVariantList, tabs, tabs, tabsChanged)                                                       \
    X(QString, activeKey, activeKey, activeKeyChanged)                                             \
    X(QString, activeTitle, activeTitle, activeTitleChanged)                                       \
    X(QStringList, recentTools, recentTools, recentToolsChanged)                                   \
    X(QString, browserAddress, browserAddress, browserAddressChanged)                              \
    X(QString, toolView, toolView, toolViewChanged)                                                \
    X(bool, toolMissing, toolMissing, toolMissingChanged)                                          \
    X(QVariantList, menuTools, menuTools, menuToolsChanged)                                        \
    X(QString, panelView, panelView, panelViewChanged)                                             \
    X(QString, panelTitle, panelTitle, panelTitleChanged)                                          \
    X(QString, panelCountText, panelCountText, panelCountTextChanged)                              \
    X(QVariantList, panelTools, panelTools, panelToolsChanged)                                     \
    X(QVariantList, categoryChips, categoryChips, categoryChipsChanged)                            \
    X(QVariantList, categoryTools, categoryTools, categoryToolsChanged)

// Holds the last value announced for each listed property. A field of this struct is compared with
// == against a fresh read to decide whether its signal fires.
struct MiniWindow::Published {
#define KS_FIELD(type, name, getter, signal) type name{};
    KS_MINI_PUBLISHED(KS_FIELD)
#undef KS_FIELD
};

MiniWindow::MiniWindow(QObject* parent)
    : QObject(parent), _published(std::make_unique<Published>()) {
    // The manager's callbacks can outlive this object, so they check a QPointer rather than
    // capturing this.
    QPointer<MiniWindow> self(this);
    _manager = std::make_unique<MiniWindowManager>(
        [self] {
            if (self)
                emit self->focusSearchRequested();
        },
        [self](const MiniWindowManager::Mutation& mutation) {
            // A mutation always runs, even after this object is gone; only the redraw and the
            // height sync that follow it need the object alive.
            mutation();
            if (self) {
                self->_redraw();
                self->_syncWindowHeight();
            }
        },
        [self](int ms) {
            // The blur guard is set only once services are attached.
            if (self && self->_deps)
                self->_deps->window.setBlurGuard(ms);
        });
    connect(&_catalogue, &ToolCatalogue::loaded, this, [this] {
        // A remembered all-tools category that the newly loaded catalogue no longer has would show
        // an empty tool list, so the page falls back to "catAll".
        if (!_catalogue.categories().contains(_allToolsCategory))
            _allToolsCategory = QStringLiteral("catAll");
        _redraw();
        emit dynamicToolsLoaded();
    });
// The first snapshot is taken before any services exist, so it records the default values. The
// first _publish then signals only what really changed from those defaults.
#define KS_READ(type, name, getter, signal) _published->name = getter();
    KS_MINI_PUBLISHED(KS_READ)
#undef KS_READ
}

// Delegates so that the published snapshot and the manager exist before the services are attached.
MiniWindow::MiniWindow(MiniWindowServices& services, QObject* parent) : MiniWindow(parent) {
    _attach(services);
}

MiniWindow::~MiniWindow() {
    // The launcher folded while it listened: nobody is left to take the text, so the
    // recording stops and the capsule no longer says it listens (or offers to stop).
    if (_voiceRecording) {
        CapsuleAPI::setButton(CapsuleCards::voiceStopId(), {});
        _deps->backend.callRpc(QStringLiteral("voice.stop"), {}, kVoiceStopTimeout, &_deps->backend,
                               [](const std::optional<QVariantMap>&) {});
    }
    if (_voiceListening) {
        _deps->window.sendCapsuleCommand({{"cmd", "render"}, {"type", "voice"}, {"text", ""}});
        _deps->window.sendCapsuleCommand({{"cmd", "hide"}});
    }
    // The capsule's launcher-shown callback is cleared only when start registered one, which needs
    // both _started and startServices.
    if (_started && _deps && _deps->startServices)
        if (CapsuleController* controller = CapsuleController::current())
            controller->setLauncherShown(nullptr);
}

// When no services were passed to the constructor, they are looked up in the QML context. If none
// are found, the launcher is left unattached and start is never called.
void MiniWindow::componentComplete() {
    if (!_services) {
        MiniWindowServices* services = MiniWindowServices::find(this);
        if (!services) {
            KSLog::w(QStringLiteral("launcher: no \"%1\" in the QML context; the launcher "
                                    "stays empty")
                         .arg(QLatin1String(MiniWindowServices::kContextName)));
            return;
        }
        _attach(*services);
    }
    start();
}

void MiniWindow::_attach(MiniWindowServices& services) {
    _services = &services;
    _deps = &services.deps();
    // The session receives a function rather than a list, so each time it asks it sees the
    // catalogue's current tool names, including ones loaded later.
    _session = std::make_unique<LauncherSession>(
        *_deps, [this] { return _catalogue.toolNames(); }, this);
    connect(_session.get(), &LauncherSession::updated, this, [this](bool freshResults) {
        _refreshResults();
        // Only a fresh result set moves the selection back to the first row; other updates keep
        // the row the user is on.
        if (freshResults)
            _results.selectFirst();
        _publish();
    });
    connect(_session.get(), &LauncherSession::enterReady, this, &MiniWindow::_openSelectedOrSubmit);
    if (_deps->chat)
        connect(_deps->chat, &ChatVm::intentMatchChanged, this, &MiniWindow::_onIntentMatch);
    // The geometry reads the launcher state through this callback each time it needs it, so it
    // never holds a stale copy.
    _geometry = std::make_unique<LauncherGeometry>(
        *_deps,
        [this] {
            return LauncherGeometry::State{isCompact(), text(), view() == WView::tool,
                                           view() == WView::func, _manager->hasTag()};
        },
        this);
    connect(_geometry.get(), &LauncherGeometry::compactChanged, this, &MiniWindow::compactChanged);
    connect(_geometry.get(), &LauncherGeometry::windowHeightChanged, this,
            &MiniWindow::windowHeightChanged);
    // Pages are made before the first result refresh.
    _makePages();
    _refreshResults();
}

// Runs at most once per object. _started is set even when startServices is false, and in that case
// no capsule hook, index build or tool load happens.
void MiniWindow::start() {
    if (_started || !_deps)
        return;
    _started = true;
    if (!_deps->startServices)
        return;
    QPointer<MiniWindow> self(this);
    // Each time launcher mode is entered the screen is drawn afresh and the field takes focus:
    // a launcher that cannot be typed into right after the hotkey is broken. A launcher built
    // while folded is shown this way: it also takes the request that brought it up, and asks
    // for the backend's tools again once it is on screen, as they may have changed since.
    if (CapsuleController* controller = CapsuleController::current()) {
        controller->setLauncherShown([self] {
            if (!self)
                return;
            self->_redraw();
            emit self->focusSearchRequested();
            if (CapsuleController* c = CapsuleController::current())
                self->_takePendingRequest(*c);
            QTimer::singleShot(kToolsAgainAfterShownMs, self, [self] {
                if (self)
                    self->_loadDynamicTools();
            });
        });
        _takeLauncherRequests(*controller);
        // When the capsule is in capsule mode at start, the window is parked as the bar.
        if (controller->mode() == CapsuleMode::Capsule && _geometry)
            _geometry->parkAsBar();
    }
    // Starting the fallback search is opt-in: the setting defaults to false.
    if (KSSettings::getBool(QStringLiteral("everything_auto_start"), false))
        (void)_deps->fallback.ensureRunningAsync();
    _deps->index.build();
    _loadDynamicTools();
}

// Runs only for the first frame; later calls return at once.
void MiniWindow::firstFrame() {
    if (_ready)
        return;
    _ready = true;
    if (_geometry)
        _geometry->firstFrame();
    _redraw();
    emit focusSearchRequested();
}

// ---- state ---------------------------------------------------------------------------------

QString MiniWindow::text() const {
    // Before services are attached there is no session, so this and the getters below return empty
    // values and false.
    return _session ? _session->text() : QString();
}
bool MiniWindow::searching() const {
    return _session && _session->searching();
}
bool MiniWindow::liveScan() const {
    return _session && _session->liveScan();
}
bool MiniWindow::aiThinking() const {
    return _session && _session->aiThinking();
}
QString MiniWindow::aiSuggestion() const {
    return _session ? _session->aiSuggestion() : QString();
}
QStringList MiniWindow::fileResults() const {
    return _session ? _session->fileResults() : QStringList();
}
QVariantList MiniWindow::appResults() const {
    return _session ? _session->appResults() : QVariantList();
}
bool MiniWindow::compact() const {
    // With no geometry the launcher counts as compact, and windowHeight below reports
    // kCompactHeight.
    return !_geometry || _geometry->compact();
}
double MiniWindow::windowHeight() const {
    return _geometry ? _geometry->windowHeight() : double(kCompactHeight);
}

// Results show only for non-blank text while the app panel is closed and only on the home or
// search view. Text of only spaces counts as blank.
bool MiniWindow::showResults() const {
    return !text().trimmed().isEmpty() && !_appPanelOpen &&
           (view() == WView::home || view() == WView::search);
}

bool MiniWindow::isCompact() const {
    // The tool menu hangs under the search bar: the 64 px bar would cut it off entirely.
    return text().trimmed().isEmpty() && !_appPanelOpen && !_toolMenuOpen &&
           view() != WView::tool && view() != WView::func && !_manager->hasTag();
}

// This is exactly the negation of isCompact: each of its terms is the opposite of one term there.
bool MiniWindow::expanded() const {
    return !text().trimmed().isEmpty() || _appPanelOpen || _toolMenuOpen || view() == WView::tool ||
           view() == WView::func || _manager->hasTag();
}

QVariantList MiniWindow::tabs() const {
    QVariantList list = _manager->tabList();
    for (QVariant& item : list) {
        QVariantMap tab = item.toMap();
        const QString key = tab.value(QStringLiteral("key")).toString();
        // The "settings" tab is labelled from the string table because it is not a catalogue tool;
        // every other key uses the catalogue's display name.
        tab.insert(QStringLiteral("label"), key == QLatin1String("settings")
                                                ? S::chinese().launcherSettings()
                                                : _catalogue.displayName(key));
        item = tab;
    }
    return list;
}

QString MiniWindow::activeTitle() const {
    const QString key = _manager->tag();
    if (key == QLatin1String("settings"))
        return S::chinese().launcherSettings();
    // The catalogue's name (the text table's, or the backend's own) where it has one; an
    // unknown key stands for itself.
    return _catalogue.displayName(key);
}

// Outside the tool view this is empty, so the toolView property changes whenever the tool view is
// entered or left.
QString MiniWindow::toolView() const {
    if (view() != WView::tool)
        return {};
    return _catalogue.toolView(activeKey());
}

void MiniWindow::_refreshResults() {
    // Without a session the result list is left as it is.
    if (_session)
        _results.update(_session->inputs(), _catalogue.records());
}

void MiniWindow::_publish() {
    // The tool screen is synced first, so the snapshot below reads the screen that will actually
    // be shown.
    _syncToolScreen();
    Published now;
#define KS_READ(type, name, getter, signal) now.name = getter();
    KS_MINI_PUBLISHED(KS_READ)
#undef KS_READ
    const Published before = std::exchange(*_published, now);
    // Stored before any signal goes out: a handler that changes the state again announces
    // its own change against what is now shown.
#define KS_EMIT(type, name, getter, signal)                                                        \
    if (!(before.name == now.name))                                                                \
        emit signal();
    // For example, if a textChanged handler edits the text again, its own _publish compares
    // against the new text stored above and announces only its own change.
    KS_MINI_PUBLISHED(KS_EMIT)
#undef KS_EMIT
}

void MiniWindow::_redraw() {
    _refreshResults();
    _publish();
}

// ---- input ---------------------------------------------------------------------------------

void MiniWindow::_onInput(const QString& text) {
    if (!_session)
        return;
    // Whether the menu was open is saved before it is cleared, because the height sync below is
    // needed only when closing the menu changes the size.
    const bool closeMenu = _toolMenuOpen;
    _toolMenuOpen = false;
    // Clearing the field keeps an open app panel; only typed text closes it.
    if (!text.isEmpty())
        _appPanelOpen = false;
    _session->setText(text);
    // The size follows the new text, never the one before it.
    if (closeMenu)
        _syncWindowHeight();
    if (!text.isEmpty()) {
        _manager->goSearch();
        return;
    }
    // An empty field drops the row selection and returns home, so a later search does not start on
    // an old row.
    _results.clearSelection();
    _manager->goHome();
}

void MiniWindow::searchFocusChanged() {
    _redraw();
    _syncWindowHeight();
}

// ---- result rows ---------------------------------------------------------------------------

void MiniWindow::hoverRow(int row) {
    // Only the two rows whose highlight moves change: the list keeps its row items.
    _results.hoverRow(row);
}

void MiniWindow::activateRow(int row) {
    const QVariantMap r = _results.rowAt(row);
    const QString type = r.value("type").toString();
    const QString key = r.value("key").toString();
    // The next search that starts the same way ranks this choice higher.
    const QString chosen = type == QLatin1String("app")    ? r.value("id").toString()
                           : type == QLatin1String("file") ? r.value("path").toString()
                                                           : key;
    // The choice is recorded only when there is a frecency store, a non-empty choice and non-blank
    // text. A failed record is logged, and the row is still opened.
    if (_deps && _deps->frecency && !chosen.isEmpty() && !text().trimmed().isEmpty() &&
        !_deps->frecency->record(text().trimmed(), chosen))
        KSLog::w(QStringLiteral("launch history: ") + _deps->frecency->error());
    if (type == QLatin1String("app"))
        _launchApp(r.value("path").toString());
    else if (type == QLatin1String("file"))
        _openFile(r.value("path").toString());
    else if (type == QLatin1String("config")) {
        _openFunc(QStringLiteral("settings"));
        if (_settingsPage)
            _settingsPage->selectSection(QStringLiteral("model"));
        // Selecting a section does not publish on its own, so this _publish shows the settings
        // page on its model section.
        _publish();
    } else if (type == QLatin1String("clip")) {
        _copyClip(r.value("text").toString());
    } else if (type == QLatin1String("action") && key == QLatin1String("__browser__"))
        _openUrl(r.value("title").toString());
    else if (type == QLatin1String("action") && key.startsWith(QLatin1String("entry:")))
        _dispatchEntry(key.mid(6));
    else if ((type == QLatin1String("action") || type == QLatin1String("ai")) && !key.isEmpty())
        _openTool(key);
}

void MiniWindow::_copyClip(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    // The copy is confirmed through the capsule, and then the launcher closes.
    CapsuleAPI::success(S::chinese().cardCopied());
    _close();
}

void MiniWindow::activateSend() {
    _submit(text().trimmed());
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

// Resetting the settings page first means opening settings always starts from its default state.
void MiniWindow::_openFunc(const QString& name) {
    if (_settingsPage)
        _settingsPage->reset();
    // Only automation, pipeline and skills map to entry keys; any other name, such as "settings",
    // is used as its own key.
    QString key = name;
    if (name == QLatin1String("automation"))
        key = QStringLiteral("entryAutomation");
    else if (name == QLatin1String("pipeline"))
        key = QStringLiteral("entryPipeline");
    else if (name == QLatin1String("skills"))
        key = QStringLiteral("entrySkills");
    _manager->goFunc(key);
    if (_lists)
        _lists->load(key);
}

void MiniWindow::_openTool(const QString& requested) {
    _openToolWith(requested, {});
}

void MiniWindow::_openToolWith(const QString& requested, const QVariantMap& input) {
    // A backend atom that is one of the built-in tools opens as that tool.
    const QString builtIn = tools::catalogueKeyForAtom(requested);
    const QString key = builtIn.isEmpty() ? requested : builtIn;
    // An empty input clears any stored input and serial for the key. A non-empty input gets a new,
    // strictly larger serial, so opening the same tool twice with equal input still gives two
    // distinct serials.
    if (input.isEmpty()) {
        _toolInputs.remove(key);
        _toolInputSerials.remove(key);
    } else {
        _toolInputs.insert(key, input);
        _toolInputSerials.insert(key, ++_toolInputSerial);
    }
    _appPanelOpen = false;
    _toolMenuOpen = false;
    // The browser takes the current field text as its address, read before the view changes.
    if (key == QLatin1String("__browser__"))
        _browserAddress = text().trimmed();
    _manager->goTool(key);
    _catalogue.noteOpened(key);
    _publish();
    // A key that is neither built in nor in the catalogue triggers a new load of the backend's
    // tools, in case the backend has added it since.
    if (!mini::hasBuiltInScreen(key) && !_catalogue.contains(key))
        _loadDynamicTools();
}

void MiniWindow::_openChat() {
    emit chatRequested();
}

void MiniWindow::_submit(const QString& text) {
    // Nothing is sent when the text is empty and there are no attachments, but attachments alone
    // are sent with empty text.
    if (!_session || (text.isEmpty() && _attachments.isEmpty()))
        return;
    // The attachments are copied before they are cleared, so the signal and the submit hook both
    // receive them.
    const QStringList attachments = _attachments;
    _attachments.clear();
    // A sent text leaves the field empty, and an empty field means home: the search view
    // with nothing in it would keep the sheet open on an empty body.
    if (view() == WView::home || view() == WView::search) {
        _onInput(QString());
    } else {
        // In a tool or func view only the text is cleared, and the view stays where it is.
        _session->clearText();
        _syncWindowHeight();
    }
    emit submitRequested(text, attachments);
    // _session exists only after _attach, so _deps is set by the time this is reached.
    if (_deps->submit)
        _deps->submit(text, attachments);
}

void MiniWindow::_close() {
    emit closeRequested();
}

void MiniWindow::_openUrl(const QString& address) {
    if (!_deps)
        return;
    QString url = address.trimmed();
    if (!url.contains(QLatin1String("://")))
        url.prepend(QLatin1String("https://"));
    _deps->shell.openUrl(url.toStdString(), [url](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(QStringLiteral("open address failed: %1: %2")
                         .arg(url, QString::fromStdString(r.error)));
    });
    // The launcher closes without waiting for the shell's reply; a failure only shows in the log.
    _close();
}

void MiniWindow::safeRpc(const QString& method, const QVariantMap& params,
                         const QString& errorTitle,
                         std::optional<std::chrono::milliseconds> timeout, RpcReply done,
                         RpcFail failed) {
    if (!_deps) {
        // Without services the reply is still delivered, with no value, on the next event-loop
        // turn, so callers always receive it asynchronously.
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    _deps->backend.safeRpc(method, params, errorTitle, timeout, this, std::move(done),
                           std::move(failed));
}

void MiniWindow::_logToFile(const QString& text) {
    UiDebugLog::append(text);
}

// ---- panels, tabs, keys, drop, voice -------------------------------------------------------

void MiniWindow::activateTab(const QString& id) {
    _manager->activateTab(id);
}
void MiniWindow::closeTab(const QString& id) {
    _manager->closeTab(id);
}

void MiniWindow::_openSelectedOrSubmit() {
    // The current row (focus ring) is what Enter does; without one, a text that is a tool's
    // name opens that tool, and any other text goes to the assistant as the send row says.
    const int current = _results.current();
    if (view() == WView::search && _results.isActionable(current)) {
        activateRow(current);
        return;
    }
    // A text that names a tool opens it only from the search view; in other views Enter always
    // submits.
    const QString tool =
        view() == WView::search ? mini::toolNamedBy(text(), _catalogue.records()) : QString();
    if (!tool.isEmpty())
        _openTool(tool);
    else
        _submit(text().trimmed());
}

void MiniWindow::_onEnter() {
    // Opened by the AI chat hotkey: the first text goes to the assistant, whatever it matches.
    if (_askAssistant && !text().trimmed().isEmpty()) {
        // The flag is cleared after its first use, so later Enters act on the search results as
        // usual.
        _askAssistant = false;
        _submit(text().trimmed());
        return;
    }
    // Results shown for an older text are never acted on: search the current text now and
    // act when its results are in.
    if (_session && view() == WView::search && !text().trimmed().isEmpty() &&
        !_session->resultsCurrent()) {
        _session->searchForEnter();
        return;
    }
    _openSelectedOrSubmit();
}

// Returns whether the key was consumed. Up and Down are consumed only in the search view and only
// if the current row moved. Enter and Escape are always consumed.
bool MiniWindow::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (view() != WView::search)
            return false;
        return _results.moveCurrent(key == Qt::Key_Down);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _onEnter();
        return true;
    case Qt::Key_Escape:
        // One level back: menu, panel, tab, search, then the launcher itself.
        if (_toolMenuOpen)
            toggleToolMenu();
        else if (_appPanelOpen)
            closeAppPanel();
        else if (_manager->hasTag())
            _manager->closeActiveTab();
        else if (view() == WView::home)
            _close();
        else
            _onInput(QString());
        return true;
    case Qt::Key_Delete:
        // Delete acts only in a tool or func view. It closes the active tab if there is one, and
        // otherwise goes home.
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

// A click on empty space first closes an open app panel. Otherwise it closes the launcher, except
// in a tool or func view, where it does nothing.
void MiniWindow::clickEmptySpace() {
    if (_appPanelOpen)
        closeAppPanel();
    else if (view() != WView::tool && view() != WView::func)
        _close();
}

// ---- geometry ------------------------------------------------------------------------------

void MiniWindow::_syncWindowHeight() {
    // Does nothing until services have created the geometry.
    if (_geometry)
        _geometry->_syncWindowHeight();
}

} // namespace ks
