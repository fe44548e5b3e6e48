#pragma once

#include "app/core/backend/backend_client.h"
#include "app/core/backend/rpc_connection.h"
#include "app/core/backend/stream_subscriber.h"
#include "support/fake_backend.h"
#include "support/own_settings.h"
#include "support/test_env.h"

#include <QTemporaryDir>
#include <memory>

namespace ks::test {

// What a test of backend calls stands on: per-user folders (TEMP, LOCALAPPDATA) in a fresh
// temporary folder with settings reloaded from there, a fake agent backend whose port file
// the program finds, and the stream subscriber, connection and client that talk to it. Members
// go in reverse order: the client and connection before the backend they talk to, the
// environment last.
class BackendRig {
public:
    BackendRig();
    ~BackendRig();
    BackendRig(const BackendRig&) = delete;
    BackendRig& operator=(const BackendRig&) = delete;

    // Starts the backend and points the program's port discovery at it.
    bool start();

    QTemporaryDir dir;
    ScopedEnv env;
    // Settings read from the rig's folder.
    std::unique_ptr<OwnSettings> settings;
    StreamSubscriber subscriber;
    FakeBackend backend;
    RpcConnection connection{subscriber};
    // Its walk upwards starts in the rig's own folder: no port file of this machine answers.
    BackendClient client{connection, subscriber, nullptr, dir.filePath("app")};
};

} // namespace ks::test
