/*
 * Ends every running program with a given image name that runs as the same user as this process.
 * It takes a process snapshot, matches names, and compares each match's token user SID with its
 * own, byte for byte.
 */
#include "platform/end_programs.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/win_text.h"

#include <vector>
#include <windows.h>
// Builds on the declarations of <windows.h>.
#include <tlhelp32.h>

namespace ks::platform {

using windows_impl::UniqueHandle;
using windows_impl::widen;

namespace {

// The user a process runs as, as the bytes of its security identifier; empty when unknown.
std::vector<unsigned char> userOf(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw))
        return {};
    UniqueHandle token(raw);
    DWORD size = 0;
    // This first call only learns the buffer size. A size of 0 means the query failed.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(sid);
    // Copies the SID out, because it points into the buffer, which is freed when this function
    // returns.
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

} // namespace

bool endProgramsNamed(const std::string& imageName) {
    const std::wstring wanted = widen(imageName);
    if (wanted.empty())
        return false;
    const std::vector<unsigned char> me = userOf(GetCurrentProcess());
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // Without our own SID, every process whose user cannot be read would compare equal as empty,
    // so nothing is done.
    if (!snapshot || me.empty())
        return false;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // Compares only the executable file name, ignoring case: "notepad.exe" matches
        // "NOTEPAD.EXE".
        if (entry.th32ProcessID == self ||
            CompareStringOrdinal(entry.szExeFile, -1, wanted.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        UniqueHandle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                                         FALSE, entry.th32ProcessID));
        // Only this user's programs, as an administrator's request would reach others' too.
        if (process && userOf(process.get()) == me)
            TerminateProcess(process.get(), 1);
    }
    // True means the search ran, not that any program was found or ended.
    return true;
}

} // namespace ks::platform
