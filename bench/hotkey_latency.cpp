// Hotkey and typing latency as the user sees them: a synthetic Ctrl+Space (XTest) to the
// launcher painted on the screen (XDamage) and holding the focus, and one keystroke in its
// field to the result rows painted below the bar; p50 and p95 over 50 rounds, the launcher
// folded with Escape between them. The program runs settled under a virtual display.
// Usage: hotkey_latency [path/to/kestrova_desk] [rounds]
#include "desk_rig.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace ks::bench;

namespace {

constexpr double kFrameMs = 16;
constexpr double kTimeoutMs = 3000;
// The launcher's bar (its field) is this tall; rows are painted below it.
constexpr int kBarHeight = 64;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = deskProgram(argc, argv);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    VirtualDisplay display;
    ScreenWatch x;
    if (!display.start() || !x.open(display.name())) {
        std::fprintf(stderr, "no virtual display (Xvfb, openbox)\n");
        return 1;
    }
    DeskRun run(program, display.name());
    if (!run.start() || !run.waitForLine("Capsule process ready", 30000) ||
        !run.waitForLine("showFromIdle called", 30000)) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    QThread::msleep(3000); // start-up settles (first refreshes, the file index)
    const unsigned long main = x.findWindow("kestrova_desk");
    if (!main) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }

    std::vector<double> open, typing;
    int missedOpen = 0, missedRow = 0;
    for (int i = 0; i < rounds; ++i) {
        x.damage(0);
        x.press({"Control_L", "space"});
        const double pressed = nowMs();
        const auto painted = x.waitDamage(kTimeoutMs, [&](const ScreenWatch::Damage& d) {
            const std::optional<QRect> area = x.viewableArea(main);
            return area && d.area.intersects(*area) && x.hasFocus(main) && x.drawnIn(*area);
        });
        if (painted)
            open.push_back(*painted - pressed);
        else
            ++missedOpen;
        QThread::msleep(150);
        x.damage(0);
        x.press({"r"});
        const double typed = nowMs();
        const auto row = x.waitDamage(kTimeoutMs, [&](const ScreenWatch::Damage& d) {
            const std::optional<QRect> area = x.viewableArea(main);
            return area && d.area.intersects(area->adjusted(0, kBarHeight, 0, 0));
        });
        if (row)
            typing.push_back(*row - typed);
        else
            ++missedRow;
        QThread::msleep(150);
        x.press({"Control_L", "a"});
        x.press({"BackSpace"});
        QThread::msleep(100);
        x.press({"Escape"});
        for (double until = nowMs() + 2000; nowMs() < until && x.hasFocus(main);)
            QThread::msleep(10);
        QThread::msleep(250);
    }
    const Summary o = summarize(open);
    const Summary t = summarize(typing);
    std::printf("%d rounds against %s (missed: %d opens, %d rows)\n", rounds, qPrintable(program),
                missedOpen, missedRow);
    std::printf("%-40s p50 %6.1f ms\n", "Ctrl+Space -> launcher painted", o.p50);
    printFigure("Ctrl+Space -> launcher painted, p95", o.p95, kFrameMs, "ms");
    std::printf("%-40s p50 %6.1f ms\n", "keystroke -> row painted", t.p50);
    printFigure("keystroke -> row painted, p95", t.p95, kFrameMs, "ms");
    return missedOpen + missedRow == 0 ? 0 : 1;
}
