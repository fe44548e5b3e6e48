#pragma once

#include <QObject>
#include <QString>

namespace ks {

class TimerSource;

// The workbench's short notices: one at a time near the bottom of the window. A new notice
// takes the place of the one showing (it does not wait behind it) and each stays for
// kShowMs from its own start, so a burst of notices ends with the last one, shown whole.
class FlashTips : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static constexpr int kShowMs = 1200;

    explicit FlashTips(TimerSource& timers, QObject* parent = nullptr);
    // Notices that stay `showMs` each (the automation page's stay longer).
    FlashTips(TimerSource& timers, int showMs, QObject* parent = nullptr);

    Q_INVOKABLE void show(const QString& text);
    QString text() const { return _text; }
    bool visible() const { return _visible; }
    // Counts the notices shown, so a view restarts its animation for a repeated text.
    int serial() const { return _serial; }

signals:
    void changed();

private:
    TimerSource& _timers;
    int _showMs = kShowMs;
    QString _text;
    bool _visible = false;
    int _serial = 0;
};

} // namespace ks
