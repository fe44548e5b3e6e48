#include "platform/linux/child_process_guard_linux.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ks::platform {

namespace {

// Records on the channel: a positive value is a process group to end with the host, a negative
// one a group to forget.
using Record = std::int32_t;

constexpr int kMaxGroups = 256;
// How often the watchdog drops groups that have ended on their own.
constexpr int kPruneSeconds = 30;

bool groupGone(pid_t group) {
    return ::kill(-group, 0) == -1 && errno == ESRCH;
}

// The watchdog's life, in the forked child of a multi-threaded process: system calls only, no
// allocation, no locks, never returns.
[[noreturn]] void runWatchdog(int channel, int hostEnd) {
    ::close(hostEnd);
    // Its own process group: Ctrl+C in the host's terminal must not end the watchdog together
    // with the host before it has done its work.
    ::setpgid(0, 0);
    ::prctl(PR_SET_NAME, "ks-child-guard", 0, 0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Hold nothing of the host's but the channel: a pipe end or socket kept open here would
    // change what the host's peers see.
    if (channel != 3) {
        ::dup2(channel, 3);
        channel = 3;
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    if (::close_range(4, ~0u, 0) != 0) {
        for (int fd = 4; fd < 1024; ++fd)
            ::close(fd);
    }

    pid_t groups[kMaxGroups];
    int count = 0;
    auto prune = [&] {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (!groupGone(groups[i]))
                groups[kept++] = groups[i];
        }
        count = kept;
    };
    auto forget = [&](pid_t group) {
        for (int i = 0; i < count; ++i) {
            if (groups[i] == group) {
                groups[i] = groups[--count];
                return;
            }
        }
    };

    struct timeval interval {};
    interval.tv_sec = kPruneSeconds;
    ::setsockopt(channel, SOL_SOCKET, SO_RCVTIMEO, &interval, sizeof interval);

    unsigned char buffer[sizeof(Record) * 64];
    std::size_t held = 0;
    for (;;) {
        const ssize_t n = ::recv(channel, buffer + held, sizeof buffer - held, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            prune();
            continue;
        }
        if (n <= 0)
            break; // end-of-file: the host is gone
        held += static_cast<std::size_t>(n);
        std::size_t used = 0;
        for (; held - used >= sizeof(Record); used += sizeof(Record)) {
            Record r;
            std::memcpy(&r, buffer + used, sizeof r);
            if (r < 0) {
                forget(-r);
            } else if (r > 0) {
                if (count == kMaxGroups)
                    prune();
                if (count < kMaxGroups)
                    groups[count++] = r;
            }
        }
        for (std::size_t i = used; i < held; ++i)
            buffer[i - used] = buffer[i];
        held -= used;
    }
    for (int i = 0; i < count; ++i)
        ::kill(-groups[i], SIGKILL);
    ::_exit(0);
}

bool sendRecord(int channel, Record r) {
    for (;;) {
        const ssize_t n = ::send(channel, &r, sizeof r, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof r))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

ChildProcessGuardLinux::ChildProcessGuardLinux() : _hostPid(::getpid()) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0)
        runWatchdog(ends[0], ends[1]);
    ::close(ends[0]);
    if (pid < 0) {
        ::close(ends[1]);
        return;
    }
    ::shutdown(ends[1], SHUT_RD);
    _watchdog = pid;
    _channel = ends[1];
}

ChildProcessGuard::Launch ChildProcessGuardLinux::prepareLaunch() {
    Launch launch;
    launch.inChild = [this]() noexcept {
        prepareChild();
    };
    return launch;
}

bool ChildProcessGuardLinux::adopt(const Launch&, std::int64_t pid) {
    // The child made its group and reported it before exec; a group of its own shows that the
    // starter applied the launch. A program already gone needs no tie.
    if (!active() || pid <= 0 || pid > INT32_MAX)
        return false;
    const pid_t group = ::getpgid(static_cast<pid_t>(pid));
    return group == static_cast<pid_t>(pid) || (group < 0 && errno == ESRCH);
}

void ChildProcessGuardLinux::prepareChild() const noexcept {
    // Group first, so that the group exists by the time the watchdog may end it.
    ::setpgid(0, 0);
    // Follows exec (also into a script's interpreter); ends this program however the host
    // ends. Set before the check below, so that no moment is left uncovered.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != _hostPid)
        ::_exit(127);
    if (_channel >= 0)
        sendRecord(_channel, static_cast<Record>(::getpid()));
    // Nothing of the host's beyond standard input and output reaches the program.
    ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
}

void ChildProcessGuardLinux::programExited(std::int64_t pid) {
    if (_channel < 0 || pid <= 0 || pid > INT32_MAX)
        return;
    // Something the program started may still run in its group; it stays tied to the host.
    if (!groupGone(static_cast<pid_t>(pid)))
        return;
    sendRecord(_channel, static_cast<Record>(-pid));
}

ChildProcessGuard& childProcessGuard() {
    static ChildProcessGuardLinux guard;
    return guard;
}

} // namespace ks::platform
