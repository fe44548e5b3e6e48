#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks::documents {

// The interpreter the spreadsheet work runs with, the same one that runs the agent backend:
// KESTROVA_PYTHON when set, else the backend folder's virtual environment or shipped runtime
// (a `core` folder beside or above the executable), else the bare name on the search path.
QString pythonInterpreter();

// One short Python program run with that interpreter: the code goes in with -c and every
// outside value (file paths) only as a command-line argument, never inside the code. The job
// owns its process; it ends with the process, a start failure or the time-out (the process is
// killed), and reports exactly once, unless the job is destroyed first.
class PythonJob : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool ok() const { return started && !timedOut && exitCode == 0; }
        // Why it failed, as one line for the user: the error output's last line, or what
        // happened to the process.
        QString errorText() const;
    };
    using Done = std::function<void(const Result&)>;

    static constexpr int kDefaultTimeoutMs = 60000;
    // A program that prints more than this is cut off (its output is not what we wanted).
    static constexpr qsizetype kMaxOutput = 64 * 1024 * 1024;

    explicit PythonJob(QObject* parent = nullptr);
    ~PythonJob() override;

    // `input` goes to the program's standard input (closed afterwards).
    void run(const QString& code, const QStringList& args, Done done,
             int timeoutMs = kDefaultTimeoutMs, const QByteArray& input = {});
    bool running() const;
    // Ends the process without a report.
    void cancel();

private:
    void _finish();

    QPointer<QProcess> _process;
    Done _done;
    Result _result;
    int _generation = 0;
};

} // namespace ks::documents
