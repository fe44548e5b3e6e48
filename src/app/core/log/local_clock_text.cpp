/*
 * Formats instants as local ISO 8601 text. The date-to-minute prefix is cached, so QDateTime is
 * consulted only when the minute changes; seconds and milliseconds are appended by hand.
 */
#include "app/core/log/local_clock_text.h"

#include <QDateTime>

namespace ks {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

// Rounds the quotient toward minus infinity, so instants before the epoch fall in the right
// minute: -1 ms divided by 60000 gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void appendTwoDigits(QByteArray& out, int value) {
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

} // namespace

QByteArray LocalClockText::now() {
    return at(QDateTime::currentMSecsSinceEpoch());
}

QByteArray LocalClockText::at(qint64 msecsSinceEpoch) {
    const qint64 minute = floorDiv(msecsSinceEpoch, kMinuteMs);
    if (minute != _minute) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(minute * kMinuteMs);
        // "…THH:mm:ss.zzz" less its seconds and milliseconds.
        const QByteArray full = start.toString(Qt::ISODateWithMs).toLatin1();
        // Dropping the last six characters, "ss.zzz", leaves the text up to and including the
        // colon after the minute.
        _prefix = full.left(full.size() - 6);
        _minute = minute;
    }
    // floorDiv keeps this within 0–59999: 12345 ms gives "12", then ".", then "3" and "45".
    const int withinMinute = int(msecsSinceEpoch - minute * kMinuteMs);
    QByteArray out;
    out.reserve(_prefix.size() + 6);
    out += _prefix;
    appendTwoDigits(out, withinMinute / 1000);
    out += '.';
    const int ms = withinMinute % 1000;
    out += char('0' + ms / 100);
    appendTwoDigits(out, ms % 100);
    return out;
}

} // namespace ks
