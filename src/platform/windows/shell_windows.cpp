/*
 * Carries out shell requests (open a file or folder, show an item in Explorer, start a program,
 * open a web address) and reports each outcome through an optional callback. Each public method
 * first checks its input: the path must exist now, or the address must pass isWebAddress. It then
 * calls the shell through execute or selectInExplorer and passes the ShellResult to report, which
 * queues the callback on _calls instead of calling it.
 */
#include "platform/windows/shell_windows.h"

#include "platform/windows/win_text.h"

#include <windows.h>
// The headers below build on the declarations of <windows.h>.
#include <shellapi.h>
#include <shlobj.h>

namespace ks::platform::windows_impl {

namespace {

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ShellResult execute(const std::wstring& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No message boxes from the shell: failures go to `done` and the log instead.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return {false, errorText("ShellExecuteEx failed for " + narrow(path), GetLastError())};
    return {true, {}};
}

// The text before the last slash of either kind: C:\a\b.txt gives C:\a, and a bare name gives an
// empty string.
std::wstring parentFolder(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

ShellResult selectInExplorer(const std::wstring& path) {
    PIDLIST_ABSOLUTE item = nullptr;
    // The path becomes a shell item list, which is freed with CoTaskMemFree once the folder call
    // is done, whatever its outcome.
    HRESULT hr = SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
    if (FAILED(hr))
        return {false, errorText("SHParseDisplayName failed", static_cast<unsigned long>(hr))};
    hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (FAILED(hr))
        return {false,
                errorText("SHOpenFolderAndSelectItems failed", static_cast<unsigned long>(hr))};
    return {true, {}};
}

} // namespace

void ShellWindows::report(Done done, ShellResult result) {
    // With no callback nothing is queued, and the result is dropped.
    if (done)
        _calls.post([done = std::move(done), result = std::move(result)] { done(result); });
}

void ShellWindows::openPath(const std::string& path, Done done) {
    const std::wstring wide = widen(path);
    // An empty path, or one that does not exist at this moment, fails without calling the shell.
    if (wide.empty() || !exists(wide))
        return report(std::move(done), {false, "no such file or folder: " + path});
    report(std::move(done), execute(wide));
}

void ShellWindows::revealPath(const std::string& path, Done done) {
    const std::wstring wide = widen(path);
    if (wide.empty() || !exists(wide))
        return report(std::move(done), {false, "no such file or folder: " + path});
    ShellResult selected = selectInExplorer(wide);
    if (selected.ok)
        return report(std::move(done), selected);
    // Explorer could not select it (no shell view, say): open the folder that holds it.
    const std::wstring folder = parentFolder(wide);
    // With no folder part, the reason the selection failed is what gets reported.
    ShellResult opened = folder.empty() ? selected : execute(folder);
    report(std::move(done), opened);
}

void ShellWindows::launchApp(const std::string& path, Done done) {
    const std::wstring wide = widen(path);
    if (wide.empty() || !exists(wide))
        return report(std::move(done), {false, "no such program: " + path});
    report(std::move(done), execute(wide));
}

void ShellWindows::openUrl(const std::string& url, Done done) {
    // Only text that isWebAddress accepts reaches the shell, so a local path cannot be opened this
    // way.
    if (!isWebAddress(url))
        return report(std::move(done), {false, "not a web address: " + url});
    report(std::move(done), execute(widen(url)));
}

} // namespace ks::platform::windows_impl
