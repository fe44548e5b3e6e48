// Keystroke-to-results latency of the launcher: from the debounced search start to the result
// list being rebuilt, over a 400,000-entry file index, with the application search answered
// by a local fake backend. The peer is the bare index query for the same text, so the ratio
// shows what the launcher adds on top (application search round trip, cards, rows).

#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "app/core/files/everything_search.h"
#include "app/core/files/file_index_codec.h"
#include "app/core/files/file_name_table.h"
#include "app/core/files/local_file_index.h"
#include "app/core/settings/hotkey_registry.h"
#include "app/core/settings/settings_notifier.h"
#include "app/view/mini/mini_window.h"
#include "app/view/mini/mini_window_ops.h"
#include "app/view/mini/mini_window_services.h"
#include "platform/fake/fake_shell.h"
#include "support/fake_backend.h"
#include "support/launcher_support.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ks;

namespace {

// Sorts a copy and takes the element at floor(p·n), capped at the last. With the 240 samples here,
// p 0.5 picks index 120 and p 0.99 picks index 237.
double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the launcher window needs no real display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TEMP", dir.filePath("tmp").toUtf8());

    const QStringList words{"report", "invoice", "photo", "notes", "budget", "draft",
                            "scan",   "summary", "plan",  "music", "video",  "backup"};
    const QStringList exts{"pdf", "docx", "png", "txt", "xlsx", "mp4", "json"};
    FileNameTable table;
    // The first word cycles with each entry and the second every 7; the number makes each name
    // unique. For i = 8: "plan_invoice_8.docx" under /home/u/d8. The table is keyed by the
    // lowercased name.
    for (int i = 0; i < 400000; ++i) {
        const QString name = QStringLiteral("%1_%2_%3.%4")
                                 .arg(words[i % words.size()], words[(i / 7) % words.size()])
                                 .arg(i)
                                 .arg(exts[i % exts.size()]);
        table.append(name.toLower(), QStringLiteral("/home/u/d%1/%2").arg(i % 500).arg(name));
    }
    LocalFileIndex::Config config;
    config.indexFile = dir.filePath("file_index.json");
    {
        QFile f(config.indexFile);
        f.open(QIODevice::WriteOnly);
        f.write(FileIndexCodec::encode(table));
    }
    LocalFileIndex index(config);
    // The spy is attached before build() so the finish signal cannot be missed; it waits up to 600
    // s.
    QSignalSpy built(&index, &LocalFileIndex::buildFinished);
    index.build();
    built.wait(600000);

    test::FakeBackend backend;
    backend.start();
    // An empty app list makes the application search a local round trip with no cards to build.
    backend.respond("app.search", {{"ok", true}, {"apps", QVariantList{}}});
    // Set before the connection objects below are created.
    qputenv("KESTROVA_BRIDGE_DIR", backend.bridgeDir().toUtf8());
    StreamSubscriber subscriber;
    RpcConnection connection(subscriber);
    BackendClient backendClient(connection, subscriber);
    // The debounce timer is advanced by hand, so no real kSearchDelayMs wait falls inside the
    // measured time.
    test::ManualTimerSource clock;
    EverythingSearch fallback({{}, 1, 50}, EverythingSystem::create());
    platform::fake::FakeShell shell;
    test::NullMiniWindowOps window;
    SettingsNotifier notifier;
    HotkeyRegistry hotkeys;
    MiniWindowServices services(
        {clock, backendClient, index, fallback, shell, window, notifier, hotkeys, {}, false});
    MiniWindow launcher(services, nullptr);
    launcher.start();

    const QStringList typed{"r",   "re",        "rep", "repo",    "report", "report_b",
                            "inv", "invoice_3", "pho", "photo_9", "xyz",    "budget_plan_1"};
    std::vector<double> ours, peer;
    for (int round = 0; round < 20; ++round) {
        for (const QString& text : typed) {
            launcher._onInput(text);
            QElapsedTimer t;
            t.start();
            // Advancing the clock by the search delay fires the debounced search at once.
            clock.advanceTo(clock.now() + MiniWindow::kSearchDelayMs);
            while (launcher.searching())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            t.start();
            (void)index.query(text);
            peer.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // Clearing the field makes the next round start typing from empty.
        launcher._onInput(QString());
    }
    std::printf("launcher keystroke-to-results over %lld indexed files (%zu keystrokes)\n",
                static_cast<long long>(index.size()), ours.size());
    std::printf("  launcher   p50 %7.2f ms   p99 %7.2f ms\n", pct(ours, 0.5), pct(ours, 0.99));
    std::printf("  index only p50 %7.2f ms   p99 %7.2f ms\n", pct(peer, 0.5), pct(peer, 0.99));
    // The 1e-6 floor keeps the ratio finite if the index query measures zero.
    std::printf("  ratio launcher/index p50 %.2f\n",
                pct(ours, 0.5) / std::max(pct(peer, 0.5), 1e-6));
    return 0;
}
