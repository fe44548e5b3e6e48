/*
 * Provides the fixtures the whole-program benchmarks share: a private Xvfb display with a window
 * manager, one launched run of the program in its own folders with its debug log read as it grows,
 * and an X client that finds windows, injects keys and timestamps damage on the root window. A
 * benchmark starts VirtualDisplay first, then hands its name to DeskRun and to ScreenWatch::open.
 * It then compares log ticks from waitForLine with damage moments from waitDamage, both on the
 * monotonic clock. DeskRun keeps the log text read so far in _log and its byte offset in _logRead,
 * so every later search sees all earlier lines. memoryOf and cpuTicks read /proc for a pid such as
 * DeskRun::pid or capsulePid.
 */
#include "desk_rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace ks::bench {

// CLOCK_MONOTONIC keeps intervals immune to wall-clock changes; e.g. 12 s and 500000 ns give
// 12000.5 ms.
double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Sorts a copy and picks percentiles by nearest rank over indices 0..n-1: with 11 values p95 reads
// index 0.95*10+0.5 truncated, which is 10 (the max). The median averages the two middle values
// for an even count, so with 4 values p50 is v[2] while median is (v[1]+v[2])/2. An empty input
// returns all zeros.
Summary summarize(std::vector<double> v) {
    Summary s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[size_t(q * double(v.size() - 1) + 0.5)];
    };
    s.p50 = at(0.50);
    s.p95 = at(0.95);
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

// An explicit first argument wins; otherwise the program is expected one folder above the
// benchmark executable's own folder.
QString deskProgram(int argc, char** argv) {
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../kestrova_desk"));
}

// A ratio above 1 means over goal; e.g. 150 ms against a 100 ms goal prints ratio 1.50x with the
// "(over)" tag. The flush makes each figure appear at once even when stdout is piped.
void printFigure(const char* name, double value, double goal, const char* unit) {
    std::printf("%-40s %9.1f %-3s goal <= %7.1f %-3s ratio %5.2fx%s\n", name, value, unit, goal,
                unit, value / goal, value <= goal ? "" : "  (over)");
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------

VirtualDisplay::VirtualDisplay() = default;

// Stops the window manager before the X server it is connected to; each gets terminate, then kill
// if it has not exited within 3 s.
VirtualDisplay::~VirtualDisplay() {
    for (QProcess* p : {&_windowManager, &_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(1000);
        }
    }
}

// Picks a random display number in 200..799 whose X lock file does not exist, starts Xvfb there at
// 1920x1080x24 without TCP, and polls up to 100 times at 50 ms (about 5 s) until a connection
// succeeds. Only then is openbox started with DISPLAY set to the new server. A server that exits
// or never accepts is killed and another number is tried, for up to 20 attempts.
bool VirtualDisplay::start() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int number = 200 + int(QRandomGenerator::global()->bounded(600));
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        _name = QStringLiteral(":%1").arg(number);
        _server.setProgram(QStringLiteral("Xvfb"));
        _server.setArguments({_name, QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _server.setStandardOutputFile(QProcess::nullDevice());
        _server.start();
        // A server that cannot even be launched ends all attempts, since a different number would
        // not change that.
        if (!_server.waitForStarted(5000))
            return false;
        const QByteArray name = _name.toLatin1();
        for (int i = 0; i < 100; ++i) {
            if (Display* d = XOpenDisplay(name.constData())) {
                XCloseDisplay(d);
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("DISPLAY"), _name);
                _windowManager.setProcessEnvironment(env);
                _windowManager.setStandardOutputFile(QProcess::nullDevice());
                _windowManager.setStandardErrorFile(QProcess::nullDevice());
                _windowManager.start(QStringLiteral("openbox"), {});
                _windowManager.waitForStarted(5000);
                QThread::msleep(300); // the window manager takes over the root window
                return true;
            }
            // A server that has exited will never accept a connection, so the number is abandoned
            // at once instead of waiting out the poll.
            if (_server.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        _server.kill();
        _server.waitForFinished(1000);
    }
    return false;
}

// ---------------------------------------------------------------------------------------

namespace {

// Listening on port 0 lets the kernel choose an unused loopback port; the number is read while the
// listener still holds it, and the listener closes when the function returns.
int freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// The program path is made absolute so it does not depend on the working directory the child is
// later given.
DeskRun::DeskRun(QString program, QString display, QStringList extra, QString folder)
    : _program(QFileInfo(program).absoluteFilePath()), _display(std::move(display)),
      _extra(std::move(extra)), _folder(std::move(folder)) {}

// Going out of scope ends the main process and the capsule pid it logged.
DeskRun::~DeskRun() {
    stop();
}

// Uses the caller's folder when given, else the temporary folder, and fails only if neither is
// usable. Old debug logs are deleted first so waitForLine cannot match lines from an earlier run
// in a reused folder. A private home with a few placeholder files is created, and the home,
// config, cache, data, temp and runtime variables are pointed inside the folder.
bool DeskRun::start() {
    if (_folder.isEmpty() && !_dir.isValid())
        return false;
    const QString work = _folder.isEmpty() ? _dir.path() : _folder;
    for (const char* log : {"ks_debug.log", "ks_ui_debug.log", "ks_wm.log"})
        QFile::remove(work + u'/' + QLatin1String(log));
    const QString home = work + QStringLiteral("/home");
    for (const char* sub : {"local", "run", "home/Documents", "home/Desktop", "home/Downloads",
                            "home/.config", "home/.cache", "home/.local/share"})
        QDir().mkpath(work + u'/' + QLatin1String(sub));
    // The runtime folder gets owner-only permissions, as XDG_RUNTIME_DIR is expected to have; Qt
    // warns about a runtime directory with wider ones.
    QFile::setPermissions(work + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* f : {"Documents/report_2024_q3.pdf", "Documents/report_notes.md",
                          "Desktop/report_slides.pptx", "Downloads/report_archive.zip"}) {
        QFile file(home + u'/' + QLatin1String(f));
        if (file.open(QIODevice::WriteOnly))
            file.write("bench\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These are removed so whatever the parent shell set for them does not reach the run;
    // QT_QPA_PLATFORM is set again to xcb below.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KESTROVA_BRIDGE_DIR"));
    env.remove(QStringLiteral("KESTROVA_CAPSULE"));
    const QList<std::pair<const char*, QString>> vars{
        {"DISPLAY", _display},
        {"QT_QPA_PLATFORM", QStringLiteral("xcb")},
        {"LOCALAPPDATA", work + QStringLiteral("/local")},
        {"TEMP", work},
        {"TMPDIR", work},
        {"XDG_RUNTIME_DIR", work + QStringLiteral("/run")},
        {"HOME", home},
        {"USERPROFILE", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        // Ports of its own, so a Kestrova running on this machine is neither found nor hit.
        {"KESTROVA_BRIDGE_PORT", QStringLiteral("0")},
        {"KESTROVA_SENSE_PORT", QString::number(freePort())},
    };
    for (const auto& [name, value] : vars)
        env.insert(QLatin1String(name), value);
    // Extra assignments are applied last, so they override any variable above. Each is split at
    // its first '=', so "A=b=c" sets A to "b=c".
    for (const QString& assignment : _extra) {
        const qsizetype eq = assignment.indexOf(u'=');
        env.insert(assignment.left(eq), assignment.mid(eq + 1));
    }
    _process.setProcessEnvironment(env);
    _process.setWorkingDirectory(work);
    // The program's standard output and error are kept as main.out and main.err in the run folder.
    _process.setStandardOutputFile(work + QStringLiteral("/main.out"));
    _process.setStandardErrorFile(work + QStringLiteral("/main.err"));
    _process.setProgram(_program);
    // Taken just before launch, so a log tick minus startedAt() measures from the moment the
    // process was requested.
    _startedAt = nowMs();
    _process.start();
    // Waits up to 10 s for the launch itself only; readiness is found through log lines.
    return _process.waitForStarted(10000);
}

// Reads only the bytes past _logRead and does nothing while the file is missing or has not grown.
// A partial last line stays on disk for the next call: if 130 new bytes have their last line break
// at offset 99, 100 bytes are appended and _logRead advances by 100.
void DeskRun::_readLog() {
    QFile file((_folder.isEmpty() ? _dir.path() : _folder) + QStringLiteral("/ks_debug.log"));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= _logRead)
        return;
    file.seek(_logRead);
    const QByteArray more = file.readAll();
    // Only whole lines: the writer may be in the middle of one.
    const qsizetype end = more.lastIndexOf('\n');
    if (end < 0)
        return;
    _log += more.left(end + 1);
    _logRead += end + 1;
}

// Polls the log about every millisecond until the needle appears anywhere in what has been read,
// the deadline passes, or the process has exited. The result is the text from the start of the
// matching line up to the first " | ", so "1523.4 | window shown" yields 1523.4. The search covers
// the whole log read so far, so a needle keeps finding the same first line on later calls.
std::optional<double> DeskRun::waitForLine(const QByteArray& needle, double timeoutMs) {
    const double until = nowMs() + timeoutMs;
    for (;;) {
        _readLog();
        const qsizetype at = _log.indexOf(needle);
        if (at >= 0) {
            // lastIndexOf gives -1 when the match is on the first line, and the +1 turns that into
            // offset 0.
            const qsizetype begin = _log.lastIndexOf('\n', at) + 1;
            const qsizetype bar = _log.indexOf(" | ", begin);
            return _log.mid(begin, bar - begin).toDouble();
        }
        if (nowMs() > until || _process.state() == QProcess::NotRunning)
            return std::nullopt;
        QThread::usleep(1000);
    }
}

// Lets waitForLine do the waiting, then finds the first occurrence of the prefix again and returns
// the rest of that line trimmed; e.g. "...pid=4211" gives "4211". Because _readLog only appends
// whole lines, that line is known to end in a line break.
std::optional<QByteArray> DeskRun::waitForValue(const QByteArray& prefix, double timeoutMs) {
    if (!waitForLine(prefix, timeoutMs))
        return std::nullopt;
    const qsizetype at = _log.indexOf(prefix) + prefix.size();
    const qsizetype end = _log.indexOf('\n', at);
    return _log.mid(at, end - at).trimmed();
}

// The pid is looked up once and cached; a failed lookup leaves the cache empty so a later call
// waits again, and stop() clears it.
std::optional<qint64> DeskRun::capsulePid(double timeoutMs) {
    if (!_capsule) {
        if (const auto value = waitForValue("Capsule process started, pid=", timeoutMs))
            _capsule = value->toLongLong();
    }
    return _capsule;
}

// Ends the main process first: terminate, then kill if it is still running after 5 s.
void DeskRun::stop() {
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }
    // The capsule process ends with its link; one that lingers is ended here.
    if (_capsule && *_capsule > 0 && ::kill(pid_t(*_capsule), 0) == 0) {
        ::kill(pid_t(*_capsule), SIGTERM);
        // Signal 0 only tests whether the pid still exists; after SIGTERM it is checked up to 50
        // times 20 ms apart, about 1 s, before SIGKILL.
        for (int i = 0; i < 50 && ::kill(pid_t(*_capsule), 0) == 0; ++i)
            QThread::msleep(20);
        ::kill(pid_t(*_capsule), SIGKILL);
    }
    _capsule.reset();
}

// ---------------------------------------------------------------------------------------

struct ScreenWatch::Impl {
    Display* display = nullptr;
    Window root = 0;
    // Base number of the Damage extension's events; XDamageNotify is added to it to recognise a
    // damage event.
    int damageEvent = 0;
    ::Damage damage = 0;
    Atom netWmName = 0;
    Atom utf8 = 0;
};

ScreenWatch::ScreenWatch() : _d(std::make_unique<Impl>()) {}

// The damage object is destroyed before its connection is closed; a watch that was never opened
// holds no display and does nothing here.
ScreenWatch::~ScreenWatch() {
    if (_d->display) {
        if (_d->damage)
            XDamageDestroy(_d->display, _d->damage);
        XCloseDisplay(_d->display);
    }
}

// Fails when the display cannot be opened or lacks the Damage or XTest extension; a connection
// opened before such a failure is closed by the destructor. Raw-rectangle reporting sends an event
// for each drawing operation, which is what damage() timestamps. XSync waits until the server has
// created the damage object, so drawing after open() is reported.
bool ScreenWatch::open(const QString& display) {
    _d->display = XOpenDisplay(display.toLatin1().constData());
    if (!_d->display)
        return false;
    int error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(_d->display, &_d->damageEvent, &error) ||
        !XTestQueryExtension(_d->display, &error, &error, &major, &minor))
        return false;
    _d->root = DefaultRootWindow(_d->display);
    // The root's damage includes every window drawn onto the screen below it.
    _d->damage = XDamageCreate(_d->display, _d->root, XDamageReportRawRectangles);
    _d->netWmName = XInternAtom(_d->display, "_NET_WM_NAME", False);
    _d->utf8 = XInternAtom(_d->display, "UTF8_STRING", False);
    XSync(_d->display, False);
    return true;
}

namespace {

// XFetchName reads WM_NAME only; a window without one yields an empty title. The string Xlib
// allocated is freed before returning.
QByteArray titleOf(Display* d, Window w) {
    char* name = nullptr;
    QByteArray out;
    if (XFetchName(d, w, &name) && name)
        out = name;
    if (name)
        XFree(name);
    return out;
}

// Depth-first over the window tree: the root (depth 0) is never compared, windows at depths 1 to 3
// are, and nothing below depth 3 is visited, which reaches a client inside a window manager frame.
// Children are visited in the order XQueryTree returns them, bottom of the stacking order first,
// and the first match wins. Returns 0 when nothing matches.
Window search(Display* d, Window w, const QByteArray& title, int depth) {
    if (depth > 0 && titleOf(d, w) == title)
        return w;
    if (depth >= 3)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = search(d, children[i], title, depth + 1);
    if (children)
        XFree(children);
    return found;
}

// Returning instead of exiting matters because the default Xlib handler ends the process on an
// error such as BadWindow for a window destroyed mid-walk.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while they are looked at
}

} // namespace

// The lenient handler is installed process-wide and stays in place for every later Xlib call.
unsigned long ScreenWatch::findWindow(const QByteArray& title) {
    XSetErrorHandler(ignoreErrors);
    return search(_d->display, _d->root, title, 0);
}

// Returns nothing for 0, for a window that no longer exists, and for one that is unmapped or has
// an unmapped ancestor. The origin is translated to root coordinates because the attribute
// position is relative to the parent, which is a frame once the window manager reparents it.
std::optional<QRect> ScreenWatch::viewableArea(unsigned long window) {
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(_d->display, window, &a) || a.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(_d->display, window, _d->root, 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

// Compares the focus first with the window, then with each ancestor up to the root; a failed
// XQueryTree, such as for a destroyed window, ends the walk with false.
bool ScreenWatch::hasFocus(unsigned long window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(_d->display, &focus, &revert);
    if (focus == window)
        return true;
    // The window manager may focus its frame; the frame is an ancestor of the window.
    for (Window w = window; w && w != _d->root;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(_d->display, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == focus)
            return true;
        w = parent;
    }
    return false;
}

// Clips to screen 0 first, so an area partly off-screen is checked only where it is visible, and
// one wholly off-screen counts as not drawn. It grabs that part of the root image and compares
// every second pixel in both directions with the top-left one; a 100x100 area samples 2500 pixels.
// An area of one flat colour counts as not drawn.
bool ScreenWatch::drawnIn(const QRect& area) {
    const QRect screen(0, 0, DisplayWidth(_d->display, 0), DisplayHeight(_d->display, 0));
    const QRect r = area.intersected(screen);
    if (r.isEmpty())
        return false;
    XImage* image = XGetImage(_d->display, _d->root, r.x(), r.y(), unsigned(r.width()),
                              unsigned(r.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool differs = false;
    for (int y = 0; y < r.height() && !differs; y += 2)
        for (int x = 0; x < r.width() && !differs; x += 2)
            differs = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return differs;
}

// All names become keycodes first; the keys are pressed in order and released in reverse, so
// {"Control_L", "a"} acts as a held chord. XFlush sends the requests without waiting for the
// server to process them.
void ScreenWatch::press(const std::vector<QByteArray>& keysyms) {
    std::vector<KeyCode> codes;
    for (const QByteArray& name : keysyms)
        codes.push_back(XKeysymToKeycode(_d->display, XStringToKeysym(name.constData())));
    for (KeyCode c : codes)
        XTestFakeKeyEvent(_d->display, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(_d->display, *it, False, CurrentTime);
    XFlush(_d->display);
}

// Drains every queued event and keeps only damage notifications, each stamped with nowMs() when it
// is read rather than when the server produced it. If nothing arrived it sleeps in poll() on the
// connection's socket until data comes or the deadline passes, for at least 1 ms, then drains
// again. It returns as soon as one batch is non-empty, so a batch can hold several events; other
// event types are discarded.
std::vector<ScreenWatch::Damage> ScreenWatch::damage(double timeoutMs) {
    std::vector<Damage> out;
    const double until = nowMs() + timeoutMs;
    for (;;) {
        while (XPending(_d->display)) {
            XEvent e;
            XNextEvent(_d->display, &e);
            if (e.type == _d->damageEvent + XDamageNotify) {
                const auto& n = reinterpret_cast<const XDamageNotifyEvent&>(e);
                out.push_back({nowMs(), QRect(n.area.x, n.area.y, n.area.width, n.area.height)});
            }
        }
        const double left = until - nowMs();
        if (!out.empty() || left <= 0)
            return out;
        pollfd p{ConnectionNumber(_d->display), POLLIN, 0};
        ::poll(&p, 1, std::max(1, int(left)));
    }
}

// Asks damage() for the time left and offers each event to done in order; events after the
// satisfying one in the same batch are dropped. Returns nothing once the deadline passes without a
// match.
std::optional<double> ScreenWatch::waitDamage(double timeoutMs,
                                              const std::function<bool(const Damage&)>& done) {
    const double until = nowMs() + timeoutMs;
    for (;;) {
        const double left = until - nowMs();
        if (left <= 0)
            return std::nullopt;
        for (const Damage& d : damage(left)) {
            if (done(d))
                return d.at;
        }
    }
}

// ---------------------------------------------------------------------------------------

Memory memoryOf(qint64 pid) {
    // Both fields stay -1 when the file cannot be opened, e.g. the process is gone. A line such as
    // "Rss: 12345 kB" splits into label, number and unit; Private_Clean and Private_Dirty are
    // summed, so privateKb is at least 0 once the file opens.
    Memory m;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return m;
    qint64 priv = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Rss:")
            m.rssKb = parts[1].toLongLong();
        else if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
            priv += parts[1].toLongLong();
    }
    m.privateKb = priv;
    return m;
}

qint64 cpuTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    // Fields after the command name (which may hold spaces) start after its ')'.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the cut, index 0 is the state field (third in the file), so utime and stime, fields 14
    // and 15 of the file, sit at indices 11 and 12; fewer than 13 pieces means the line is not as
    // expected.
    if (f.size() < 13)
        return -1;
    return f[11].toLongLong() + f[12].toLongLong(); // utime, stime
}

} // namespace ks::bench
