#include "platform/windows/autostart_windows.h"

#include "platform/windows/win_text.h"

#include <windows.h>

namespace ks::platform::windows_impl {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool isAbsolute(const std::string& path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    return drive || unc;
}

} // namespace

AutostartWindows::AutostartWindows(std::string valueName) : _valueName(std::move(valueName)) {}

std::string AutostartWindows::commandFor(const std::string& program) {
    if (!isAbsolute(program) || program.find('"') != std::string::npos)
        return {};
    return "\"" + program + "\"";
}

AutostartResult AutostartWindows::setEnabled(bool enabled, const std::string& program) {
    const std::wstring value = widen(_valueName);
    if (!enabled) {
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, value.c_str());
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
            return {true, {}};
        return {false, errorText("removing the log-in entry failed", status)};
    }
    const std::string command = commandFor(program);
    if (command.empty())
        return {false, "not an absolute program path: " + program};
    const std::wstring data = widen(command);
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), REG_SZ, data.c_str(),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        return {false, errorText("writing the log-in entry failed", status)};
    return {true, {}};
}

std::string AutostartWindows::registeredCommand() const {
    const std::wstring value = widen(_valueName);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, value.c_str(), RRF_RT_REG_SZ, nullptr, data.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    data.resize(wcsnlen(data.c_str(), data.size()));
    return narrow(data);
}

bool AutostartWindows::isEnabled() const {
    return !registeredCommand().empty();
}

} // namespace ks::platform::windows_impl
