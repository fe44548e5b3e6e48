#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ks {

class TimerSource;

// The start-up splash's timings: it fades out 900 ms after it is first shown (or at once on a
// tap) and reports done at 1400 ms whatever happened in between.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fadingOut READ fadingOut NOTIFY fadingOutChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY done)
    Q_PROPERTY(int fadeInMs MEMBER kFadeInMs CONSTANT)
    Q_PROPERTY(int fadeOutMs MEMBER kFadeOutMs CONSTANT)
public:
    static constexpr int kFadeInMs = 150;
    static constexpr int kFadeOutDelayMs = 900;
    static constexpr int kFadeOutMs = 500;
    static constexpr int kDoneMs = 1400;

    explicit SplashController(QObject* parent = nullptr);
    void setTimerSource(TimerSource* source) { _timers = source; }

    bool fadingOut() const { return _fadingOut; }
    bool finished() const { return _finished; }
    bool started() const { return _started; }

    // The splash is on screen for the first time; later calls do nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void tap();

signals:
    void fadingOutChanged();
    void done();

private:
    void _fadeOut();

    TimerSource* _timers;
    bool _started = false;
    bool _fadingOut = false;
    bool _finished = false;
};

} // namespace ks
