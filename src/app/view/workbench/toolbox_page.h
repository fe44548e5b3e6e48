#pragma once

#include "workbench_texts.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace ks {

class BackendClient;
class TimerSource;

// The workbench's toolbox: the backend's atoms by category and its generated tools as cards
// under category tabs, a search over them, the knowledge base card, and generating a tool from
// one sentence (with polling until the backend has made it).
class ToolboxPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)
    Q_PROPERTY(QVariantMap capability READ capability NOTIFY capabilityChanged)
public:
    static constexpr int kReloadAfterMs = 3000;
    static constexpr int kPollMs = 5000;
    static constexpr int kMaxTicks = 35;
    static constexpr int kRecentErrorSeconds = 60;
    static constexpr int kCardStep = 198;

    struct Actions {
        std::function<void(const QString&)> flash;
        // id, title, page path, route prefix.
        std::function<void(const QString&, const QString&, const QString&, const QString&)>
            openPage;
        std::function<void()> openKnowledge;
    };

    ToolboxPage(BackendClient& backend, TimerSource& timers, WorkbenchTexts texts, Actions actions,
                QObject* parent = nullptr);

    QStringList tabs() const;
    int tabIndex() const { return _tabIndex; }
    void setTabIndex(int index);
    QString search() const { return _search; }
    void setSearch(const QString& text);
    // The selected tab's cards, each {kind, id, name, description, path, icon, clickable};
    // kind is "generate", "knowledge", "tool" or "atom".
    QVariantList cards() const;
    bool polling() const { return _pollSerial != 0; }
    // The open "beyond capability" dialog's {error, suggestion}; empty when none is open.
    QVariantMap capability() const { return _capability; }

    // The page is drawn: loads when nothing was loaded or the last load is 3 s old.
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void clearSearch() { setSearch({}); }
    Q_INVOKABLE void activate(int index);
    // The generation dialog's "生成": nothing for a blank sentence.
    Q_INVOKABLE bool generate(const QString& sentence);
    Q_INVOKABLE void closeCapability();

    // The card grid's columns for a page this wide: 2 to 6.
    Q_INVOKABLE static int columns(double width);
    // The display name and icon of a category key (an unknown key shows itself with "build").
    static QString categoryName(const QString& key);
    static QString categoryIcon(const QString& key);

    // Where "now" comes from, in ms since the epoch; tests set it.
    void setClock(std::function<qint64()> now) { _now = std::move(now); }

signals:
    void changed();
    void capabilityChanged();
    // The card "一句话生成工具" or the banner was chosen: the view opens its dialog.
    void generateRequested();

private:
    void _load();
    void _startPolling(const QString& safeName, const QString& sentence);
    void _tick(quint64 serial, const QString& safeName, const QString& sentence);
    void _stopPolling();
    void _flashText(const QString& text);
    QString _atomCategory(const QVariantMap& atom) const;

    BackendClient& _backend;
    TimerSource& _timers;
    WorkbenchTexts _texts;
    Actions _actions;
    std::function<qint64()> _now;
    QVariantList _atoms;
    QVariantList _tools;
    int _tabIndex = 0;
    QString _search;
    bool _loaded = false;
    qint64 _lastLoad = 0;
    quint64 _pollSerial = 0;
    quint64 _pollSerialSource = 0;
    int _ticks = 0;
    QVariantMap _capability;
};

} // namespace ks
