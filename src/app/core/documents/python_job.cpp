/*
 * Picks a Python interpreter and runs one short program in a child QProcess, collecting its output
 * and exit state into a Result handed to a single callback. run() first cancels any previous job,
 * then wires the process signals. Finished, a start failure or the timer each funnel into
 * _finish(), which detaches and disposes of the process, bumps _generation and fires the callback
 * once. _generation lets the timer tell whether the run it was armed for is still current.
 * cancel() also bumps it and clears the callback, so nothing is reported.
 */
#include "app/core/documents/python_job.h"

#include "app/core/log/ks_log.h"
#include "platform/python_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace ks::documents {

namespace {

// How many folders upward from the executable's folder the search for a core folder goes, counting
// the starting folder itself.
constexpr int kBackendFolderLevels = 8;

QString backendInterpreter() {
    const platform::PythonLayout& layout = platform::pythonLayout();
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < kBackendFolderLevels; ++level) {
        const QString core = dir.filePath(QStringLiteral("core"));
        // The first core folder holding the bridge script ends the search, even when neither
        // interpreter exists inside it; in that case empty is returned.
        if (QFileInfo::exists(core + QStringLiteral("/kestrova_bridge_server.py"))) {
            for (const QString& candidate :
                 {core + QStringLiteral("/.venv/") + QString::fromUtf8(layout.venvInterpreter),
                  core + QStringLiteral("/runtime/") + QString::fromUtf8(layout.interpreterFile)})
                if (QFileInfo::exists(candidate))
                    return candidate;
            break;
        }
        if (!dir.cdUp())
            break;
    }
    return {};
}

} // namespace

QString pythonInterpreter() {
    const QString chosen = qEnvironmentVariable("KESTROVA_PYTHON");
    if (!chosen.isEmpty())
        return chosen;
    const QString backend = backendInterpreter();
    if (!backend.isEmpty())
        return backend;
    const QString bare = QString::fromUtf8(platform::pythonLayout().bareName);
    const QString found = QStandardPaths::findExecutable(bare);
    // When the search path has no match, the bare name is still returned, and QProcess either
    // resolves it or fails to start.
    return found.isEmpty() ? bare : found;
}

QString PythonJob::Result::errorText() const {
    if (!started)
        return QStringLiteral("无法启动 Python（%1）").arg(pythonInterpreter());
    if (timedOut)
        return QStringLiteral("Python 没有在限定时间内完成");
    // For a Python traceback the last line is the exception itself. Blank and whitespace-only
    // lines are skipped on the way back from the end.
    const QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->trimmed().isEmpty())
            return it->trimmed();
    return QStringLiteral("Python 退出码 %1").arg(exitCode);
}

PythonJob::PythonJob(QObject* parent) : QObject(parent) {}

PythonJob::~PythonJob() {
    cancel();
}

bool PythonJob::running() const {
    return _process != nullptr;
}

void PythonJob::cancel() {
    // Moving _generation on makes a pending time-out find a stale generation and return without
    // acting.
    ++_generation;
    _done = {};
    if (QProcess* p = _process) {
        _process = nullptr;
        // Disconnecting before the kill keeps the resulting finished signal from reaching _finish
        // and reporting.
        p->disconnect(this);
        p->kill();
        // Waits up to two seconds for the killed process to end before it is deleted.
        p->waitForFinished(2000);
        delete p;
    }
}

void PythonJob::run(const QString& code, const QStringList& args, Done done, int timeoutMs,
                    const QByteArray& input) {
    cancel();
    _done = std::move(done);
    _result = {};
    // The timer below captures this value to recognise the run it belongs to.
    const int generation = ++_generation;
    auto* p = new QProcess(this);
    _process = p;
    p->setProgram(pythonInterpreter());
    p->setArguments(QStringList{QStringLiteral("-c"), code} + args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces Python's standard streams to UTF-8, matching the fromUtf8 decoding that errorText
    // applies to the error output.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
        // Output is appended only while the buffer is below kMaxOutput. Past that it is still read
        // and discarded, so the pipe keeps draining.
        if (_result.out.size() < kMaxOutput)
            _result.out += p->readAllStandardOutput();
        else
            p->readAllStandardOutput();
    });
    connect(p, &QProcess::readyReadStandardError, this, [this, p] {
        const QByteArray more = p->readAllStandardError();
        if (_result.err.size() < 256 * 1024)
            _result.err += more;
    });
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
        // Signals from a process that has since been replaced or cancelled are ignored.
        if (p != _process)
            return;
        _result.out += p->readAllStandardOutput();
        _result.err += p->readAllStandardError();
        // A crash is recorded as exit code -1, so ok() is false even though the process finished.
        _result.exitCode = status == QProcess::NormalExit ? code : -1;
        _finish();
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        // Only a start failure ends the job here; the other error kinds still end with finished.
        if (p != _process || error != QProcess::FailedToStart)
            return;
        KSLog::w(
            QStringLiteral("python: %1 did not start: %2").arg(p->program(), p->errorString()));
        _result.started = false;
        _finish();
    });
    connect(p, &QProcess::started, this, [this, p, input] {
        _result.started = true;
        // The input is written once the process has started and the channel is then closed, so a
        // script reading standard input to its end sees end of file.
        if (!input.isEmpty())
            p->write(input);
        p->closeWriteChannel();
    });
    QTimer::singleShot(timeoutMs, this, [this, generation] {
        // A run that already finished or was cancelled has moved _generation on, so this time-out
        // does nothing.
        if (generation != _generation || !_process)
            return;
        KSLog::w(QStringLiteral("python: no answer within the time limit, stopped"));
        _result.timedOut = true;
        _process->kill();
        _process->waitForFinished(2000);
        _finish();
    });
    p->start();
}

// _process and _done are cleared before the callback runs, so the callback may start a new run on
// this same job.
void PythonJob::_finish() {
    QProcess* p = _process;
    _process = nullptr;
    ++_generation;
    if (p) {
        p->disconnect(this);
        p->deleteLater();
    }
    Done done = std::move(_done);
    _done = {};
    if (done)
        done(_result);
}

} // namespace ks::documents
