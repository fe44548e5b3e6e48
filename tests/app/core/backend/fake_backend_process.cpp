// An agent backend as a process of its own, for tests that kill it: listens on a free loopback
// port, writes that port into <bridge folder>/tcp_port.txt the way a restarted backend does
// (a whole new file renamed over the old), answers "whoami" with its process id, holds every
// "hold" request, and reports on standard output: "ready <port>" once listening, then
// "got <method>" for every request it has read.
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

using namespace ks;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <bridge folder>\n", argv[0]);
        return 2;
    }
    test::FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    backend.respond("whoami", {{"pid", QCoreApplication::applicationPid()}});
    backend.hold("hold");
    QObject::connect(&backend, &test::FakeBackend::requestReceived, &app,
                     [](const QString& method) {
                         std::printf("got %s\n", qPrintable(method));
                         std::fflush(stdout);
                     });
    QSaveFile portFile(args.at(1) + QStringLiteral("/tcp_port.txt"));
    if (!portFile.open(QIODevice::WriteOnly) ||
        portFile.write(QByteArray::number(backend.port())) < 0 || !portFile.commit()) {
        std::fprintf(stderr, "cannot write the port file\n");
        return 1;
    }
    std::printf("ready %d\n", int(backend.port()));
    std::fflush(stdout);
    return app.exec();
}
