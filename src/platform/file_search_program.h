#pragma once

// The outside file-search program's side of the system: where programs are installed, asking
// the system's own tools about a program, starting one. Only Windows has that program; the
// Linux implementation answers "not supported" and never starts anything.

#include <memory>
#include <string>
#include <vector>

namespace ks::platform {

class FileSearchProgramHost {
public:
    struct Outcome {
        bool started = false;
        bool finished = false; // false on time-out; the command was then ended
        int exitCode = -1;
        std::string output; // standard output, as the program wrote it
        std::string error;  // why it did not start or finish, for the log
    };

    virtual ~FileSearchProgramHost() = default;
    virtual bool supported() const = 0;
    // An environment variable in UTF-8; empty when unset.
    virtual std::string environment(const char* name) const = 0;
    // The folder of the running executable.
    virtual std::string applicationFolder() const = 0;
    // True for an existing file (not a folder).
    virtual bool fileExists(const std::string& path) const = 0;
    // Runs a command, collects its standard output and waits at most `timeoutMs` for it to end;
    // `viaShell` hands the command to the system's command interpreter. Blocking: call it from
    // a worker.
    virtual Outcome run(const std::string& program, const std::vector<std::string>& arguments,
                        bool viaShell, int timeoutMs) = 0;
    // Starts a program that lives on by itself; nothing waits for it.
    virtual bool startDetached(const std::string& program,
                               const std::vector<std::string>& arguments, std::string* error) = 0;
};

std::unique_ptr<FileSearchProgramHost> createFileSearchProgramHost();

} // namespace ks::platform
