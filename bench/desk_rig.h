#pragma once

// What the whole-program benchmarks share: a virtual X display of their own, the program
// started in folders and on ports of its own, its debug log read as it grows, and an X client
// that presses keys (XTest) and sees what reaches the screen (XDamage on the root window).
// Times are milliseconds on the monotonic clock, the clock the program's debug log stamps its
// lines with, so a log line and an event seen here compare directly.

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ks::bench {

double nowMs();

struct Summary {
    double p50 = 0;
    double p95 = 0;
    double median = 0;
    double min = 0;
    double max = 0;
};
Summary summarize(std::vector<double> values);

// The program next to the benchmark's build folder, or the first argument when given.
QString deskProgram(int argc, char** argv);

// Prints one figure next to its goal: "name  value unit  goal ≤ g unit  ratio r×".
void printFigure(const char* name, double value, double goal, const char* unit);

// Xvfb on a free display number with a window manager (openbox), ended with this object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool start();
    QString name() const { return _name; }

private:
    QString _name;
    QProcess _server;
    QProcess _windowManager;
};

// One run of the program: fresh folders (home, temp, runtime), the backend on free ports,
// its debug log read as it grows. Ended (main process, then the capsule process it named in
// its log) when this goes.
class DeskRun {
public:
    // `folder`: where the run keeps its folders; empty for fresh ones of its own. A folder a
    // run before used is a start as the user knows it (settings, file index and the graphics
    // driver's shader cache are there); its old logs are removed first.
    DeskRun(QString program, QString display, QStringList extraEnvironment = {},
            QString folder = {});
    ~DeskRun();
    DeskRun(const DeskRun&) = delete;
    DeskRun& operator=(const DeskRun&) = delete;

    bool start();
    double startedAt() const { return _startedAt; }
    qint64 pid() const { return _process.processId(); }
    // The tick of the first log line holding `needle`, waiting up to `timeoutMs`.
    std::optional<double> waitForLine(const QByteArray& needle, double timeoutMs);
    // The text after `prefix` on the first line that has it, waiting up to `timeoutMs`.
    std::optional<QByteArray> waitForValue(const QByteArray& prefix, double timeoutMs);
    std::optional<qint64> capsulePid(double timeoutMs);
    void stop();

private:
    void _readLog();

    QString _program;
    QString _display;
    QStringList _extra;
    QTemporaryDir _dir;
    QString _folder;
    QProcess _process;
    double _startedAt = 0;
    QByteArray _log;
    qint64 _logRead = 0;
    std::optional<qint64> _capsule;
};

// An X client of the display: finds the program's windows, presses keys and reports the
// moments damage reaches given parts of the screen.
class ScreenWatch {
public:
    struct Damage {
        double at;
        QRect area;
    };

    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool open(const QString& display);
    // The top-level client window with this title (WM_NAME), or 0.
    unsigned long findWindow(const QByteArray& title);
    // Its area on the screen, when it is mapped and viewable.
    std::optional<QRect> viewableArea(unsigned long window);
    // Whether the input focus is on the window (or the frame the window manager put round it).
    bool hasFocus(unsigned long window);
    // Whether the pixels in `area` are not all the same (something has been drawn there).
    bool drawnIn(const QRect& area);

    // Key presses through XTest; `keysym` names are X keysym names ("space", "a").
    void press(const std::vector<QByteArray>& keysyms);

    // Damage events seen since the last call, oldest first (waits up to `timeoutMs` for one).
    std::vector<Damage> damage(double timeoutMs);
    // Waits until `done` says yes for some damage event (called with each, oldest first) or
    // for the time-out; returns the moment of the event that satisfied it.
    std::optional<double> waitDamage(double timeoutMs,
                                     const std::function<bool(const Damage&)>& done);

private:
    struct Impl;
    std::unique_ptr<Impl> _d;
};

// Private and resident memory of one process from /proc/<pid>/smaps_rollup, in kB.
struct Memory {
    qint64 rssKb = -1;
    qint64 privateKb = -1;
};
Memory memoryOf(qint64 pid);
// The process's CPU time so far (user + system), in clock ticks; -1 when it is gone.
qint64 cpuTicks(qint64 pid);

} // namespace ks::bench
