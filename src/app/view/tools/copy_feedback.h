#pragma once

#include <QObject>
#include <QString>

namespace ks {

class TimerSource;

// "复制" on a tool screen: puts a text on the clipboard and says "已复制" for a moment.
class CopyFeedback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
public:
    static constexpr int kShownMs = 1500;

    explicit CopyFeedback(TimerSource& timers, QObject* parent = nullptr);

    bool copied() const { return _copied; }
    // An empty text copies nothing.
    Q_INVOKABLE void copy(const QString& text);

signals:
    void copiedChanged();

private:
    TimerSource& _timers;
    bool _copied = false;
    int _shown = 0; // which copy the pending reset belongs to
};

} // namespace ks
