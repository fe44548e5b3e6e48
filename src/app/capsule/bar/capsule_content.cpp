/*
 * Keeps what the capsule pill displays: music, weather, voice, recording, task status,
 * notifications and the first line of an answer. Each command type updates this through its own
 * apply overload. Every change ends in _announcer.announce(), and while started, a timer announces
 * every kClockTickMs so the clock and date stay current. Many commands end a shown answer through
 * _endAnswer. pillContent reduces the flags to one name in a fixed order: recording, executing,
 * voice while listening, answer, status, playing, voice text, notification, overview.
 */
#include "app/capsule/bar/capsule_content.h"

#include "app/l10n/strings.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ks {

using namespace capsule_cmd;

CapsuleContent::CapsuleContent(const S& texts, std::function<QDateTime()> now,
                               std::function<bool()> weatherOnLine, QObject* parent)
    : QObject(parent), _texts(texts), _now(std::move(now)),
      _weatherOnLine(std::move(weatherOnLine)) {
    _clock.setInterval(kClockTickMs);
    // The tick announces without changing any field; only the time-derived texts differ between
    // ticks.
    QObject::connect(&_clock, &QTimer::timeout, this, [this] { _announcer.announce(); });
}

void CapsuleContent::start() {
    _clock.start();
}

void CapsuleContent::stop() {
    _clock.stop();
}

void CapsuleContent::apply(const UpdateProgress& c) {
    if (c.progress)
        _musicProgress = *c.progress;
    _announcer.announce();
}

void CapsuleContent::apply(const UpdateMusic& c) {
    _endAnswer();
    if (c.title)
        _musicTitle = *c.title;
    if (c.artist)
        _musicArtist = *c.artist;
    if (c.progress)
        _musicProgress = *c.progress;
    if (c.playing)
        _playing = *c.playing;
    _announcer.announce();
}

void CapsuleContent::apply(const UpdateData& c) {
    if (c.city)
        _city = *c.city;
    if (c.temperature)
        _temperature = *c.temperature;
    if (c.weatherDescription)
        _weatherDesc = *c.weatherDescription;
    _announcer.announce();
}

void CapsuleContent::apply(const Voice& c) {
    _voiceText = c.text;
    _voiceListening = c.listening;
    // A new voice command resets the level, so the meter starts from silence until update_voice
    // arrives.
    _voiceLevel = 0;
    _endAnswer();
    _statusShown = false;
    _announcer.announce();
}

void CapsuleContent::apply(const VoiceLevel& c) {
    // A level that arrives after the recording ended (or a stray one) draws nothing.
    if (!_voiceListening)
        return;
    // A non-finite level reads as 0 and any other is held to 0..1, so 1.7 shows as 1 and -0.2 as
    // 0.
    _voiceLevel = std::isfinite(c.level) ? std::clamp(c.level, 0.0, 1.0) : 0.0;
    _announcer.announce();
}

void CapsuleContent::apply(const Recording& c) {
    _recordingActive = c.active;
    _recordingText = c.text;
    // A stop request stays recorded while the recording is still active. Only an ended recording
    // clears it, so the next one starts without it.
    if (!c.active)
        _recordStopSent = false;
    _announcer.announce();
}

void CapsuleContent::recordStopRequested() {
    _recordStopSent = true;
    _announcer.announce();
}

void CapsuleContent::voiceStopRequested() {
    _voiceListening = false;
    _announcer.announce();
}

void CapsuleContent::apply(const Executing& c) {
    _endAnswer();
    _voiceListening = false;
    // A missing text means the loading text. An explicit empty string is kept, and executingText
    // then falls back to the loading text anyway.
    _statusText = c.text.value_or(_texts.capsuleLoading());
    _executing = true;
    _statusShown = false;
    _announcer.announce();
}

void CapsuleContent::apply(const Outcome& c) {
    _endAnswer();
    _voiceListening = false;
    // Without a text, the default follows success: "result" gets the success text and "error" the
    // error text.
    _statusText = c.text.value_or(c.success ? _texts.capsuleSuccess() : _texts.capsuleError());
    _success = c.success;
    _executing = false;
    _statusShown = true;
    _announcer.announce();
}

void CapsuleContent::apply(const Status& c) {
    _endAnswer();
    _voiceListening = false;
    _statusText = c.text;
    _success = c.success;
    _executing = false;
    _statusShown = true;
    _announcer.announce();
}

void CapsuleContent::apply(const Notify& c) {
    _endAnswer();
    _notifyTitle = _texts.capsuleNewMessage();
    _notifyText = c.text;
    _success = c.success;
    _statusShown = false;
    _announcer.announce();
}

void CapsuleContent::apply(const Music& c) {
    _musicTitle = c.title;
    _musicArtist = c.artist;
    _musicProgress = c.progress;
    _playing = c.playing;
    _statusShown = false;
    _announcer.announce();
}

void CapsuleContent::apply(const Answer& c) {
    _answerShown = true;
    // Takes the first meaningful line of the reply, with the question's first line standing in
    // until usable text arrives. For example, text "```" with question "## Weather?" gives
    // "Weather?".
    _answerLine = firstLineOf(c.text);
    if (_answerLine.isEmpty())
        _answerLine = firstLineOf(c.question);
    _streaming = !c.done;
    _executing = false;
    _statusShown = false;
    _announcer.announce();
}

void CapsuleContent::answerRead() {
    _endAnswer();
    _announcer.announce();
}

void CapsuleContent::_endAnswer() {
    _answerShown = false;
    _streaming = false;
}

QString CapsuleContent::firstLineOf(const QString& text) {
    // Strips any run of leading heading, quote, bullet and numbered-list marks, so "> 1. **Hi**"
    // becomes "Hi" once the bold marks are removed as well.
    static const QRegularExpression marks(
        QStringLiteral("^(?:#{1,6}\\s+|>\\s*|[-*+]\\s+|\\d+[.)]\\s+)+"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // A code fence or a table rule says nothing on its own.
        if (line.isEmpty() || line.startsWith(QLatin1String("```")) ||
            line.startsWith(QLatin1String("|-")) || line.startsWith(QLatin1String("---")))
            continue;
        line.remove(marks);
        line.remove(QStringLiteral("**"));
        line = line.trimmed();
        // A line that held only marks, such as "**", is empty now, and the search moves on.
        if (!line.isEmpty())
            return line;
    }
    return {};
}

void CapsuleContent::foldOutcome() {
    // Folding without a shown status is a no-op and announces nothing.
    if (!_statusShown)
        return;
    _statusShown = false;
    _announcer.announce();
}

QString CapsuleContent::pillContent() const {
    // The user is being recorded: that stays in sight above everything else.
    if (_recordingActive)
        return QStringLiteral("recording");
    if (_executing)
        return QStringLiteral("executing");
    // The user is speaking and waits to see that they are heard, music or not.
    if (_voiceListening && !_answerShown)
        return QStringLiteral("voice");
    if (_answerShown)
        return QStringLiteral("answer");
    // The outcome of the last task is what the user waits for; it outranks the music.
    if (_statusShown)
        return QStringLiteral("status");
    if (_playing)
        return QStringLiteral("playing");
    // Voice text left over after listening ended still shows, but only below status and music.
    if (!_voiceText.isEmpty())
        return QStringLiteral("voice");
    if (!_notifyText.isEmpty())
        return QStringLiteral("notification");
    return QStringLiteral("overview");
}

QString CapsuleContent::statusLine() const {
    if (!_statusText.isEmpty())
        return _statusText;
    return _success ? _texts.capsuleSuccess() : _texts.capsuleError();
}

QString CapsuleContent::executingText() const {
    if (!_statusText.isEmpty())
        return _statusText;
    return _texts.capsuleLoading();
}

double CapsuleContent::musicProgressShown() const {
    // The stored progress is kept unclamped; only the shown value is held to 0..1.
    return std::clamp(_musicProgress, 0.0, 1.0);
}

QString CapsuleContent::weatherText() const {
    // No reading is shown as none, never as fine weather.
    return _weatherDesc.isEmpty() ? QStringLiteral("—") : _weatherDesc;
}

QString CapsuleContent::temperatureText() const {
    // "--" stands for no reading and shows nothing, while "21" shows as "21°".
    return _temperature.isEmpty() || _temperature == QLatin1String("--")
               ? QString()
               : _temperature + QStringLiteral("°");
}

QString CapsuleContent::lineColorEnd() const {
    const QColor start(lineColor());
    // lighter(150) makes the end 50% brighter than the start; an invalid lineColor gives an empty
    // end color.
    return start.isValid() ? start.lighter(150).name() : QString();
}

bool CapsuleContent::lineShowsTemperature() const {
    return _temperature != QLatin1String("--") && _weatherOnLine();
}

QString CapsuleContent::clockText() const {
    return formatClock(_now());
}

QString CapsuleContent::dateText() const {
    return formatDate(_now());
}

QString CapsuleContent::formatClock(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm"));
}

QString CapsuleContent::formatDate(const QDateTime& t) {
    static const char16_t* const kWeekdays[] = {u"周一", u"周二", u"周三", u"周四",
                                                u"周五", u"周六", u"周日"};
    const QDate d = t.date();
    // An invalid date would have dayOfWeek 0 and index before the table, so it gives an empty
    // text.
    if (!d.isValid())
        return {};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the -1. A Wednesday, 5 March, gives
    // "周三 3/5".
    return QString::fromUtf16(kWeekdays[d.dayOfWeek() - 1]) + QLatin1Char(' ') +
           QString::number(d.month()) + QLatin1Char('/') + QString::number(d.day());
}

} // namespace ks
