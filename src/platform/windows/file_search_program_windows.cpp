/*
 * Implements the file search program host with Win32 calls. Text crosses as UTF-8, is widened for
 * the system calls and is narrowed back. run() builds a command line, either for the command
 * interpreter or for the program directly, and hands it to runCollecting. startDetached() starts a
 * program without waiting for it. Buffer-sized queries grow their buffer and retry until the
 * answer fits.
 */
#include "platform/file_search_program.h"
#include "platform/windows/program_run.h"
#include "platform/windows/win_text.h"

#include <algorithm>
#include <windows.h>

namespace ks::platform {

namespace windows_impl {
namespace {

std::vector<std::wstring> widenAll(const std::vector<std::string>& texts) {
    std::vector<std::wstring> wide;
    wide.reserve(texts.size());
    for (const std::string& text : texts)
        wide.push_back(widen(text));
    return wide;
}

std::wstring modulePath() {
    // When the path does not fit, GetModuleFileNameW truncates it and returns the buffer size. So
    // n equal to the size means retry with twice the room: 260, then 520, then 1040.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Asks the system's own tools (where, tasklist) and starts the program; all of it blocking, so
// the callers run it in a worker.
class FileSearchProgramWindows final : public FileSearchProgramHost {
public:
    bool supported() const override { return true; }

    std::string environment(const char* name) const override {
        const std::wstring wideName = widen(name);
        std::wstring value(256, L'\0');
        for (;;) {
            // When the value fits, the call returns its length without the null; otherwise it
            // returns the size needed, null included. A 300-character value first returns 301, the
            // buffer grows to 301, and the second call returns 300.
            const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                    static_cast<DWORD>(value.size()));
            // An unset variable and an empty one both give "".
            if (n == 0)
                return {};
            if (n < value.size()) {
                value.resize(n);
                return narrow(value);
            }
            value.resize(n); // n is the size needed, with its terminating null
        }
    }

    std::string applicationFolder() const override {
        const std::wstring path = modulePath();
        // Cuts at the last separator of either kind: C:\Apps\k.exe gives C:\Apps, and a path with
        // no separator gives "".
        const auto cut = path.find_last_of(L"\\/");
        return cut == std::wstring::npos ? std::string() : narrow(path.substr(0, cut));
    }

    bool fileExists(const std::string& path) const override {
        if (path.empty())
            return false;
        const DWORD attributes = GetFileAttributesW(widen(path).c_str());
        // Directories do not count as files.
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    Outcome run(const std::string& program, const std::vector<std::string>& arguments,
                bool viaShell, int timeoutMs) override {
        Outcome outcome;
        const std::vector<std::wstring> wideArguments = widenAll(arguments);
        const std::wstring command =
            viaShell ? shellCommandLine(widen(program), wideArguments)
                     : commandLine(systemProgram(widen(program)), wideArguments);
        // An empty command line means the command was refused, which is the case the error text
        // describes.
        if (command.empty()) {
            outcome.error = "refused to hand " + program +
                            " to the command interpreter: its arguments hold characters it "
                            "would act on";
            return outcome;
        }
        // Negative time-outs are clamped to 0.
        RunResult ran = runCollecting(command, static_cast<unsigned long>(std::max(timeoutMs, 0)));
        outcome.started = ran.started;
        outcome.finished = ran.finished;
        // An exit code is reported only for a finished program; otherwise it is -1.
        outcome.exitCode = ran.finished ? static_cast<int>(ran.exitCode) : -1;
        outcome.output = std::move(ran.output);
        outcome.error = std::move(ran.error);
        return outcome;
    }

    bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                       std::string* error) override {
        // The program is passed as given, without going through systemProgram.
        return windows_impl::startDetached(commandLine(widen(program), widenAll(arguments)), error);
    }
};

} // namespace
} // namespace windows_impl

std::unique_ptr<FileSearchProgramHost> createFileSearchProgramHost() {
    return std::make_unique<windows_impl::FileSearchProgramWindows>();
}

} // namespace ks::platform
