/*
 * Tests the capsule named pipe. A CapsulePipeServer creates the pipe under a unique name, and
 * accept() waits for the client whose process id it was given, cutting off any other client and
 * counting it in rejected(). A client can likewise require the server to be a given process. Each
 * side's link() sends and receives length-prefixed frames with the same 1..65536 limits as the
 * frame encoder. The capsule side runs as a copy of this program started in "pipe-client" mode.
 */
#include "platform/windows/capsule_pipe_client.h"
#include "platform/windows/capsule_pipe_server.h"
#include "test_support.h"

#include <doctest.h>
#include <optional>
#include <thread>
#include <vector>

using namespace ks::platform::windows_impl;
using namespace ks::wintest;

namespace {

std::string pipeName() {
    return R"(\\.\pipe\)" + uniqueName("KestrovaTestCapsule");
}

} // namespace

TEST_CASE("capsule pipe: only the started process is served; its frames arrive whole") {
    const std::string name = pipeName();
    CapsulePipeServer server(name);
    REQUIRE(server.create().ok);

    // A stranger (this process) gets in first.
    CapsulePipeClient stranger;
    // Without a process id, the client accepts any server.
    REQUIRE(stranger.connect(name, kPatienceMs).ok);

    // The expected peer writes "ping" in pieces that split the length field, wants "pong".
    Child capsule = startSelf({"pipe-client", name});
    REQUIRE(capsule.process);
    // Only the started child's id is accepted; the stranger's earlier connection is counted in
    // rejected().
    const PipeResult accepted = server.accept(capsule.pid, kPatienceMs);
    REQUIRE_MESSAGE(accepted.ok, accepted.error);
    CHECK(server.rejected() == 1);

    // The stranger was cut off before anything was exchanged.
    CHECK_FALSE(stranger.link().receive(kPatienceMs));
    CHECK(stranger.link().broken());

    const auto ping = server.link().receive(kPatienceMs);
    REQUIRE(ping);
    CHECK(*ping == "ping");
    REQUIRE(server.link().send("pong").ok);
    // The child exits with 0 after it receives "pong".
    CHECK(exitCodeWithin(capsule, kPatienceMs) == 0);

    // Once the capsule has gone the link reports a broken pipe instead of waiting.
    CHECK_FALSE(server.link().receive(kPatienceMs));
    CHECK(server.link().broken());
}

TEST_CASE("capsule pipe: a second server under the same name is refused") {
    const std::string name = pipeName();
    CapsulePipeServer first(name);
    REQUIRE(first.create().ok);
    CapsulePipeServer second(name);
    const PipeResult result = second.create();
    CHECK_FALSE(result.ok);
    // The name is already taken by the first server, so creating the second fails, with an error
    // that starts with the failing call's name.
    CHECK(result.error.find("CreateNamedPipe failed") == 0);
}

TEST_CASE("capsule pipe: frames flow both ways in order, bad lengths are skipped") {
    const std::string name = pipeName();
    CapsulePipeServer server(name);
    REQUIRE(server.create().ok);
    CapsulePipeClient client;
    // Both sides are this process, so each side's check of the other's process id passes.
    REQUIRE(client.connect(name, kPatienceMs, GetCurrentProcessId()).ok);
    REQUIRE(server.accept(GetCurrentProcessId(), kPatienceMs).ok);

    // The largest frame exceeds the pipe's buffer, so the reader must run while it is written.
    std::vector<std::optional<std::string>> got;
    std::thread reader([&] {
        got.push_back(client.link().receive(kPatienceMs));
        // The two receives run in the order the frames are sent.
        got.push_back(client.link().receive(kPatienceMs));
    });
    const bool sentSmall = server.link().send(R"({"cmd":"render","type":"idle"})").ok;
    // 65536 is the largest body allowed.
    const bool sentLargest = server.link().send(std::string(65536, 'm')).ok;
    reader.join();
    CHECK(sentSmall);
    CHECK(sentLargest);
    REQUIRE(got.size() == 2);
    CHECK(got[0] == std::optional<std::string>(R"({"cmd":"render","type":"idle"})"));
    CHECK(got[1] == std::optional<std::string>(std::string(65536, 'm')));

    // Four zero bytes form a frame of length zero. The server skips and counts it, and the frame
    // sent after it still arrives.
    REQUIRE(client.link().writeRaw(std::string("\0\0\0\0", 4)).ok);
    REQUIRE(client.link().send(R"({"cmd":"ready"})").ok);
    CHECK(server.link().receive(kPatienceMs) == std::optional<std::string>(R"({"cmd":"ready"})"));
    CHECK(server.link().dropped() == 1);

    // An empty body and a 65537-byte body are both refused.
    CHECK_FALSE(server.link().send("").ok);
    CHECK_FALSE(server.link().send(std::string(65537, 'm')).ok);
}

TEST_CASE("capsule pipe: a client refuses a server that is not the expected process") {
    const std::string name = pipeName();
    CapsulePipeServer server(name);
    REQUIRE(server.create().ok);
    CapsulePipeClient client;
    // Any id other than this process's own fails the check, because the server is this process.
    const PipeResult result = client.connect(name, kPatienceMs, GetCurrentProcessId() + 4);
    CHECK_FALSE(result.ok);
    CHECK(result.error == "capsule pipe server is not the expected process");
}

TEST_CASE("capsule pipe: stop() from another thread ends a waiting receive and accept") {
    const std::string name = pipeName();
    CapsulePipeServer server(name);
    REQUIRE(server.create().ok);
    CapsulePipeClient client;
    REQUIRE(client.connect(name, kPatienceMs).ok);
    REQUIRE(server.accept(GetCurrentProcessId(), kPatienceMs).ok);

    // Whether stop() lands before or during the wait, the receive must end long before its
    // deadline: nothing is ever sent.
    std::optional<std::string> got = std::string("unset");
    ULONGLONG waited = 0;
    std::thread receiver([&] {
        const ULONGLONG before = GetTickCount64();
        got = server.link().receive(10 * kPatienceMs);
        waited = GetTickCount64() - before;
    });
    server.stop();
    receiver.join();
    CHECK_FALSE(got);
    // Half of the receive's 10 × kPatienceMs deadline: the wait must end because of stop(), not
    // because of the timeout.
    CHECK(waited < 5 * kPatienceMs);
    // An ending caused by stop() is not reported as a broken pipe.
    CHECK_FALSE(server.link().broken());
    // After stop(), accept() fails as well.
    CHECK_FALSE(server.accept(GetCurrentProcessId(), 10 * kPatienceMs).ok);
}
