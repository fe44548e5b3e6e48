// Cold start: from exec of the program to (a) its Ctrl+Space hotkey grabbed (its log line),
// (b) the capsule's line painted on the screen and (c) Ctrl+Space answered by the launcher,
// painted and holding the keyboard focus. Ten starts, each in fresh folders under a virtual
// display of its own; the median of each is printed next to its goal. Ten more starts reuse
// one set of folders, as a user's everyday start does.
// Usage: startup [path/to/kestrova_desk] [runs]
#include "desk_rig.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace ks::bench;

namespace {

constexpr double kUsableGoalMs = 300;
constexpr double kStepTimeoutMs = 20000;

struct Times {
    double hotkey = 0;
    double capsule = 0;
    double launcher = 0;
};

// The watch over one start: every step is looked at in one loop, so no step waits for
// another (Ctrl+Space goes out as soon as the hotkey is held, whether or not the capsule has
// painted yet).
std::optional<Times> coldStart(const QString& program, const QString& display,
                               const QString& folder = {}) {
    ScreenWatch x;
    if (!x.open(display)) {
        std::fprintf(stderr, "cannot watch display %s (XTest, DAMAGE)\n", qPrintable(display));
        return std::nullopt;
    }
    x.damage(0); // nothing from earlier runs
    DeskRun run(program, display, {}, folder);
    if (!run.start()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return std::nullopt;
    }
    std::optional<double> hotkey, capsule, launcher, pressed;
    bool received = false;
    unsigned long capsuleWindow = 0, mainWindow = 0;
    std::optional<double> capsuleViewable;
    std::vector<ScreenWatch::Damage> seen;
    const double until = nowMs() + kStepTimeoutMs;
    while (nowMs() < until && !(capsule && launcher)) {
        const std::vector<ScreenWatch::Damage> fresh = x.damage(5);
        seen.insert(seen.end(), fresh.begin(), fresh.end());
        if (!capsule) {
            if (!capsuleWindow)
                capsuleWindow = x.findWindow("Kestrova_Capsule");
            const std::optional<QRect> area = x.viewableArea(capsuleWindow);
            // The main window overlaps the capsule's place; only what came after the capsule
            // was mapped (give or take one turn of this loop) is the capsule's.
            if (area && !capsuleViewable)
                capsuleViewable = nowMs() - 5;
            if (area && x.drawnIn(*area)) {
                for (const auto& d : seen) {
                    if (d.at >= *capsuleViewable && d.area.intersects(*area)) {
                        capsule = d.at;
                        break;
                    }
                }
            }
        }
        if (!hotkey)
            hotkey = run.waitForLine("RegisterHotKey Ctrl+Space: result=1", 0);
        if (!hotkey)
            continue;
        // Pressed again only while the program has not received it (no hotkey line in its
        // log), so a slow paint is never toggled away by a second press.
        if (!received && (!pressed || nowMs() - *pressed > 1000)) {
            if (pressed && run.waitForLine("WM_HOTKEY: id=", 0)) {
                received = true;
            } else {
                x.press({"Control_L", "space"});
                pressed = nowMs();
                continue;
            }
        }
        if (!received)
            received = run.waitForLine("WM_HOTKEY: id=", 0).has_value();
        if (!received || launcher)
            continue;
        if (!mainWindow)
            mainWindow = x.findWindow("kestrova_desk");
        const std::optional<QRect> area = x.viewableArea(mainWindow);
        if (!area || !x.hasFocus(mainWindow) || !x.drawnIn(*area))
            continue;
        for (const auto& d : seen) {
            if (d.at >= *pressed && d.area.intersects(*area)) {
                launcher = d.at;
                break;
            }
        }
    }
    if (!hotkey || !capsule || !launcher) {
        std::fprintf(stderr, "missing: %s%s%s\n", hotkey ? "" : "hotkey grab ",
                     capsule ? "" : "capsule paint ", launcher ? "" : "launcher answer");
        return std::nullopt;
    }
    return Times{*hotkey - run.startedAt(), *capsule - run.startedAt(),
                 *launcher - run.startedAt()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = deskProgram(argc, argv);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    VirtualDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "no virtual display (Xvfb, openbox)\n");
        return 1;
    }
    // First the first start on an account (nothing kept from before), then the start a user
    // makes every day: the same folders as the run before, with what the program and the
    // graphics driver keep there.
    QTemporaryDir kept;
    for (const bool again : {false, true}) {
        std::vector<double> hotkey, capsule, launcher;
        if (again && !coldStart(program, display.name(), kept.path()))
            return 1;
        for (int i = 0; i < runs; ++i) {
            const std::optional<Times> t =
                coldStart(program, display.name(), again ? kept.path() : QString());
            if (!t)
                return 1;
            std::printf("%s %2d: hotkey %6.0f ms   capsule painted %6.0f ms   launcher %6.0f ms\n",
                        again ? "again" : "first", i + 1, t->hotkey, t->capsule, t->launcher);
            std::fflush(stdout);
            hotkey.push_back(t->hotkey);
            capsule.push_back(t->capsule);
            launcher.push_back(t->launcher);
            QThread::msleep(500);
        }
        std::printf("\nmedian of %d cold starts of %s, %s\n", runs, qPrintable(program),
                    again ? "in the folders of an earlier run" : "each in fresh folders");
        std::printf("%-40s %9.1f ms\n", "exec -> hotkey grabbed", summarize(hotkey).median);
        std::printf("%-40s %9.1f ms\n", "exec -> capsule line painted", summarize(capsule).median);
        printFigure("exec -> Ctrl+Space answered (usable)", summarize(launcher).median,
                    kUsableGoalMs, "ms");
        std::printf("\n");
    }
    return 0;
}
