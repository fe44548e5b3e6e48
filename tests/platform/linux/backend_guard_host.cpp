// Stands in for the host in the child-guard test: runs the backend launcher on the folder and
// ports it is given, says so on standard output, and waits to be killed. With
// KS_GUARD_HOST_BOGUS_IDS set it first reports ids that name no program as ended.
//   backend_guard_host <exe folder> <bridge port> <bridge port> <sense port>

#include "host/backend/backend_launcher.h"
#include "platform/child_process_guard.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <limits>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: backend_guard_host <exe folder> <port> <port> <port>\n");
        return 2;
    }
    ks::BackendLauncher::Options options;
    options.exeDir = args[1];
    options.bridgePorts = {args[2].toUShort(), args[3].toUShort()};
    options.sensePort = args[4].toUShort();
    ks::BackendLauncher launcher(options);
    if (qEnvironmentVariableIsSet("KS_GUARD_HOST_BOGUS_IDS")) {
        for (const std::int64_t id :
             {std::int64_t(0), std::int64_t(-1), std::numeric_limits<std::int64_t>::min(),
              std::numeric_limits<std::int64_t>::max()})
            ks::platform::childProcessGuard().programExited(id);
    }
    launcher.ensureBackends();
    std::printf("started %lld\n", static_cast<long long>(launcher.status().started.size()));
    std::fflush(stdout);
    return app.exec();
}
