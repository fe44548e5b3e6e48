// The system monitors' readings from /proc (processes, CPU, memory, network counters) and
// statvfs (disk space); ending a process is a SIGKILL, as a forced end is on other systems.
#include "platform/system_stats.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ks::platform {

namespace {

// Reads the whole file into a string. A missing or unreadable file gives an empty string, which
// every caller treats as no data: keyedNumber finds no key, and cpuTimes fails on the label.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// True only for a non-empty run of ASCII digits. processes() uses it to keep only the numeric
// /proc entries, so std::stoll never sees a name such as self.
bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a "Key:   1234 kB" line of a status-like file, in the file's unit.
std::optional<std::uint64_t> keyedNumber(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must be followed directly by a colon, so key "Vm" does not match a line
        // "VmRSS:", because the next character there is 'R', not ':'.
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() ||
            line[key.size()] != ':')
            continue;
        std::istringstream value(line.substr(key.size() + 1));
        std::uint64_t n = 0;
        if (value >> n)
            return n;
        // The first line with the key decides the result: a value that is not a number gives
        // nullopt, and later lines are not searched.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string keyedText(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Matches "key:" as a line prefix, then trims the spaces and tabs after the colon, so
        // "Name:\tbash" gives "bash". A key with an empty value gives "".
        if (line.compare(0, key.size() + 1, key + ":") != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        const auto first = value.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : value.substr(first);
    }
    return {};
}

class LinuxSystemStats final : public SystemStats {
public:
    // An empty root selects /proc, and any other root is read with the same layout. _ticks is the
    // number of clock ticks per second; it falls back to 100 when sysconf fails, so the cpuSeconds
    // division always has a positive divisor.
    explicit LinuxSystemStats(std::string root)
        : _root(root.empty() ? std::string("/proc") : std::move(root)),
          _ticks(static_cast<double>(sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100)) {}

    std::vector<ProcessEntry> processes() const override {
        std::vector<ProcessEntry> list;
        std::error_code ec;
        // With the error_code overload, a missing root yields an empty list instead of an
        // exception. A process that exits during the scan makes _process fail, and that entry is
        // skipped.
        for (const auto& dir : std::filesystem::directory_iterator(_root, ec)) {
            const std::string id = dir.path().filename().string();
            if (!allDigits(id))
                continue;
            if (auto entry = _process(dir.path().string(), std::stoll(id)))
                list.push_back(std::move(*entry));
        }
        return list;
    }

    std::optional<CpuTimes> cpuTimes() const override {
        std::istringstream in(readFile(_root + "/stat"));
        std::string label;
        // Only the aggregate first line, labelled "cpu", is read. Per-core lines such as "cpu0"
        // fail this check.
        if (!(in >> label) || label != "cpu")
            return std::nullopt;
        // user nice system idle iowait irq softirq steal (guest time is inside user already)
        std::uint64_t v[8] = {};
        int read = 0;
        for (; read < 8 && (in >> v[read]); ++read) {
        }
        // At least user, nice, system and idle are required. Idle counts idle plus iowait when
        // present, so "cpu 100 0 50 800 50 0 0 0" gives total 1000 and idle 850.
        if (read < 4)
            return std::nullopt;
        CpuTimes t;
        for (int i = 0; i < read; ++i)
            t.total += v[i];
        t.idle = v[3] + (read > 4 ? v[4] : 0);
        return t;
    }

    std::optional<MemoryInfo> memory() const override {
        const std::string text = readFile(_root + "/meminfo");
        const auto total = keyedNumber(text, "MemTotal");
        if (!total)
            return std::nullopt;
        MemoryInfo m;
        m.totalKb = *total;
        if (const auto available = keyedNumber(text, "MemAvailable"))
            m.availableKb = *available;
        else // kernels before 3.14
            m.availableKb = keyedNumber(text, "MemFree").value_or(0) +
                            keyedNumber(text, "Cached").value_or(0) +
                            keyedNumber(text, "Buffers").value_or(0);
        return m;
    }

    std::optional<DiskSpace> systemDisk() const override {
        struct statvfs s {};
        if (statvfs("/", &s) != 0)
            return std::nullopt;
        // Total is f_blocks times f_frsize, and available uses f_bavail, the blocks usable without
        // privileges, not f_bfree. For example, 1000 blocks of 4096 bytes give 4,096,000 bytes.
        return DiskSpace{std::uint64_t(s.f_blocks) * s.f_frsize,
                         std::uint64_t(s.f_bavail) * s.f_frsize};
    }

    std::vector<NetCounters> netCounters() const override {
        std::vector<NetCounters> list;
        std::istringstream lines(readFile(_root + "/net/dev"));
        std::string line;
        while (std::getline(lines, line)) {
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue; // the two header lines
            NetCounters c;
            c.interfaceName = line.substr(0, colon);
            // Interface names are right-aligned with leading spaces in the file, so the padding is
            // stripped.
            c.interfaceName.erase(0, c.interfaceName.find_first_not_of(' '));
            std::istringstream fields(line.substr(colon + 1));
            std::uint64_t v[9] = {};
            int read = 0;
            for (; read < 9 && (fields >> v[read]); ++read) {
            }
            // Lines with fewer than nine numbers are dropped. Receive has eight columns, so the
            // first number is received bytes and the ninth is sent bytes: "eth0: 1500 10 0 0 0 0 0
            // 0 900 …" gives 1500 and 900.
            if (read < 9)
                continue;
            c.receivedBytes = v[0];
            c.sentBytes = v[8];
            list.push_back(std::move(c));
        }
        return list;
    }

    EndResult endProcess(std::int64_t pid) override {
        // kill() with 0 or a negative pid signals whole process groups, pid 1 is init, and our own
        // pid would kill this program. All of these return Protected without any system call.
        if (pid <= 1 || pid == selfPid())
            return EndResult::Protected;
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            return EndResult::Ended;
        // ESRCH means the process no longer exists. Any other failure, such as EPERM, is reported
        // as Denied.
        return errno == ESRCH ? EndResult::Gone : EndResult::Denied;
    }

    std::int64_t selfPid() const override { return static_cast<std::int64_t>(::getpid()); }

private:
    std::optional<ProcessEntry> _process(const std::string& dir, std::int64_t pid) const {
        const std::string stat = readFile(dir + "/stat");
        // "pid (name) state ppid …": the name may hold spaces and parentheses.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            return std::nullopt;
        // The text after ')' starts with the state field, so index i of fields is field i+3 of the
        // line. That makes fields[1] the parent pid and fields[11] and fields[12] utime and stime.
        std::istringstream rest(stat.substr(close + 1));
        std::string field;
        std::vector<std::string> fields;
        // Only the first 13 fields are collected. A shorter or empty line, as from a process that
        // has just exited, gives nullopt.
        while (fields.size() < 13 && rest >> field)
            fields.push_back(field);
        if (fields.size() < 13)
            return std::nullopt;
        ProcessEntry e;
        e.pid = pid;
        // std::stoll and std::stoull throw on malformed or out-of-range text, and such a process
        // is skipped instead of ending the scan.
        try {
            e.parentPid = std::stoll(fields[1]);
            // utime and stime are fields 14 and 15 of the line, counted from the pid.
            e.cpuSeconds = double(std::stoull(fields[11]) + std::stoull(fields[12])) / _ticks;
        } catch (const std::exception&) {
            return std::nullopt;
        }
        const std::string status = readFile(dir + "/status");
        e.name = keyedText(status, "Name");
        // The status Name is preferred. When status is unreadable or has no name, the name between
        // the parentheses of stat is used.
        if (e.name.empty())
            e.name = stat.substr(open + 1, close - open - 1);
        // VmRSS is in kB, so dividing by 1024 gives MiB: 204800 kB becomes 200. A missing VmRSS
        // line gives 0.
        e.memoryMb = double(keyedNumber(status, "VmRSS").value_or(0)) / 1024.0;
        return e;
    }

    std::string _root;
    double _ticks;
};

} // namespace

// An empty procRoot means /proc, as the constructor decides.
std::unique_ptr<SystemStats> createSystemStats(const std::string& procRoot) {
    return std::make_unique<LinuxSystemStats>(procRoot);
}

} // namespace ks::platform
