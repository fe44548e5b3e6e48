/*
 * Builds command lines that the C runtime parses back unchanged, and runs console programs without
 * a window. runCollecting ties the helpers together: makeOutputPipe gives an overlapped read end
 * and an inheritable write end, InheritedHandles limits inheritance to that write end and a NUL
 * handle, and the program starts suspended until jobFor has put it in a kill-on-close job. A wait
 * loop then reads output and watches for the process to end, until both have happened or the
 * deadline passes. shellCommandLine refuses text holding cmd.exe's special characters, and
 * startDetached starts a program that inherits no handles.
 */
#include "platform/windows/program_run.h"

#include "platform/windows/unique_handle.h"
#include "platform/windows/win_text.h"

#include <atomic>
#include <cstdint>
#include <windows.h>

namespace ks::platform::windows_impl {

namespace {

// Empty when the call fails (zero) or reports a size over MAX_PATH, which is how a buffer that is
// too small shows; systemProgram then leaves the name as given.
std::wstring systemFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// False for a missing path and for a folder, so only an existing file of that name is chosen.
bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Characters the command interpreter gives a meaning of its own, even inside an argument.
constexpr std::wstring_view kShellSpecials = L"&|<>^()%!\"\r\n";

// The pipe that carries the program's output: this end reads with time-outs (overlapped), the
// other end is what the program writes to.
struct OutputPipe {
    UniqueHandle readEnd;
    UniqueHandle writeEnd; // inheritable
    std::string error;
};

// The process id, a per-process counter and the tick count keep names distinct across threads and
// processes; FILE_FLAG_FIRST_PIPE_INSTANCE with a limit of one instance makes creation fail rather
// than share a pipe made by someone else.
OutputPipe makeOutputPipe() {
    // Atomic, so threads running programs at the same time each get their own number.
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\kestrova-run-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64());
    OutputPipe pipe;
    pipe.readEnd.reset(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536,
        0, nullptr));
    if (!pipe.readEnd) {
        pipe.error = errorText("cannot make the output pipe", GetLastError());
        return pipe;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    // The write end is opened without FILE_FLAG_OVERLAPPED and with no sharing, so the program
    // gets an ordinary synchronous handle as the pipe's only client.
    pipe.writeEnd.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!pipe.writeEnd) {
        pipe.error = errorText("cannot open the output pipe", GetLastError());
        // The read end is dropped as well, so callers need only test readEnd to know that the pipe
        // failed.
        pipe.readEnd.reset();
    }
    return pipe;
}

// Hands exactly the listed handles to the new process, not every inheritable handle this
// process happens to have open (another thread's pipe, say).
class InheritedHandles {
public:
    // The first call only reports the needed byte count; the buffer is rounded up to whole 8-byte
    // words, e.g. 44 bytes give (44 + 7) / 8 = 6 words.
    InheritedHandles(HANDLE* handles, std::size_t count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        _buffer.resize((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(_buffer.data());
        // On failure _list stays null, and runCollecting then starts the program without the
        // extended start-up data.
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        _list = list;
        // The size is in bytes: two handles take 16 bytes on a 64-bit build.
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                       count * sizeof(HANDLE), nullptr, nullptr)) {
            // Deleted and nulled here, so the destructor does not delete it again and callers see
            // no list.
            DeleteProcThreadAttributeList(list);
            _list = nullptr;
        }
    }
    ~InheritedHandles() {
        if (_list)
            DeleteProcThreadAttributeList(_list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    // Null when the list could not be built.
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return _list; }

private:
    std::vector<std::uint64_t> _buffer; // aligned for the list's pointers
    LPPROC_THREAD_ATTRIBUTE_LIST _list = nullptr;
};

// A job that ends the program together with whatever it started; empty when the system
// refuses one (the program alone is then ended).
UniqueHandle jobFor(HANDLE process) {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle to the job ends every process in it; this is how runCollecting's
    // job.reset() and its end of scope end leftover processes.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits)) ||
        !AssignProcessToJobObject(job.get(), process))
        job.reset();
    return job;
}

} // namespace

std::wstring quoteArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    // Each pass consumes one run of backslashes and then one other character; reaching the end of
    // the text ends the loop.
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            // Doubled, so that the closing quote stays a quote.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            // Before a quote the run is doubled, and one more backslash escapes the quote itself:
            // \" becomes \\\".
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted.push_back(argument[i]);
    }
    quoted.push_back(L'"');
    return quoted;
}

std::wstring commandLine(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    std::wstring line = quoteArgument(program);
    for (const std::wstring& argument : arguments) {
        line.push_back(L' ');
        line += quoteArgument(argument);
    }
    return line;
}

// Text with a slash, backslash or colon is already a path and stays as given. A name with no dot
// gets .exe: tasklist becomes <system folder>\tasklist.exe. When no such file exists, the bare
// name is returned unchanged.
std::wstring systemProgram(std::wstring_view program) {
    if (program.empty() || program.find_first_of(L"\\/:") != std::wstring_view::npos)
        return std::wstring(program);
    const std::wstring folder = systemFolder();
    if (folder.empty())
        return std::wstring(program);
    std::wstring path = folder + L'\\' + std::wstring(program);
    if (program.find(L'.') == std::wstring_view::npos)
        path += L".exe";
    return isFile(path) ? path : std::wstring(program);
}

std::wstring shellCommandLine(std::wstring_view program,
                              const std::vector<std::wstring>& arguments) {
    // Empty means refused; the caller must not run an empty command line.
    if (program.find_first_of(kShellSpecials) != std::wstring_view::npos)
        return {};
    for (const std::wstring& argument : arguments) {
        if (argument.find_first_of(kShellSpecials) != std::wstring::npos)
            return {};
    }
    // /d: no AutoRun commands from the registry; /s: the outer quotes are removed and the rest
    // is run as it stands.
    return quoteArgument(systemProgram(L"cmd.exe")) + L" /d /s /c \"" +
           commandLine(systemProgram(program), arguments) + L"\"";
}

RunResult runCollecting(const std::wstring& command, unsigned long timeoutMs) {
    RunResult result;
    // Without a pipe nothing is started: started stays false and error says why.
    OutputPipe pipe = makeOutputPipe();
    if (!pipe.readEnd) {
        result.error = pipe.error;
        return result;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    // NUL is inheritable and serves as standard input and standard error; if it cannot be opened,
    // only the pipe is handed over and those two standard handles are null.
    UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr));
    HANDLE handed[2] = {pipe.writeEnd.get(), nul.get()};
    InheritedHandles inherited(handed, nul ? 2 : 1);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.get();
    startup.StartupInfo.hStdOutput = pipe.writeEnd.get();
    startup.StartupInfo.hStdError = nul.get();
    startup.lpAttributeList = inherited.list();
    // Suspended until it is in its job, so that nothing it starts escapes the time limit.
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (inherited.list())
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    std::wstring line = command; // CreateProcessW may write into it
    PROCESS_INFORMATION info{};
    // Inheritance must be TRUE for the listed handles to pass at all; when the list is present,
    // only those handles pass.
    const BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup.StartupInfo, &info);
    // Taken at once, before the handle resets below can overwrite the last error.
    const DWORD createError = GetLastError();
    // From here on only the program holds the writing end: its end is the pipe's end.
    pipe.writeEnd.reset();
    nul.reset();
    if (!created) {
        result.error = errorText("cannot start " + narrow(command), createError);
        return result;
    }
    // Owned from here on, so every later return closes the process and thread handles.
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    result.started = true;
    // The job is joined while the program is still suspended, and only then does the program run.
    UniqueHandle job = jobFor(process.get());
    ResumeThread(thread.get());

    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    char chunk[4096];
    bool pending = false;
    // Without an event, output is not read at all and the loop waits only for the process to end.
    bool endOfOutput = !event;
    bool ended = false;
    // With overlapped I/O even an immediate success signals the event, so every completion is
    // handled in the loop; any other failure, such as a broken pipe, ends the output.
    auto startRead = [&] {
        if (ReadFile(pipe.readEnd.get(), chunk, sizeof(chunk), nullptr, &overlapped) ||
            GetLastError() == ERROR_IO_PENDING)
            pending = true; // the event tells when it completes, also when it already has
        else
            endOfOutput = true;
    };
    if (!endOfOutput)
        startRead();
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Runs until both the end of output and the end of the process have been seen, or until the
    // deadline passes.
    while (!(endOfOutput && ended)) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            break;
        // Only what is still awaited is listed, so count is one or two, and the woken index maps
        // back through waits.
        HANDLE waits[2];
        DWORD count = 0;
        if (!endOfOutput)
            waits[count++] = event.get();
        if (!ended)
            waits[count++] = process.get();
        const DWORD woke =
            WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(deadline - now));
        // Any other result, such as a failed wait, leaves the loop as a time-out would.
        if (woke == WAIT_TIMEOUT || woke >= WAIT_OBJECT_0 + count)
            break;
        if (waits[woke - WAIT_OBJECT_0] == event.get()) {
            pending = false;
            DWORD got = 0;
            // The event is already signalled, so this does not wait; each completed read appends
            // its bytes and starts the next read into the same chunk.
            if (GetOverlappedResult(pipe.readEnd.get(), &overlapped, &got, FALSE)) {
                result.output.append(chunk, got);
                startRead();
            } else {
                endOfOutput = true; // every writer is gone
            }
        } else {
            // The process has ended, but its output may still arrive, so the loop keeps reading
            // until the pipe breaks.
            ended = true;
            // Whatever the program left running ends with it, which also closes the pipe.
            job.reset();
        }
    }
    // Reached after a time-out or a failed wait. The job ends the program and whatever it started;
    // without a job only the program is ended. Then up to five seconds are allowed for it to exit.
    if (!ended) {
        if (job)
            TerminateJobObject(job.get(), 1);
        else
            TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
        result.error = "timed out after " + std::to_string(timeoutMs) + " ms";
    }
    // A read still in flight points at chunk and overlapped on this stack, so it is cancelled and
    // waited for before they go out of scope.
    if (pending) {
        CancelIoEx(pipe.readEnd.get(), &overlapped);
        DWORD got = 0;
        GetOverlappedResult(pipe.readEnd.get(), &overlapped, &got, TRUE);
    }
    // exitCode is filled only when the end of the process was seen.
    result.finished = ended;
    if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
        result.exitCode = code;
    }
    return result;
}

bool startDetached(const std::wstring& command, std::string* error) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring line = command;
    PROCESS_INFORMATION info{};
    // No handle inheritance, no console, and a process group of its own.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &info)) {
        if (error)
            *error = errorText("cannot start " + narrow(command), GetLastError());
        return false;
    }
    // Both handles are closed at once; the program keeps running with nothing waiting for it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace ks::platform::windows_impl
