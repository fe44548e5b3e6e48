#pragma once

#include <string>

class QObject;

namespace ks {

class BackendLauncher;
class CapsuleOutbox;

// A backend that keeps crashing is left down; the user learns it once, from the capsule,
// rather than from every later request failing.
class BackendGiveUpNotice {
public:
    // The render command of the notice.
    static std::string command();
    // Sends the notice to `outbox` when `launcher` gives up: once for the launcher's life,
    // however many of its programs are given up. `context` bounds the connection (the
    // outbox's owner).
    static void connect(BackendLauncher& launcher, CapsuleOutbox& outbox, QObject* context);
};

} // namespace ks
