#pragma once

#include "app/capsule/main/capsule_data.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickWindow;
class QTimer;

namespace ks {

class CapsuleController;
class ChannelHub;
class S;
class SmtcService;
class TimerSource;

// What the process's owner hands the main window's shell: QML makes the shell, so it finds
// these in the root context under kContextName unless they are given to it by hand.
class CapsuleShellServices : public QObject {
    Q_OBJECT
public:
    static constexpr char kContextName[] = "capsuleShellServices";
    using QObject::QObject;

    // The messenger of the hotkey and media channels.
    ChannelHub* hub = nullptr;
    // The media service the controller starts; none: no music pill.
    SmtcService* smtc = nullptr;
    // Where the pill timer comes from; null: the event loop's.
    TimerSource* timers = nullptr;
    // The catalogue of the default pill texts; null: the screen's own.
    const S* texts = nullptr;
};

// The main window's home screen state: owns the capsule data and the controller, says what the
// window shows (launcher with the start-up splash over it, or nothing), and keeps the host's
// hit region on the framed content so clicks on the transparent rest fall through.
class CapsuleShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool launcherShown READ launcherShown NOTIFY stateChanged)
    // Whether a launcher exists: while shown, and a fresh one built in the background a moment
    // after each fold, so the next hotkey only has to show it.
    Q_PROPERTY(bool launcherLoaded READ launcherLoaded NOTIFY launcherLoadedChanged)
    Q_PROPERTY(bool splash READ splash NOTIFY splashChanged)
    Q_PROPERTY(QString pillState READ pillState NOTIFY stateChanged)
public:
    explicit CapsuleShellState(QObject* parent = nullptr);
    ~CapsuleShellState() override;

    // What the controller works with, when not taken from the root context. Before start()
    // only; the services must outlive the shell.
    void setServices(const CapsuleShellServices* services) { _services = services; }
    // Whether a hit-region sync waits for the next frame.
    bool hitSyncPending() const { return _syncPending; }

    // The framed content whose rectangle becomes the hit region.
    QQuickItem* content() const { return _content; }
    void setContent(QQuickItem* item);

    bool launcherShown() const;
    bool launcherLoaded() const { return launcherShown() || _standby; }
    bool splash() const { return _splash; }
    QString pillState() const;
    CapsuleController* controller() const { return _controller.get(); }
    const CapsuleData& data() const { return _data; }

    // Creates the controller and starts listening to the window; runs once, at the end of
    // the QML component's creation (or by hand without QML).
    void start();

    // The splash reported it is done.
    Q_INVOKABLE void splashDone();
    // The launcher's close action: back to the capsule.
    Q_INVOKABLE void closeLauncher();

    // Window region first, then the framed content's rectangle in physical pixels.
    void _syncHit();
    void _onStateChanged();

    // The default pill texts: the catalogue's capsule texts in Chinese or English, the key
    // itself when unknown.
    static QString capsuleText(const QString& key, bool zh);

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void contentChanged();
    void stateChanged();
    void splashChanged();
    void launcherLoadedChanged();

private:
    void _watchWindow(QQuickWindow* window);
    void _afterNextFrame(std::function<void()> fn);
    void _onFirstFrame();
    void _scheduleSyncHit();
    void _setStandby(bool standby);
    void _announceLoaded();

    CapsuleData _data;
    std::unique_ptr<CapsuleController> _controller;
    QPointer<const CapsuleShellServices> _services;
    QPointer<QQuickItem> _content;
    QPointer<QQuickWindow> _window;
    bool _splash = true;
    bool _started = false;
    bool _firstFrameSeen = false;
    bool _syncPending = false;
    // A launcher built while folded; it waits for the fold to be drawn and parked first.
    bool _standby = false;
    bool _loadedAnnounced = false;
    CapsuleMode _shownMode = CapsuleMode::Mini;
    QTimer* _standbyTimer = nullptr;
};

} // namespace ks
