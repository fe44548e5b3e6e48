#pragma once

#include "app/core/mini_window_manager.h"
#include "mini_catalogue.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantAnimation>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ks::platform {
class Shell;
}

namespace ks {

class BackendClient;
class EverythingSearch;
class LocalFileIndex;
class MiniWindowOps;
class TimerSource;

// The launcher screen's state and rules: input with its debounced file, application and AI
// searches, the result list, dispatch of entries, tabs, keys, file drop, voice and the window
// height. One per launcher screen; the QML view binds to it and draws.
//
// Every search, application and AI answer carries the input generation it was asked for and
// is dropped when the text has changed since, so what is shown and what Enter acts on always
// belongs to the text in the field.
class MiniWindow : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString view READ viewName NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showResults READ showResults NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool appPanelOpen READ appPanelOpen NOTIFY changed)
    Q_PROPERTY(bool toolMenuOpen READ toolMenuOpen NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool dragHover READ dragHover WRITE setDragHover NOTIFY changed)
    Q_PROPERTY(bool voiceListening READ voiceListening NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(QStringList attachments READ attachments NOTIFY changed)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QString activeKey READ activeKey NOTIFY changed)
    Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY changed)
    Q_PROPERTY(QVariantList catalogue READ catalogueList NOTIFY changed)
    Q_PROPERTY(QStringList recentTools READ recentTools NOTIFY changed)
    Q_PROPERTY(QString browserAddress READ browserAddress NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY windowHeightChanged)
    // The body of a tool tab: browser, allTools, workflow, builtIn, runner, aiTool, placeholder.
    Q_PROPERTY(QString toolView READ toolView NOTIFY changed)
    Q_PROPERTY(QVariantList menuTools READ menuTools NOTIFY changed)
    // App panel.
    Q_PROPERTY(QString panelView READ panelView NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelCountText READ panelCountText NOTIFY changed)
    Q_PROPERTY(QVariantList panelTools READ panelTools NOTIFY changed)
    Q_PROPERTY(QVariantList panelViews READ panelViews CONSTANT)
    Q_PROPERTY(QVariantList panelActions READ panelActions CONSTANT)
    // All-tools page.
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY changed)
    Q_PROPERTY(QVariantList categoryTools READ categoryTools NOTIFY changed)
public:
    using RpcReply = std::function<void(const std::optional<QVariantMap>&)>;
    using RpcFail = std::function<void(const QString& reason)>;

    // Collaborators; anything left empty is taken from the running application at start().
    struct Deps {
        TimerSource* timers = nullptr;
        // The backend calls; without one every call yields nothing.
        BackendClient* backend = nullptr;
        LocalFileIndex* index = nullptr;
        EverythingSearch* fallback = nullptr;
        platform::Shell* shell = nullptr;
        MiniWindowOps* window = nullptr;
        // Leaves the launcher (back to the capsule).
        std::function<void()> close;
        // Sends text and attachments as a chat message.
        std::function<void(const QString&, const QStringList&)> submit;
        // False in tests: no index build, dynamic tools or capsule lookups at set-up.
        bool startServices = true;
    };

    static constexpr int kSearchDelayMs = 120;
    static constexpr int kAiDelayMs = 800;
    static constexpr int kAiMinChars = 3;
    static constexpr int kAppLimit = 10;
    static constexpr int kRecentMax = 8;
    static constexpr int kWidth = 720;
    static constexpr int kCompactHeight = 64;
    static constexpr int kExpandedHeight = 530;
    static constexpr int kHeightAnimMs = 220;
    static constexpr int kHeightResetMs = 400;
    static constexpr std::chrono::milliseconds kVoiceTimeout{15000};

    explicit MiniWindow(QObject* parent = nullptr);
    MiniWindow(Deps deps, QObject* parent);
    ~MiniWindow() override;

    // Set-up: runs once, when the QML component is complete (or by hand without QML).
    void start();
    // The first frame has been drawn: ready flag, initial bounds and height.
    Q_INVOKABLE void firstFrame();

    QString text() const { return _text; }
    MiniWindowManager* manager() const { return _manager.get(); }
    QString viewName() const { return _manager->viewName(); }
    WView view() const { return _manager->view(); }
    QVariantList rows() const { return _rows; }
    bool showResults() const;
    bool searching() const { return _searching; }
    bool liveScan() const { return _liveScan; }
    bool aiThinking() const { return _aiThinking; }
    QString aiSuggestion() const { return _aiSuggestion; }
    bool appPanelOpen() const { return _appPanelOpen; }
    bool toolMenuOpen() const { return _toolMenuOpen; }
    bool ready() const { return _ready; }
    bool dragHover() const { return _dragHover; }
    void setDragHover(bool hover);
    bool voiceListening() const { return _voiceListening; }
    bool expanded() const;
    bool compact() const { return _compact; }
    bool isCompact() const;
    QStringList attachments() const { return _attachments; }
    QString attachmentName() const;
    QVariantList tabs() const;
    QString activeKey() const { return _manager->tag(); }
    QString activeTitle() const;
    QVariantList catalogueList() const;
    const QList<mini::ToolRecord>& catalogue() const { return _catalogue; }
    QStringList recentTools() const { return _recentTools; }
    QString browserAddress() const { return _browserAddress; }
    double windowHeight() const { return _windowHeight; }
    QStringList fileResults() const { return _fileResults; }
    QVariantList appResults() const { return _appResults; }
    int fileSelection() const { return _fileSelection; }
    int appSelection() const { return _appSelection; }
    QString settingsSection() const { return _settingsSection; }
    QString toolView() const;
    QVariantList menuTools() const;
    QStringList categories() const { return _categories; }
    QVariantMap dynamicToolDetails() const { return _dynamicDetails; }
    QString panelView() const { return _panelView; }
    QString panelTitle() const;
    QString panelCountText() const;
    QVariantList panelTools() const;
    QVariantList panelViews() const;
    QVariantList panelActions() const;
    QString allToolsCategory() const { return _allToolsCategory; }
    QVariantList categoryChips() const;
    QVariantList categoryTools() const;

    // Input and search.
    Q_INVOKABLE void _onInput(const QString& text);
    void _runSearch(const QString& query, quint64 generation);
    void _runAiIntent(const QString& text, quint64 generation);
    // The field gained or lost focus.
    Q_INVOKABLE void searchFocusChanged();

    // Dispatch.
    Q_INVOKABLE void activateRow(int index);
    Q_INVOKABLE void hoverRow(int index);
    Q_INVOKABLE void _dispatchEntry(const QString& act);
    Q_INVOKABLE void _openFunc(const QString& name);
    Q_INVOKABLE void _openTool(const QString& key);
    Q_INVOKABLE void _submit(const QString& text);
    Q_INVOKABLE void _openChat();
    Q_INVOKABLE void _openFile(const QString& path);
    Q_INVOKABLE void _locateFile(const QString& path);
    Q_INVOKABLE void _launchApp(const QString& path);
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

    // Geometry.
    Q_INVOKABLE void _syncWindowHeight();
    void _applyMiniBounds(bool compact);
    void _applyMiniBoundsHeight(double h);

signals:
    void changed();
    void windowHeightChanged();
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
    void componentComplete() override { start(); }

private:
    void _redraw();
    void _rebuildRows();
    void _finishSearch(const QString& query, quint64 generation, const QStringList& files,
                       bool live);
    void _onEnter();
    void _openSelectedOrSubmit();
    void _close();
    void _clearResults();
    void _fillDefaults();
    void _voiceStatus(const QString& text, bool success);

    Deps _deps;
    std::unique_ptr<MiniWindowOps> _ownedOps;
    std::unique_ptr<platform::Shell> _ownedShell;
    std::unique_ptr<MiniWindowManager> _manager;
    bool _started = false;

    QString _text;
    // Grows with every change of the text; answers for an older value are dropped.
    quint64 _generation = 0;
    // The generation whose search has started (0: none), and the one the results belong to.
    quint64 _searchStarted = 0;
    quint64 _resultsGeneration = 0;
    // Enter pressed while the results belonged to an older text: act when these arrive.
    quint64 _pendingEnter = 0;
    QPointer<QFutureWatcher<QStringList>> _liveSearch;

    QStringList _attachments;
    QStringList _fileResults;
    QVariantList _appResults;
    int _fileSelection = -1;
    int _appSelection = -1;
    bool _searching = false;
    bool _liveScan = false;
    bool _aiThinking = false;
    QString _aiSuggestion;
    bool _appPanelOpen = false;
    bool _toolMenuOpen = false;
    bool _ready = false;
    bool _dragHover = false;
    bool _voiceListening = false;
    QString _browserAddress;
    bool _compact = true;
    QString _settingsSection = QStringLiteral("general");
    QList<mini::ToolRecord> _catalogue;
    QStringList _categories;
    QVariantMap _dynamicDetails;
    // Grows with every catalogue load; a slower, older load is not applied over a newer one.
    quint64 _toolsLoad = 0;
    QString _panelView = QStringLiteral("all");
    QString _allToolsCategory = QStringLiteral("catAll");
    QStringList _recentTools;
    QVariantList _rows;

    QVariantAnimation _heightAnim;
    quint64 _heightTimer = 0;
    double _windowHeight = kCompactHeight;
    QVariantMap _area;
};

} // namespace ks
