// Capsule link round trip: one frame from the main process's link to the capsule's client and
// one frame back, event-driven as built, against the polling the link was first described with
// (the host reading every 20 ms, the capsule every 50 ms), simulated on the same frame count.
#include "app/capsule/bar/pipe_service.h"
#include "app/core/timer_source.h"
#include "channel/method_channel.h"
#include "host/capsule_link/capsule_link.h"
#include "host/window/window_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ks;

namespace {

struct Stats {
    double mean = 0, median = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Stats s;
    for (double x : v)
        s.mean += x;
    s.mean /= double(v.size());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return s;
}

// A frame written at a random moment waits for the reader's next poll tick: the capsule's
// (50 ms) on the way out, the host's (20 ms) on the way back; transfer time as measured.
std::vector<double> simulatedPolling(int n, double transferMs) {
    std::vector<double> out;
    out.reserve(std::size_t(n));
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < n; ++i)
        out.push_back(rng->bounded(50.0) + rng->bounded(20.0) + transferMs);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit()); // keep the link's log lines out of the way

    ChannelHub hub;
    WindowState state;
    CapsuleLink::Options options;
    options.serverName = tmp.filePath(QStringLiteral("bench.sock"));
    options.program = QStringLiteral("/bin/sleep"); // the capsule's client lives in this process
    options.arguments = {QStringLiteral("600")};
    options.acceptOnlyCapsuleProcess = false;
    CapsuleLink link(&hub, &state, options);
    if (!link.start()) {
        std::fprintf(stderr, "link did not start\n");
        return 1;
    }
    PipeService pipe(options.serverName, *TimerSource::system());
    // The capsule answers every command at once, as a button click would.
    pipe.setCommandHandler([&](const QVariantMap&) {
        pipe.send({{QStringLiteral("cmd"), QStringLiteral("button_click")},
                   {QStringLiteral("id"), QStringLiteral("next")}});
    });

    QEventLoop loop;
    std::vector<double> samples;
    samples.reserve(std::size_t(rounds));
    QElapsedTimer clock;
    int warmup = 50;
    const std::string command = R"({"cmd":"render","type":"status","text":"bench","duration":5})";
    auto fire = [&] {
        clock.start();
        link.send(command);
    };
    QObject::connect(&link, &CapsuleLink::messageReceived, &app, [&](const QByteArray& body) {
        if (!body.contains("button_click"))
            return fire(); // "ready": start
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (warmup > 0)
            --warmup;
        else
            samples.push_back(ms);
        if (int(samples.size()) >= rounds)
            loop.quit();
        else
            fire();
    });
    pipe.connect();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    link.stop();
    if (samples.empty()) {
        std::fprintf(stderr, "no round trips measured\n");
        return 1;
    }
    const Stats built = stats(samples);
    const Stats polled = stats(simulatedPolling(int(samples.size()), built.median));
    std::printf("capsule link round trip, %zu frames (ms)\n", samples.size());
    std::printf("  event-driven (built):       mean %8.3f  median %8.3f  p99 %8.3f\n", built.mean,
                built.median, built.p99);
    std::printf("  polling 20 ms / 50 ms (sim): mean %8.3f  median %8.3f  p99 %8.3f\n", polled.mean,
                polled.median, polled.p99);
    std::printf("  ratio polling / built (mean): %.1fx\n", polled.mean / built.mean);
    return 0;
}
