#pragma once

#include <QString>

namespace ks {

// Where the agent backend lives and which interpreter runs it.
class BackendLocator {
public:
    // The file that marks a backend folder.
    static constexpr const char* kBridgeScript = "kestrova_bridge_server.py";
    // Folders examined: the executable's own and at most seven above it.
    static constexpr int kMaxLevels = 8;

    // The first folder D/core holding the bridge script, D running from `exeDir` upwards to
    // the root (examined last). Empty when none is found or `exeDir` is empty.
    static QString findCoreFolder(const QString& exeDir);
    // The bridge folder of a core folder, published to every child as KESTROVA_BRIDGE_DIR:
    // `bridge` inside it, unless the core folder is installed where this user cannot write
    // (a system package); then `kestrova/bridge` in the user's runtime folder.
    static QString bridgeFolder(const QString& coreDir);
    // The interpreter for both backend programs: the core folder's virtual environment, else
    // the interpreter shipped in core/runtime, else the bare name, found on the search path
    // when started.
    static QString chooseInterpreter(const QString& coreDir);
    static QString bareInterpreterName();
};

} // namespace ks
