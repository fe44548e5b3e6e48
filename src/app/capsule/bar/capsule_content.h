#pragma once

#include "app/capsule/bar/capsule_command.h"
#include "app/capsule/bar/property_announcer.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace ks {

class S;

// What the capsule bar shows: the texts of a task's progress and outcome, the music, the voice
// transcript, the notification, the weather and the clock, and which of them the pill shows
// first. The commands change it; the shape the bar takes is not its business.
class CapsuleContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The capsule process's owner makes the bar's content.")
    // "executing", "answer", "status", "playing", "voice", "notification" or "overview".
    Q_PROPERTY(QString pillContent READ pillContent NOTIFY pillContentChanged)
    Q_PROPERTY(bool executing READ executing NOTIFY executingChanged)
    Q_PROPERTY(QString executingText READ executingText NOTIFY executingTextChanged)
    Q_PROPERTY(bool success READ success NOTIFY successChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(QString musicTitle READ musicTitle NOTIFY musicTitleChanged)
    Q_PROPERTY(QString musicArtist READ musicArtist NOTIFY musicArtistChanged)
    // Clamped to 0..1 for the progress bar.
    Q_PROPERTY(double musicProgress READ musicProgressShown NOTIFY musicProgressChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY voiceTextChanged)
    // A recording runs: the voice pill shows its level and a stop button.
    Q_PROPERTY(bool voiceListening READ voiceListening NOTIFY voiceListeningChanged)
    // A desktop recording runs: the pill shows its live text and a stop button.
    Q_PROPERTY(bool recordingActive READ recordingActive NOTIFY recordingActiveChanged)
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY recordingTextChanged)
    Q_PROPERTY(bool recordStopSent READ recordStopSent NOTIFY recordStopSentChanged)
    // The recording's loudness, 0..1; 0 while nothing records.
    Q_PROPERTY(double voiceLevel READ voiceLevel NOTIFY voiceLevelChanged)
    Q_PROPERTY(QString notifyTitle READ notifyTitle NOTIFY notifyTitleChanged)
    Q_PROPERTY(QString notifyText READ notifyText NOTIFY notifyTextChanged)
    Q_PROPERTY(QString temperature READ temperature NOTIFY temperatureChanged)
    Q_PROPERTY(QString weatherText READ weatherText NOTIFY weatherTextChanged)
    // The city the weather is for, as the user named it; empty when none is set.
    Q_PROPERTY(QString city READ city NOTIFY cityChanged)
    // "18°", or empty while there is no reading.
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY temperatureTextChanged)
    Q_PROPERTY(
        bool lineShowsTemperature READ lineShowsTemperature NOTIFY lineShowsTemperatureChanged)
    // The first line of the latest reply, while it has not been read in the card.
    Q_PROPERTY(QString answerLine READ answerLine NOTIFY answerLineChanged)
    // The latest reply is still streaming in.
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    // The user's "时钟" and "天气" cards and "线条颜色" ("" for the theme's own colours).
    Q_PROPERTY(bool clockShown READ clockShown NOTIFY clockShownChanged)
    Q_PROPERTY(bool weatherShown READ weatherShown NOTIFY weatherShownChanged)
    Q_PROPERTY(QString lineColor READ lineColor NOTIFY lineColorChanged)
    // The far end of the line's gradient in the user's colour: the same colour, lighter.
    Q_PROPERTY(QString lineColorEnd READ lineColorEnd NOTIFY lineColorEndChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextChanged)

public:
    static constexpr int kClockTickMs = 1000;

    // `texts` chooses the default texts; `now` is the local time the clock shows;
    // `weatherOnLine` says whether the user wants the temperature on the line.
    CapsuleContent(const S& texts, std::function<QDateTime()> now,
                   std::function<bool()> weatherOnLine, QObject* parent = nullptr);

    // What the user chose to see, read again at every tick: the clock card and the line's
    // colour. Without it the clock shows and the line keeps the theme's colours.
    struct Preferences {
        std::function<bool()> clock;
        std::function<QString()> lineColor;
    };
    void setPreferences(Preferences preferences) { _preferences = std::move(preferences); }

    // The clock ticks between start() and stop(), and with it whatever reads the time or the
    // setting is announced when it changes.
    void start();
    void stop();

    void apply(const capsule_cmd::UpdateProgress& command);
    void apply(const capsule_cmd::UpdateMusic& command);
    void apply(const capsule_cmd::UpdateData& command);
    void apply(const capsule_cmd::Voice& command);
    void apply(const capsule_cmd::Executing& command);
    void apply(const capsule_cmd::Outcome& command);
    void apply(const capsule_cmd::Status& command);
    void apply(const capsule_cmd::Notify& command);
    void apply(const capsule_cmd::Music& command);
    void apply(const capsule_cmd::Answer& command);
    void apply(const capsule_cmd::VoiceLevel& command);
    void apply(const capsule_cmd::Recording& command);
    // The user stopped the desktop recording on the capsule: the button goes until it ends.
    void recordStopRequested();
    bool recordStopSent() const { return _recordStopSent; }
    // The user asked the capsule to end the recording: it no longer offers to.
    void voiceStopRequested();
    // The user opened the reply in the card and closed it again: the pill no longer offers it.
    void answerRead();
    // The capsule folds back into the line: an outcome is shown once, and a later hover opens
    // the pill with whatever else there is.
    void foldOutcome();

    // A task runs or music plays: the pill shows the working sweep.
    bool busy() const { return _executing || _playing || _streaming; }

    QString pillContent() const;
    bool executing() const { return _executing; }
    QString executingText() const;
    QString statusText() const { return _statusText; }
    // The text of the "status" content: the status text, else the default for its outcome.
    QString statusLine() const;
    bool success() const { return _success; }
    QString musicTitle() const { return _musicTitle; }
    QString musicArtist() const { return _musicArtist; }
    double musicProgress() const { return _musicProgress; }
    double musicProgressShown() const;
    bool playing() const { return _playing; }
    QString voiceText() const { return _voiceText; }
    bool voiceListening() const { return _voiceListening; }
    bool recordingActive() const { return _recordingActive; }
    QString recordingText() const { return _recordingText; }
    double voiceLevel() const { return _voiceListening ? _voiceLevel : 0.0; }
    QString notifyTitle() const { return _notifyTitle; }
    QString notifyText() const { return _notifyText; }
    QString temperature() const { return _temperature; }
    QString weatherDescription() const { return _weatherDesc; }
    QString city() const { return _city; }
    QString weatherText() const;
    QString temperatureText() const;
    bool lineShowsTemperature() const;
    bool clockShown() const { return !_preferences.clock || _preferences.clock(); }
    bool weatherShown() const { return _weatherOnLine(); }
    QString lineColor() const {
        return _preferences.lineColor ? _preferences.lineColor() : QString();
    }
    QString lineColorEnd() const;
    QString answerLine() const { return _answerLine; }
    bool answerShown() const { return _answerShown; }
    bool streaming() const { return _streaming; }
    QString clockText() const;
    // The first line of a reply with text, without Markdown marks at its start, for the pill.
    static QString firstLineOf(const QString& text);
    QString dateText() const;

    // "HH:mm", and "周一 3/7" (weekday, month/day without leading zeros).
    static QString formatClock(const QDateTime& t);
    static QString formatDate(const QDateTime& t);

signals:
    void pillContentChanged();
    void executingChanged();
    void executingTextChanged();
    void successChanged();
    void statusLineChanged();
    void musicTitleChanged();
    void musicArtistChanged();
    void musicProgressChanged();
    void playingChanged();
    void voiceTextChanged();
    void voiceListeningChanged();
    void recordingActiveChanged();
    void recordingTextChanged();
    void recordStopSentChanged();
    void voiceLevelChanged();
    void notifyTitleChanged();
    void notifyTextChanged();
    void temperatureChanged();
    void weatherTextChanged();
    void cityChanged();
    void temperatureTextChanged();
    void lineShowsTemperatureChanged();
    void clockShownChanged();
    void weatherShownChanged();
    void lineColorChanged();
    void lineColorEndChanged();
    void answerLineChanged();
    void streamingChanged();
    void clockTextChanged();
    void dateTextChanged();

private:
    void _endAnswer();

    const S& _texts;
    std::function<QDateTime()> _now;
    std::function<bool()> _weatherOnLine;
    QTimer _clock;

    bool _executing = false;
    QString _statusText;
    // A status, result or error is on show until the capsule folds back into the line.
    bool _statusShown = false;
    bool _success = true;
    QString _musicTitle;
    QString _musicArtist;
    double _musicProgress = 0;
    bool _playing = false;
    QString _temperature = QStringLiteral("--");
    QString _weatherDesc;
    QString _city;
    QString _notifyTitle;
    QString _notifyText;
    QString _voiceText;
    bool _voiceListening = false;
    bool _recordingActive = false;
    bool _recordStopSent = false;
    QString _recordingText;
    double _voiceLevel = 0;
    // A reply stays on offer, also after the pill folds, until it was read or something else
    // takes its place.
    bool _answerShown = false;
    QString _answerLine;
    bool _streaming = false;

    // Last: it reads every property above when it is made.
    Preferences _preferences;
    PropertyAnnouncer _announcer{this};
};

} // namespace ks
