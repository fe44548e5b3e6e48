#include "platform/program_tree.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ks::platform {

bool endProgramTree(std::int64_t pid) {
    if (pid <= 0)
        return false;
    const auto id = static_cast<pid_t>(pid);
    // The guard's launch made the program the leader of its own group; its helpers share it.
    bool ended = false;
    if (::getpgid(id) == id)
        ended = ::kill(-id, SIGKILL) == 0;
    return ::kill(id, SIGKILL) == 0 || ended;
}

} // namespace ks::platform
