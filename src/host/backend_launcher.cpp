#include "host/backend_launcher.h"

#include "host/backend_locator.h"
#include "host/debug_log.h"
#include "host/platform/child_process_guard.h"
#include "host/port_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace ks {

Q_LOGGING_CATEGORY(lcBackend, "ks.host.backend")

namespace {

QString commandText(const QString& interpreter, const QStringList& arguments) {
    return u'"' + interpreter + QStringLiteral("\" ") + arguments.join(u' ');
}

} // namespace

const QStringList& BackendLauncher::bridgeArguments() {
    static const QStringList args{QString::fromLatin1(BackendLocator::kBridgeScript)};
    return args;
}

const QStringList& BackendLauncher::senseArguments() {
    static const QStringList args{QStringLiteral("-m"), QStringLiteral("sense.runner"),
                                  QStringLiteral("--run")};
    return args;
}

BackendLauncher::BackendLauncher(QObject* parent) : BackendLauncher(Options{}, parent) {}

BackendLauncher::BackendLauncher(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)) {}

BackendLauncher::~BackendLauncher() {
    // QProcess ends a running program when destroyed; what the program started is ended by
    // the guard when the host itself ends.
    for (auto& program : _programs)
        program->disconnect(this);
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
    platform::ChildProcessGuard& guard = platform::childProcessGuard();
    auto program = std::make_unique<QProcess>();
    program->setProgram(_status.interpreter);
    program->setArguments(arguments);
    program->setWorkingDirectory(_status.coreDir);
    // No console and no input; what the backend prints goes where the host's output goes.
    program->setStandardInputFile(QProcess::nullDevice());
    program->setProcessChannelMode(QProcess::ForwardedChannels);
    program->setChildProcessModifier([&guard] { guard.prepareChild(); });
    const QString command = commandText(_status.interpreter, arguments);
    program->start();
    if (!program->waitForStarted()) {
        // Not retried: the application module's connection attempts report the missing backend.
        DebugLog::format("[KS] backend: could not start %s: %s", qUtf8Printable(command),
                         qUtf8Printable(program->errorString()));
        qCWarning(lcBackend) << "could not start" << command << program->errorString();
        return;
    }
    const qint64 pid = program->processId();
    DebugLog::format("[KS] backend: started %s in %s (pid %lld)", qUtf8Printable(command),
                     qUtf8Printable(_status.coreDir), static_cast<long long>(pid));
    connect(program.get(), &QProcess::finished, this,
            [command, pid, &guard](int code, QProcess::ExitStatus how) {
                DebugLog::format("[KS] backend: %s ended (%s %d)", qUtf8Printable(command),
                                 how == QProcess::NormalExit ? "exit code" : "signal", code);
                guard.programExited(pid);
            });
    _status.started.append(arguments);
    _programs.push_back(std::move(program));
}

bool BackendLauncher::endShippedFileSearch(const QString& exeDir) {
    const QString shipped = exeDir + QStringLiteral("/data/everything/Everything.exe");
    if (exeDir.isEmpty() || !QFileInfo::exists(shipped))
        return false;
        // Ended by image name, forcibly, without waiting: the host is on its way out.
#ifdef Q_OS_WIN
    QProcess::startDetached(
        QStringLiteral("taskkill"),
        {QStringLiteral("/IM"), QStringLiteral("Everything.exe"), QStringLiteral("/F")});
#else
    // Here the shipped Windows program can only run under a compatibility layer.
    QProcess::startDetached(QStringLiteral("pkill"),
                            {QStringLiteral("-KILL"), QStringLiteral("-U"),
                             QString::number(::getuid()), QStringLiteral("-x"),
                             QStringLiteral("Everything.exe")});
#endif
    DebugLog::line("[KS] file-search program ended");
    return true;
}

} // namespace ks
