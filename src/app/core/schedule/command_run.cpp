/*
 * Wraps a QProcess running a shell command, with a single-shot timer as the time limit. Output is
 * read as it arrives and capped. _finish, reached from a normal exit or a failed start, emits
 * finished once per start.
 */
#include "command_run.h"

namespace ks {

CommandRun::CommandRun(const QString& command, int timeoutMs, QObject* parent)
    : QObject(parent), _command(command) {
    _process.setProgram(QStringLiteral("/bin/sh"));
    _process.setArguments({QStringLiteral("-c"), command});
    _process.setProcessChannelMode(QProcess::MergedChannels);
    // Input from the null device gives a reading command end-of-file instead of leaving it waiting
    // until the limit.
    _process.setStandardInputFile(QProcess::nullDevice());
    _limit.setSingleShot(true);
    _limit.setInterval(timeoutMs);
    connect(&_limit, &QTimer::timeout, this, [this] {
        // timedOut is set before kill so that _finish does not report the resulting crash exit as
        // a crash.
        _outcome.timedOut = true;
        _process.kill();
    });
    connect(&_process, &QProcess::readyRead, this, &CommandRun::_read);
    connect(&_process, &QProcess::finished, this, [this] { _finish(); });
    connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        _outcome.started = false;
        _outcome.error = _process.errorString();
        _finish();
    });
}

CommandRun::~CommandRun() {
    if (_process.state() != QProcess::NotRunning) {
        // Disconnecting first keeps the kill from reaching _finish and emitting during
        // destruction.
        _process.disconnect(this);
        _process.kill();
        _process.waitForFinished(1000);
    }
}

void CommandRun::start() {
    _outcome = {};
    _outcome.running = true;
    _limit.start();
    _process.start();
}

void CommandRun::_read() {
    const QByteArray chunk = _process.readAll();
    // Example: with 65,000 bytes kept, a 2,000-byte chunk adds only 536; later chunks are read and
    // discarded so the pipe keeps draining.
    if (_output.size() < kMaxOutput)
        _output += chunk.left(kMaxOutput - _output.size());
}

void CommandRun::_finish() {
    if (!_outcome.running)
        return;
    _limit.stop();
    _read();
    _outcome.running = false;
    if (_outcome.started) {
        _outcome.crashed = _process.exitStatus() == QProcess::CrashExit && !_outcome.timedOut;
        _outcome.exitCode = _process.exitCode();
    }
    _outcome.output = QString::fromUtf8(_output);
    emit finished(_outcome);
}

} // namespace ks
