/*
 * Runs one outside program under a single-shot timer, keeps only the last kOutputLimit bytes of
 * each output stream and turns every way a run ends into one Outcome. start wires QProcess's
 * output, finished and errorOccurred signals and registers the child with the child-process guard.
 * The timer and cancel both go through _end, which kills the program tree, collects the exit and
 * reads what is left. Every path meets in _finish, which clears _process, schedules the QProcess
 * for deletion and emits finished. The destructor kills and reaps a program still running without
 * emitting anything.
 */
#include "bounded_program.h"

#include "platform/child_process_guard.h"
#include "platform/program_tree.h"

namespace ks {

namespace {

// Installs the child guard's launch on whichever hook QProcess has on this system: a
// modifier run between fork and exec, or extra creation flags for the one system call. A
// template, so that the hook this system lacks is never looked at.
template <typename Process>
void applyLaunch(Process& process, const platform::ChildProcessGuard::Launch& launch) {
    // The requires-expression depends on the template parameter. On a QProcess without the
    // fork-exec modifier, the branch is discarded instead of failing to compile.
    if constexpr (requires { process.setChildProcessModifier(launch.inChild); }) {
        if (launch.inChild)
            process.setChildProcessModifier(launch.inChild);
    }
    if constexpr (requires { typename Process::CreateProcessArguments; }) {
        if (launch.creationFlags != 0) {
            const auto flags = launch.creationFlags;
            process.setCreateProcessArgumentsModifier(
                [flags](typename Process::CreateProcessArguments* arguments) {
                    // ORs the guard's flags into the flags QProcess has already put in the
                    // creation arguments.
                    arguments->flags |= flags;
                });
        }
    }
}

void keepTail(QByteArray& buffer, const QByteArray& more) {
    buffer += more;
    // Example: 16,000 kept bytes plus 1,000 new ones make 17,000, which are cut to the last
    // 16,384.
    if (buffer.size() > BoundedProgram::kOutputLimit)
        buffer = buffer.right(BoundedProgram::kOutputLimit);
}

} // namespace

BoundedProgram::BoundedProgram(QObject* parent) : QObject(parent) {
    _timer.setSingleShot(true);
    // A timeout ends the run like a cancel, but with End::TimedOut.
    connect(&_timer, &QTimer::timeout, this, [this] { _end(End::TimedOut); });
}

BoundedProgram::~BoundedProgram() {
    if (_process) {
        // Disconnecting first keeps the finished and errorOccurred handlers, and so _finish, from
        // running while the object is destroyed.
        _process->disconnect(this);
        platform::endProgramTree(_pid);
        _process->waitForFinished(2000);
        platform::childProcessGuard().programExited(_pid);
        delete _process;
        _process = nullptr;
    }
}

void BoundedProgram::start(const QString& program, const QStringList& arguments, int timeoutMs,
                           const QProcessEnvironment& environment) {
    // A run still going is cancelled first, so its finished (End::Cancelled) comes before anything
    // from the new run.
    if (_process)
        cancel();
    _out.clear();
    _err.clear();
    auto* process = new QProcess(this);
    _process = process;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    // Standard input is the null device, so a program that reads input gets end-of-file instead of
    // waiting until the timeout.
    process->setStandardInputFile(QProcess::nullDevice());
    platform::ChildProcessGuard& guard = platform::childProcessGuard();
    const platform::ChildProcessGuard::Launch launch = guard.prepareLaunch();
    applyLaunch(*process, launch);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { keepTail(_out, process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { keepTail(_err, process->readAllStandardError()); });
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                // Ignores signals from any process other than the current one.
                if (process != _process)
                    return;
                keepTail(_out, process->readAllStandardOutput());
                keepTail(_err, process->readAllStandardError());
                platform::childProcessGuard().programExited(_pid);
                Outcome outcome;
                outcome.end = status == QProcess::NormalExit ? End::Exited : End::Crashed;
                outcome.exitCode = code;
                _finish(outcome);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        // Only a failed start ends the run here; other errors are left to finished or the timer.
        if (process != _process || e != QProcess::FailedToStart)
            return;
        Outcome outcome;
        outcome.end = End::FailedToStart;
        outcome.errorOutput = process->errorString();
        _finish(outcome);
    });
    _pid = 0;
    // errorOccurred can already have run _finish by the time start returns. In that case _process
    // no longer equals process, and neither the pid nor the timer is set up.
    process->start();
    if (_process == process && process->processId() > 0) {
        _pid = process->processId();
        guard.adopt(launch, _pid);
    }
    // A timeout of zero or less becomes 1 ms, so the run ends almost at once instead of never.
    if (_process == process)
        _timer.start(std::max(1, timeoutMs));
}

void BoundedProgram::cancel() {
    if (_process)
        _end(End::Cancelled);
}

void BoundedProgram::_end(End end) {
    QProcess* process = _process;
    if (!process)
        return;
    process->disconnect(this);
    platform::endProgramTree(_pid);
    // SIGKILL lands at once; this only collects the exit so nothing is left behind.
    process->waitForFinished(2000);
    // Reads what the program wrote before it was killed, so timed-out and cancelled runs still
    // carry their last output.
    keepTail(_out, process->readAllStandardOutput());
    keepTail(_err, process->readAllStandardError());
    platform::childProcessGuard().programExited(_pid);
    Outcome outcome;
    outcome.end = end;
    _finish(outcome);
}

void BoundedProgram::_finish(Outcome outcome) {
    _timer.stop();
    // An error text that is already set, such as the failed-start message, wins over standard
    // error.
    if (outcome.errorOutput.isEmpty())
        outcome.errorOutput = QString::fromUtf8(_err).trimmed();
    outcome.output = QString::fromUtf8(_out).trimmed();
    QProcess* process = _process;
    _process = nullptr;
    if (process) {
        process->disconnect(this);
        // Uses deleteLater rather than delete, because _finish can run inside one of this
        // process's own signal handlers.
        process->deleteLater();
    }
    emit finished(outcome);
}

} // namespace ks
