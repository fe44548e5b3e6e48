#pragma once

// Starting console programs from a program that has no console: the command line as the C
// runtime parses it back, a run that collects standard output within a time limit, and a
// detached start.

#include <string>
#include <string_view>
#include <vector>

namespace ks::platform::windows_impl {

// One argument written so that CommandLineToArgvW (and the C runtime) reads it back unchanged:
// quoted when it is empty or holds blanks or quotes, with backslashes doubled where they
// precede a quote.
std::wstring quoteArgument(std::wstring_view argument);
// The program and its arguments as one command line, each part quoted as needed.
std::wstring commandLine(std::wstring_view program, const std::vector<std::wstring>& arguments);

// A bare program name ("tasklist") as the system's own program in the system folder when one
// is there, so that a file of that name in the current folder is never run instead; anything
// else unchanged.
std::wstring systemProgram(std::wstring_view program);

// The command line for the command interpreter, which runs it as typed at its prompt: no
// AutoRun commands, outer quotes as given. Empty when an argument holds a character the
// interpreter would act on (& | < > ^ ( ) % ! or a quote), which could run other commands.
std::wstring shellCommandLine(std::wstring_view program,
                              const std::vector<std::wstring>& arguments);

struct RunResult {
    bool started = false;
    bool finished = false;
    unsigned long exitCode = 0;
    std::string output;
    std::string error;
};

// Runs `command` (its first part names the program) without a window, with no input, standard
// error discarded and standard output collected, for at most `timeoutMs`. The program and
// whatever it started are ended at the time limit, and whatever it leaves running when it ends.
RunResult runCollecting(const std::wstring& command, unsigned long timeoutMs);

// Starts `command` on its own: nothing of this process's handles, nothing waits for it.
bool startDetached(const std::wstring& command, std::string* error);

} // namespace ks::platform::windows_impl
