#include "host/backend/backend_launcher.h"

#include "host/backend/backend_locator.h"
#include "host/backend/guarded_launch.h"
#include "host/backend/port_file.h"
#include "host/debug_log.h"
#include "platform/child_process_guard.h"
#include "platform/end_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <optional>

namespace ks {

Q_LOGGING_CATEGORY(lcBackend, "ks.host.backend")

namespace {

QString commandText(const QString& interpreter, const QStringList& arguments) {
    return u'"' + interpreter + QStringLiteral("\" ") + arguments.join(u' ');
}

} // namespace

struct BackendLauncher::Program {
    QStringList arguments;
    QString command;
    std::unique_ptr<QProcess> process;
    QTimer restartTimer;
    QElapsedTimer runningFor;
    std::deque<qint64> crashTimes; // on the steady clock below, within the crash window
    QElapsedTimer clock;
    int restarts = 0; // since the last run that outlived the crash window
    qint64 pid = 0;
};

const QStringList& BackendLauncher::bridgeArguments() {
    static const QStringList args{QString::fromLatin1(BackendLocator::kBridgeScript)};
    return args;
}

const QStringList& BackendLauncher::senseArguments() {
    static const QStringList args{QStringLiteral("-m"), QStringLiteral("sense.runner"),
                                  QStringLiteral("--run")};
    return args;
}

BackendLauncher::Options BackendLauncher::optionsFromEnvironment() {
    Options options;
    const auto port = [](const char* name) -> std::optional<quint16> {
        bool ok = false;
        const int value = qEnvironmentVariable(name).trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 65535)
            return std::nullopt;
        return quint16(value);
    };
    // A program told to take another port is not looked for on the well-known one, where
    // another Kestrova of the same user may be answering.
    if (const std::optional<quint16> bridge = port("KESTROVA_BRIDGE_PORT"))
        options.bridgePorts = *bridge != 0 ? QList<quint16>{*bridge} : QList<quint16>{};
    if (const std::optional<quint16> sense = port("KESTROVA_SENSE_PORT"))
        options.sensePort = *sense;
    return options;
}

BackendLauncher::BackendLauncher(QObject* parent)
    : BackendLauncher(optionsFromEnvironment(), parent) {}

BackendLauncher::BackendLauncher(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)) {}

BackendLauncher::~BackendLauncher() {
    // QProcess ends a running program when destroyed; what the program started is ended by
    // the guard when the host itself ends. Its end is no crash to restart from.
    for (auto& program : _programs) {
        program->restartTimer.stop();
        if (program->process)
            program->process->disconnect(this);
    }
}

int BackendLauncher::restartDelayMs(int restart, int baseMs, int maxMs) {
    qint64 delay = std::max(baseMs, 0);
    for (int i = 0; i < restart && delay < maxMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, maxMs));
}

void BackendLauncher::ensureBackends() {
    _status = Status{};
    QString exeDir = _options.exeDir;
    if (exeDir.isEmpty() && QCoreApplication::instance())
        exeDir = QCoreApplication::applicationDirPath();
    const QString core = BackendLocator::findCoreFolder(exeDir);
    if (core.isEmpty()) {
        DebugLog::line("[Kestrova] core/ not found next to exe - backends skipped");
        return;
    }
    _status.coreDir = core;
    const QString bridge = BackendLocator::bridgeFolder(core);
    // In this process's own environment, so the capsule process, the backend and the
    // application module all see the same folder.
    qputenv("KESTROVA_BRIDGE_DIR", QDir::toNativeSeparators(bridge).toLocal8Bit());

    // Created now, on this thread, before any program starts (see childProcessGuard()).
    if (!platform::childProcessGuard().active())
        DebugLog::line(
            "[KS] backend: child guard unavailable; started programs may outlive the host");

    _status.portFileValue = PortFile::read(bridge + QStringLiteral("/tcp_port.txt"));
    QList<quint16> ports;
    // A value that is no TCP port is not probed: it would name some other port.
    if (_status.portFileValue > 0 && _status.portFileValue <= 65535)
        ports.append(static_cast<quint16>(_status.portFileValue));
    ports.append(_options.bridgePorts);
    ports.append(_options.sensePort);
    const QList<bool> answers = LoopbackProbe::probe(ports, _options.probeTimeoutMs);
    _status.senseRunning = answers.last();
    for (qsizetype i = 0; i + 1 < answers.size(); ++i)
        _status.bridgeRunning = _status.bridgeRunning || answers[i];
    DebugLog::format("[KS] backend: core=%s port file=%d bridge %s, sense %s", qUtf8Printable(core),
                     _status.portFileValue, _status.bridgeRunning ? "running" : "not running",
                     _status.senseRunning ? "running" : "not running");

    if (_status.bridgeRunning && _status.senseRunning)
        return;
    _status.interpreter = BackendLocator::chooseInterpreter(core);
    if (!_status.bridgeRunning)
        _start(bridgeArguments());
    if (!_status.senseRunning)
        _start(senseArguments());
}

void BackendLauncher::_start(const QStringList& arguments) {
    auto program = std::make_unique<Program>();
    program->arguments = arguments;
    program->command = commandText(_status.interpreter, arguments);
    program->clock.start();
    program->restartTimer.setSingleShot(true);
    Program* p = program.get();
    connect(&program->restartTimer, &QTimer::timeout, this, [this, p] {
        ++p->restarts;
        DebugLog::format("[KS] backend: restart %d of %s", p->restarts, qUtf8Printable(p->command));
        if (!_launch(*p))
            _onFinished(*p, -1, true);
    });
    if (!_launch(*program))
        return;
    _status.started.append(arguments);
    _programs.push_back(std::move(program));
}

bool BackendLauncher::_launch(Program& p) {
    platform::ChildProcessGuard& guard = platform::childProcessGuard();
    // The previous run's object may be the one emitting finished() right now.
    if (p.process) {
        p.process->disconnect(this);
        QProcess* old = p.process.release();
        old->setParent(this);
        old->deleteLater();
    }
    p.process = std::make_unique<QProcess>();
    QProcess* program = p.process.get();
    program->setProgram(_status.interpreter);
    program->setArguments(p.arguments);
    program->setWorkingDirectory(_status.coreDir);
    // No console and no input; what the backend prints goes where the host's output goes.
    program->setStandardInputFile(QProcess::nullDevice());
    program->setProcessChannelMode(QProcess::ForwardedChannels);
    const platform::ChildProcessGuard::Launch launch = guard.prepareLaunch();
    applyLaunch(*program, launch);
    program->start();
    const bool started = program->waitForStarted();
    // Also when the start is in doubt: a program started suspended runs only once adopted.
    const bool tied = program->processId() > 0 && guard.adopt(launch, program->processId());
    if (!started) {
        // The application module's connection attempts report the missing backend.
        DebugLog::format("[KS] backend: could not start %s: %s", qUtf8Printable(p.command),
                         qUtf8Printable(program->errorString()));
        qCWarning(lcBackend) << "could not start" << p.command << program->errorString();
        return false;
    }
    p.pid = program->processId();
    p.runningFor.start();
    DebugLog::format("[KS] backend: started %s in %s (pid %lld)", qUtf8Printable(p.command),
                     qUtf8Printable(_status.coreDir), static_cast<long long>(p.pid));
    if (!tied && guard.active())
        DebugLog::format("[KS] backend: pid %lld could not be tied to the host",
                         static_cast<long long>(p.pid));
    Program* self = &p;
    connect(program, &QProcess::finished, this,
            [this, self, &guard](int code, QProcess::ExitStatus how) {
                const bool crashed = how != QProcess::NormalExit;
                DebugLog::format("[KS] backend: %s ended (%s %d)", qUtf8Printable(self->command),
                                 crashed ? "signal" : "exit code", code);
                guard.programExited(self->pid);
                _onFinished(*self, code, crashed);
            });
    return true;
}

void BackendLauncher::_onFinished(Program& p, int code, bool crashed) {
    // A program that chose to stop is left alone; only failures are restarted.
    if (!crashed && code == 0)
        return;
    const qint64 now = p.clock.elapsed();
    // A run that outlived the crash window starts the pauses over.
    if (p.runningFor.isValid() && p.runningFor.elapsed() >= _options.crashWindowMs)
        p.restarts = 0;
    p.runningFor.invalidate();
    p.crashTimes.push_back(now);
    while (!p.crashTimes.empty() && now - p.crashTimes.front() > _options.crashWindowMs)
        p.crashTimes.pop_front();
    if (int(p.crashTimes.size()) >= _options.crashesBeforeGivingUp) {
        DebugLog::format("[KS] backend: %s crashed %d times within %d s, not restarted again",
                         qUtf8Printable(p.command), int(p.crashTimes.size()),
                         _options.crashWindowMs / 1000);
        qCWarning(lcBackend) << "giving up on" << p.command;
        if (!_gaveUpSent) {
            _gaveUpSent = true;
            emit gaveUp(p.command);
        }
        return;
    }
    const int delay = restartDelayMs(p.restarts, _options.restartBaseMs, _options.restartMaxMs);
    DebugLog::format("[KS] backend: %s will be restarted in %d ms", qUtf8Printable(p.command),
                     delay);
    p.restartTimer.start(delay);
}

bool BackendLauncher::endShippedFileSearch(const QString& exeDir) {
    const QString shipped = exeDir + QStringLiteral("/data/everything/Everything.exe");
    if (exeDir.isEmpty() || !QFileInfo::exists(shipped))
        return false;
    // Ended by image name, forcibly, without waiting: the host is on its way out. (On Linux
    // the shipped Windows program can only run under a compatibility layer.)
    platform::endProgramsNamed("Everything.exe");
    DebugLog::line("[KS] file-search program ended");
    return true;
}

} // namespace ks
