#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace ks {

// What one run of a task's command came to.
struct CommandOutcome {
    bool running = false;
    bool started = true; // false: the shell could not be started (error says why)
    bool timedOut = false;
    bool crashed = false;
    int exitCode = 0;
    QString output; // standard output and error together, at most kMaxOutput bytes of it
    QString error;
    bool operator==(const CommandOutcome&) const = default;
};

// Runs one command through `/bin/sh -c` (the task's command is the user's own script, run as
// written: running it is the job), collects what it prints and stops it after the time limit.
// Owned by whoever started it; going away stops the process.
class CommandRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10 * 60 * 1000;
    static constexpr qsizetype kMaxOutput = 64 * 1024;

    CommandRun(const QString& command, int timeoutMs = kDefaultTimeoutMs,
               QObject* parent = nullptr);
    ~CommandRun() override;

    void start();
    const CommandOutcome& outcome() const { return _outcome; }

signals:
    void finished(const ks::CommandOutcome& outcome);

private:
    void _read();
    void _finish();

    QProcess _process;
    QTimer _limit;
    QString _command;
    QByteArray _output;
    CommandOutcome _outcome;
};

} // namespace ks
