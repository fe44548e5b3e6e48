#pragma once

#include "workbench_deps.h"
#include "workbench_texts.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace ks {

class AutomationPage;
class BackendListPage;
class BrowserPage;
class FlashTips;
class KnowledgeDialog;
class SettingsPage;
class ToolboxPage;

// The workbench window's screen: the title bar and its menu, the sidebar of six pages, the
// flash tips every page uses, the backend-side preferences (loaded once per screen), the tool
// page pushed over the content, and opening a tool page when intent routing finds a tool. The
// pages' own logic lives in their view models, which the frame owns.
class WorkbenchFrame : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pageIndex READ pageIndex WRITE selectPage NOTIFY pageChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY pageChanged)
    Q_PROPERTY(QVariantList navEntries READ navEntries CONSTANT)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed NOTIFY sidebarChanged)
    Q_PROPERTY(bool maximised READ maximised NOTIFY maximisedChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY maximisedChanged)
    Q_PROPERTY(QVariantMap preferences READ preferences NOTIFY preferencesChanged)
    Q_PROPERTY(int httpPort READ httpPort NOTIFY toolPageChanged)
    Q_PROPERTY(QObject* flash READ flashObject CONSTANT)
    Q_PROPERTY(QObject* toolbox READ toolboxObject CONSTANT)
    Q_PROPERTY(QObject* automation READ automationObject CONSTANT)
    Q_PROPERTY(QObject* pipelines READ pipelinesObject CONSTANT)
    Q_PROPERTY(QObject* skills READ skillsObject CONSTANT)
    Q_PROPERTY(QObject* devices READ devicesObject CONSTANT)
    Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject* knowledge READ knowledgeObject NOTIFY knowledgeChanged)
    Q_PROPERTY(QObject* toolPage READ toolPageObject NOTIFY toolPageChanged)
    Q_PROPERTY(QString toolPageTitle READ toolPageTitle NOTIFY toolPageChanged)
public:
    enum Page { Toolbox = 0, Automation, Pipelines, Skills, Devices, Settings };
    static constexpr int kFirstPage = Automation;

    explicit WorkbenchFrame(WorkbenchDeps deps, bool zh = true, QObject* parent = nullptr);
    ~WorkbenchFrame() override;

    // Opening the screen: the preferences are loaded (once for the screen's life) and intent
    // matches are followed from now on.
    Q_INVOKABLE void start();

    int pageIndex() const { return _page; }
    Q_INVOKABLE void selectPage(int index);
    QString pageLabel() const;
    QVariantList navEntries() const;
    // Pages whose view is not in this version show the frame's "not available" state.
    Q_INVOKABLE bool pageAvailable(int index) const;

    bool sidebarCollapsed() const { return _sidebarCollapsed; }
    Q_INVOKABLE void toggleSidebar();

    bool maximised() const { return _maximised; }
    // The maximise button, a double click on the title bar, or the menu.
    Q_INVOKABLE void toggleMaximize();
    // The system maximised or restored the window by itself.
    Q_INVOKABLE void setMaximisedBySystem(bool maximised);
    // Title-bar menu entries, each {label, value}; a divider is {value: ""}.
    QVariantList menuEntries() const;
    Q_INVOKABLE void runMenu(const QString& value);
    Q_INVOKABLE void minimize();
    // The close button: back to the capsule (the application goes on).
    Q_INVOKABLE void backToCapsule();

    QVariantMap preferences() const { return _prefs; }
    // How many times the preferences were asked for (once per screen).
    int preferenceLoads() const { return _prefLoads; }
    static QVariantMap defaultPreferences();
    // The settings page changed one: the mirror follows at once.
    void setPreference(const QString& key, const QVariant& value);

    // A notice near the bottom of the window.
    Q_INVOKABLE void flashTip(const QString& text);
    FlashTips& flash() { return *_flash; }

    // The HTTP port last read from http_port.txt (0 before any).
    int httpPort() const { return _httpPort; }
    // A built-in tool's page (route "/builtin/"), titled with the intent.
    Q_INVOKABLE void openBuiltinTool(const QString& atomHint, const QString& intent);
    // A tool's page under `prefix`; the generated tool's own page path when it has one.
    Q_INVOKABLE void openToolPage(const QString& id, const QString& title, const QString& path,
                                  const QString& prefix);
    Q_INVOKABLE void closeToolPage();
    BrowserPage* toolPage() const;
    QString toolPageTitle() const { return _toolPageTitle; }
    // The address a tool page shows (loopback, the given port).
    static QString toolPageAddress(int port, const QString& id, const QString& path,
                                   const QString& prefix);

    Q_INVOKABLE void openKnowledge();
    Q_INVOKABLE void closeKnowledge();
    KnowledgeDialog* knowledge() const;

    ToolboxPage& toolbox() { return *_toolbox; }
    AutomationPage& automation() { return *_automation; }
    BackendListPage& pipelines() { return *_pipelines; }
    BackendListPage& skills() { return *_skills; }
    BackendListPage& devices() { return *_devices; }
    SettingsPage& settings() { return *_settings; }

    // The chat view model's label translator: this screen's text for a label key, with the
    // key itself for keys it does not know.
    QString translateLabel(const QString& key, const QStringList& args = {}) const;
    Q_INVOKABLE QString text(const QString& key) const { return _texts.text(key); }
    // Whether the screen shows its Chinese texts.
    bool zh() const { return _texts.zh(); }

signals:
    void pageChanged();
    void sidebarChanged();
    void maximisedChanged();
    void preferencesChanged();
    void knowledgeChanged();
    void toolPageChanged();

private:
    void _loadSettings();
    void _onIntentMatch();
    // Reads http_port.txt when there is one; the remembered port stays otherwise.
    void _readHttpPort();
    QObject* flashObject() const;
    QObject* toolboxObject() const;
    QObject* automationObject() const;
    QObject* pipelinesObject() const;
    QObject* skillsObject() const;
    QObject* devicesObject() const;
    QObject* settingsObject() const;
    QObject* knowledgeObject() const;
    QObject* toolPageObject() const;

    WorkbenchDeps _deps;
    WorkbenchTexts _texts;
    FlashTips* _flash;
    ToolboxPage* _toolbox;
    AutomationPage* _automation;
    BackendListPage* _pipelines;
    BackendListPage* _skills;
    BackendListPage* _devices;
    SettingsPage* _settings;
    QPointer<KnowledgeDialog> _knowledge;
    QPointer<BrowserPage> _toolPage;
    QString _toolPageTitle;
    int _page = kFirstPage;
    bool _sidebarCollapsed = false;
    bool _maximised = false;
    std::optional<QRect> _savedGeometry;
    QVariantMap _prefs;
    int _prefLoads = 0;
    bool _started = false;
    int _httpPort = 0;
};

} // namespace ks
