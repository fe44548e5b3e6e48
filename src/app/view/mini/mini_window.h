#pragma once

#include "app/core/mini_window_manager.h"
#include "app/view/tools/tool_screen_host.h"
#include "launcher_geometry.h"
#include "launcher_lists.h"
#include "launcher_results_model.h"
#include "launcher_session.h"
#include "launcher_settings.h"
#include "launcher_workflow.h"
#include "tool_catalogue.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ks {

class CapsuleController;
class MiniWindowServices;
struct MiniWindowDeps;

// The launcher screen as its view sees it. It is made of parts and holds little itself:
//  - LauncherSession: the input, its generations and the debounced searches;
//  - LauncherResultsModel: the result list the view draws, with the highlighted rows;
//  - ToolCatalogue: the one list of tools the panel, the menu and the all-tools page read;
//  - LauncherGeometry: the window's size class and height;
//  - MiniWindowManager: the view and the tab strip.
// Here are the rest of the screen's rules: dispatch of entries, panels, keys, file drop and
// voice. Every property has its own change signal, emitted only when its value changed.
//
// Dependencies come in one way, a MiniWindowServices: given to the constructor, or, for a
// launcher that QML creates, read from the QML context when the component is complete.
class MiniWindow : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString view READ viewName NOTIFY viewChanged)
    Q_PROPERTY(ks::LauncherResultsModel* results READ results CONSTANT)
    Q_PROPERTY(ks::ToolCatalogue* catalogue READ toolCatalogue CONSTANT)
    Q_PROPERTY(bool showResults READ showResults NOTIFY showResultsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool appPanelOpen READ appPanelOpen NOTIFY appPanelOpenChanged)
    Q_PROPERTY(bool toolMenuOpen READ toolMenuOpen NOTIFY toolMenuOpenChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool dragHover READ dragHover WRITE setDragHover NOTIFY dragHoverChanged)
    Q_PROPERTY(bool voiceListening READ voiceListening NOTIFY voiceListeningChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    Q_PROPERTY(QStringList attachments READ attachments NOTIFY attachmentsChanged)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY attachmentNameChanged)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString activeKey READ activeKey NOTIFY activeKeyChanged)
    Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY activeTitleChanged)
    Q_PROPERTY(QStringList recentTools READ recentTools NOTIFY recentToolsChanged)
    Q_PROPERTY(QString browserAddress READ browserAddress NOTIFY browserAddressChanged)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY windowHeightChanged)
    // The body of a tool tab: browser, allTools, workflow, builtIn, runner, toolPage, aiTool,
    // placeholder.
    Q_PROPERTY(QString toolView READ toolView NOTIFY toolViewChanged)
    // The screen of the active tool tab (generator, runner, AI page, browser, a tool's own).
    Q_PROPERTY(ks::ToolScreenHost* toolHost READ toolHost CONSTANT)
    // The active tab's key names nothing the loaded catalogue knows: "未找到该工具".
    Q_PROPERTY(bool toolMissing READ toolMissing NOTIFY toolMissingChanged)
    Q_PROPERTY(QVariantList menuTools READ menuTools NOTIFY menuToolsChanged)
    // App panel.
    Q_PROPERTY(QString panelView READ panelView NOTIFY panelViewChanged)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelTitleChanged)
    Q_PROPERTY(QString panelCountText READ panelCountText NOTIFY panelCountTextChanged)
    Q_PROPERTY(QVariantList panelTools READ panelTools NOTIFY panelToolsChanged)
    Q_PROPERTY(QVariantList panelViews READ panelViews CONSTANT)
    Q_PROPERTY(QVariantList panelActions READ panelActions CONSTANT)
    // Function pages: settings, the three lists, and the workflow editor (null until the
    // launcher has its services).
    Q_PROPERTY(ks::LauncherSettings* settingsPage READ settingsPage NOTIFY settingsPageChanged)
    Q_PROPERTY(ks::LauncherLists* lists READ lists NOTIFY listsChanged)
    Q_PROPERTY(ks::LauncherWorkflow* workflow READ workflow NOTIFY workflowChanged)
    // "窗口透明度" as 0.3..1 and "动画效果".
    Q_PROPERTY(double windowOpacity READ windowOpacity NOTIFY windowOpacityChanged)
    Q_PROPERTY(bool animations READ animations NOTIFY animationsChanged)
    // All-tools page.
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY categoryChipsChanged)
    Q_PROPERTY(QVariantList categoryTools READ categoryTools NOTIFY categoryToolsChanged)
public:
    using RpcReply = std::function<void(const std::optional<QVariantMap>&)>;
    using RpcFail = std::function<void(const QString& reason)>;

    static constexpr int kSearchDelayMs = LauncherSession::kSearchDelayMs;
    static constexpr int kAiDelayMs = LauncherSession::kAiDelayMs;
    static constexpr int kRecentMax = ToolCatalogue::kRecentMax;
    static constexpr int kWidth = LauncherGeometry::kWidth;
    static constexpr int kCompactHeight = LauncherGeometry::kCompactHeight;
    static constexpr int kExpandedHeight = LauncherGeometry::kExpandedHeight;
    static constexpr int kHeightResetMs = LauncherGeometry::kHeightResetMs;
    // A launcher built while folded asks for the backend's tools again this long after it is
    // shown: after its first frame, so the answers do not hold that frame up.
    static constexpr int kToolsAgainAfterShownMs = 150;
    static constexpr std::chrono::milliseconds kVoiceTimeout{15000};
    // How long the backend gets to acknowledge the capsule's stop of a recording.
    static constexpr std::chrono::milliseconds kVoiceStopTimeout{5000};

    // For QML: the services are read from the context when the component is complete.
    explicit MiniWindow(QObject* parent = nullptr);
    MiniWindow(MiniWindowServices& services, QObject* parent);
    ~MiniWindow() override;

    // Set-up: runs once, when the QML component is complete (or by hand without QML).
    void start();
    // The first frame has been drawn: ready flag, initial bounds and height.
    Q_INVOKABLE void firstFrame();

    LauncherResultsModel* results() { return &_results; }
    const LauncherResultsModel& results() const { return _results; }
    ToolCatalogue* toolCatalogue() { return &_catalogue; }
    MiniWindowManager* manager() const { return _manager.get(); }

    QString text() const;
    QString viewName() const { return _manager->viewName(); }
    WView view() const { return _manager->view(); }
    bool showResults() const;
    bool searching() const;
    bool liveScan() const;
    bool aiThinking() const;
    QString aiSuggestion() const;
    bool appPanelOpen() const { return _appPanelOpen; }
    bool toolMenuOpen() const { return _toolMenuOpen; }
    bool ready() const { return _ready; }
    bool dragHover() const { return _dragHover; }
    void setDragHover(bool hover);
    bool voiceListening() const { return _voiceListening; }
    bool expanded() const;
    bool compact() const;
    bool isCompact() const;
    QStringList attachments() const { return _attachments; }
    QString attachmentName() const;
    QVariantList tabs() const;
    QString activeKey() const { return _manager->tag(); }
    QString activeTitle() const;
    const QList<mini::ToolRecord>& catalogue() const { return _catalogue.records(); }
    QStringList recentTools() const { return _catalogue.recentTools(); }
    QString browserAddress() const { return _browserAddress; }
    double windowHeight() const;
    QStringList fileResults() const;
    QVariantList appResults() const;
    int fileSelection() const { return _results.fileSelection(); }
    int appSelection() const { return _results.appSelection(); }
    QString settingsSection() const;
    LauncherSettings* settingsPage() const { return _settingsPage; }
    LauncherLists* lists() const { return _lists; }
    LauncherWorkflow* workflow() const { return _workflow; }
    double windowOpacity() const;
    bool animations() const;
    QString toolView() const;
    ToolScreenHost* toolHost() { return &_toolHost; }
    bool toolMissing() const;
    QVariantList menuTools() const { return _catalogue.menuTools(); }
    QStringList categories() const { return _catalogue.categories(); }
    QVariantMap dynamicToolDetails() const { return _catalogue.details(); }
    QString panelView() const { return _panelView; }
    QString panelTitle() const;
    QString panelCountText() const;
    QVariantList panelTools() const { return _catalogue.panelTools(_panelView); }
    QVariantList panelViews() const;
    QVariantList panelActions() const;
    QString allToolsCategory() const { return _allToolsCategory; }
    QVariantList categoryChips() const { return _catalogue.categoryChips(_allToolsCategory); }
    QVariantList categoryTools() const { return _catalogue.categoryTools(_allToolsCategory); }

    // Input.
    Q_INVOKABLE void _onInput(const QString& text);
    // The field gained or lost focus.
    Q_INVOKABLE void searchFocusChanged();

    // Result rows, by their position in the result list.
    Q_INVOKABLE void activateRow(int row);
    // The send row above the results: the text goes to the assistant.
    Q_INVOKABLE void activateSend();
    Q_INVOKABLE void hoverRow(int row);

    // Dispatch.
    Q_INVOKABLE void _dispatchEntry(const QString& act);
    Q_INVOKABLE void _openFunc(const QString& name);
    Q_INVOKABLE void _openTool(const QString& key);
    void _openToolWith(const QString& key, const QVariantMap& input);
    Q_INVOKABLE void _submit(const QString& text);
    Q_INVOKABLE void _openChat();
    Q_INVOKABLE void _openFile(const QString& path);
    Q_INVOKABLE void _locateFile(const QString& path);
    Q_INVOKABLE void _launchApp(const QString& path);
    // A typed web address in the default browser ("https://" added when it has no scheme);
    // the launcher closes.
    Q_INVOKABLE void _openUrl(const QString& address);
    // BackendClient::safeRpc on behalf of this screen.
    void safeRpc(const QString& method, const QVariantMap& params, const QString& errorTitle,
                 std::optional<std::chrono::milliseconds> timeout, RpcReply done,
                 RpcFail failed = {});
    static void _logToFile(const QString& text);

    // Panels, tabs, drop, keys, voice.
    Q_INVOKABLE void toggleAppPanel();
    Q_INVOKABLE void closeAppPanel();
    Q_INVOKABLE void toggleToolMenu();
    Q_INVOKABLE void setPanelView(const QString& view);
    // A sidebar action of the app panel: closes it (the dispatched entry sizes the window).
    Q_INVOKABLE void runPanelAction(const QString& act);
    Q_INVOKABLE void setAllToolsCategory(const QString& category);
    // Rebuilds the catalogue from the backend's atoms, generated and registered tools.
    Q_INVOKABLE void _loadDynamicTools();
    Q_INVOKABLE void activateTab(const QString& id);
    Q_INVOKABLE void closeTab(const QString& id);
    // Qt key code; true when the launcher handled it.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void clickEmptySpace();
    // Local paths or file URLs.
    Q_INVOKABLE void dropFiles(const QVariantList& urls);
    Q_INVOKABLE void clearAttachments();
    Q_INVOKABLE void _startVoiceRecognize();
    // The capsule's stop button: the backend ends the recording in progress and recognises
    // what it heard. The launcher's own button never stops (a second press does nothing).
    void stopVoiceRecognize();
    // True from the start of a recognition until the backend says the recording is over.
    bool voiceRecording() const { return _voiceRecording; }

    // Geometry.
    Q_INVOKABLE void _syncWindowHeight();

signals:
    void textChanged();
    void viewChanged();
    void showResultsChanged();
    void searchingChanged();
    void appPanelOpenChanged();
    void toolMenuOpenChanged();
    void readyChanged();
    void dragHoverChanged();
    void voiceListeningChanged();
    void expandedChanged();
    void compactChanged();
    void attachmentsChanged();
    void attachmentNameChanged();
    void tabsChanged();
    void activeKeyChanged();
    void activeTitleChanged();
    void recentToolsChanged();
    void browserAddressChanged();
    void windowHeightChanged();
    void toolViewChanged();
    void toolMissingChanged();
    void menuToolsChanged();
    void panelViewChanged();
    void panelTitleChanged();
    void panelCountTextChanged();
    void panelToolsChanged();
    void categoryChipsChanged();
    void categoryToolsChanged();
    void settingsPageChanged();
    void listsChanged();
    void workflowChanged();
    void windowOpacityChanged();
    void animationsChanged();

    // The view should give the search field keyboard focus after its next frame.
    void focusSearchRequested();
    void closeRequested();
    void submitRequested(const QString& text, const QStringList& attachments);
    // The chat page should open over the launcher.
    void chatRequested();
    // A catalogue rebuild has been applied.
    void dynamicToolsLoaded();

protected:
    void classBegin() override {}
    void componentComplete() override;

private:
    // What the properties read, as last announced; see _publish.
    struct Published;
    // Takes the services' dependencies and builds the parts that use them.
    void _attach(MiniWindowServices& services);
    // The result list follows the session and the catalogue.
    void _refreshResults();
    // Emits the change signal of every property whose value differs from the last announced.
    void _publish();
    // _refreshResults and _publish: after any change of the screen's state.
    void _redraw();
    void _onEnter();
    // A hotkey asked for more than the launcher: "voice_input" listens as the microphone
    // button does, "screenshot_ocr" opens OCR on a region drag, "ai_chat" sends the next text
    // to the assistant.
    void _onLauncherRequest(const QString& request);
    // Takes the request a hotkey left for this launcher, and the ones that come while it is
    // shown (mini_window_hotkeys.cpp).
    void _takeLauncherRequests(CapsuleController& controller);
    void _takePendingRequest(CapsuleController& controller);
    void _openSelectedOrSubmit();
    void _close();
    // A clipboard history row: its text goes back on the clipboard and the launcher closes.
    void _copyClip(const QString& text);
    void _voiceStatus(const QString& text, bool success);
    // A `voice.level` notification: the level to the capsule, or the end of the recording.
    void _onVoiceLevel(const QVariantMap& params);
    void _endVoiceRecording();
    // Tool screens (mini_window_tools.cpp): the active tool tab's screen follows the view.
    void _syncToolScreen();
    ToolScreenContext _toolContext(const QString& key, const QString& address) const;
    // Intent routing named a backend atom: its tool opens as a tab.
    void _onIntentMatch();
    // The settings page, the lists and the workflow editor (mini_window_pages.cpp).
    void _makePages();
    void _onSettingChanged(const QString& key);

    MiniWindowServices* _services = nullptr;
    const MiniWindowDeps* _deps = nullptr;
    LauncherResultsModel _results;
    ToolCatalogue _catalogue;
    ToolScreenHost _toolHost;
    std::unique_ptr<LauncherSession> _session;
    std::unique_ptr<LauncherGeometry> _geometry;
    std::unique_ptr<MiniWindowManager> _manager;
    std::unique_ptr<Published> _published;
    bool _started = false;

    QStringList _attachments;
    bool _appPanelOpen = false;
    bool _toolMenuOpen = false;
    bool _ready = false;
    bool _dragHover = false;
    bool _voiceListening = false;
    bool _voiceRecording = false;
    bool _voiceStopSent = false;
    bool _askAssistant = false;
    QString _browserAddress;
    // What a screen handed to the tool it opened, kept by tool key until that tool's next
    // opening without input.
    QHash<QString, QVariantMap> _toolInputs;
    // Which handing-over each input is: a new one makes the tool's screen anew, also when its
    // tab is already the one shown.
    QHash<QString, quint64> _toolInputSerials;
    quint64 _toolInputSerial = 0;
    LauncherSettings* _settingsPage = nullptr;
    LauncherLists* _lists = nullptr;
    LauncherWorkflow* _workflow = nullptr;
    QString _panelView = QStringLiteral("all");
    QString _allToolsCategory = QStringLiteral("catAll");
};

} // namespace ks
