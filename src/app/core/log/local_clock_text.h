#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <limits>

namespace ks {

// The local time of an instant as the logs write it: ISO 8601 with milliseconds and no zone
// ("2026-05-01T09:30:12.345"), the same text QDateTime::toString(Qt::ISODateWithMs) gives for
// local time. Asking for the local time looks the time zone up each time (a file check on
// Linux), which every log line would pay; the zone can only change its offset at a whole
// minute, so the date, hour and minute are worked out once a minute and the seconds added.
class LocalClockText {
public:
    QByteArray now();
    QByteArray at(qint64 msecsSinceEpoch);

private:
    qint64 _minute = std::numeric_limits<qint64>::min();
    QByteArray _prefix; // "yyyy-MM-ddTHH:mm:" of _minute
};

} // namespace ks
