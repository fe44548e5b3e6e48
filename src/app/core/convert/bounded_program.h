#pragma once

#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace ks {

// One run of an outside program with a time limit. The program is tied to this process (it
// ends when we do) and, when the time is up or the run is cancelled, it is ended together
// with everything it started, so a program that stops answering never holds anything up.
class BoundedProgram : public QObject {
    Q_OBJECT
public:
    enum class End { Exited, FailedToStart, Crashed, TimedOut, Cancelled };
    struct Outcome {
        End end = End::FailedToStart;
        int exitCode = -1;
        QString errorOutput; // the end of what it wrote to standard error
        QString output;      // the end of what it wrote to standard output
    };
    // What is kept of each output stream.
    static constexpr qsizetype kOutputLimit = 16 * 1024;

    explicit BoundedProgram(QObject* parent = nullptr);
    ~BoundedProgram() override;

    bool running() const { return _process != nullptr; }
    // Starts `program`; `finished` follows exactly once: later, or at once when the program
    // cannot be started.
    void start(const QString& program, const QStringList& arguments, int timeoutMs,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // Ends the run; `finished` follows with End::Cancelled. Nothing when not running.
    void cancel();

signals:
    void finished(const ks::BoundedProgram::Outcome& outcome);

private:
    void _end(End end);
    void _finish(Outcome outcome);

    QProcess* _process = nullptr;
    qint64 _pid = 0; // kept: QProcess forgets it once the program has ended
    QTimer _timer;
    QByteArray _out;
    QByteArray _err;
};

} // namespace ks

Q_DECLARE_METATYPE(ks::BoundedProgram::Outcome)
