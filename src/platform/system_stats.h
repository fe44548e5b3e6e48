#pragma once

// What the process and performance monitors read from the running system: the processes with
// their CPU time and resident memory, the machine's CPU counters, memory, one disk's space and
// the network interfaces' byte counters; and ending a process. Qt-free like the rest of the seam.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks::platform {

struct ProcessEntry {
    std::int64_t pid = 0;
    std::int64_t parentPid = 0;
    std::string name;
    double cpuSeconds = 0; // user + system time since the process started
    double memoryMb = 0;   // resident set, MiB
};

// Cumulative CPU time of the whole machine; the load between two readings is
// 1 − Δidle / Δtotal.
struct CpuTimes {
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
};

struct MemoryInfo {
    std::uint64_t totalKb = 0;
    std::uint64_t availableKb = 0;
};

struct DiskSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0; // free for an ordinary user
};

struct NetCounters {
    std::string interfaceName;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
};

enum class EndResult {
    Ended,
    Denied,    // the system refused: not ours to end
    Gone,      // no such process (any more)
    Protected, // PID 1 or this process itself: never asked
};

class SystemStats {
public:
    virtual ~SystemStats() = default;
    // Every process that can be read; processes whose times cannot be read are left out.
    virtual std::vector<ProcessEntry> processes() const = 0;
    virtual std::optional<CpuTimes> cpuTimes() const = 0;
    virtual std::optional<MemoryInfo> memory() const = 0;
    // The disk holding the system (Linux: the root file system).
    virtual std::optional<DiskSpace> systemDisk() const = 0;
    virtual std::vector<NetCounters> netCounters() const = 0;
    // Ends the process at once (it gets no chance to refuse).
    virtual EndResult endProcess(std::int64_t pid) = 0;
    // This process's id.
    virtual std::int64_t selfPid() const = 0;
};

// Reads the running system. `procRoot` lets tests point the Linux implementation at a fixture
// tree laid out like /proc; empty = the real one.
std::unique_ptr<SystemStats> createSystemStats(const std::string& procRoot = {});

} // namespace ks::platform
