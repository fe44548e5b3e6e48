/*
 * Converts between UTF-8 and UTF-16 with the two-pass Win32 pattern (ask for the length, then fill
 * a buffer of exactly that size), and turns system error codes into one readable line.
 */
#include "platform/windows/win_text.h"

#include <windows.h>

namespace ks::platform::windows_impl {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    // The explicit length, rather than -1, means no terminating null is counted or written, so the
    // string holds exactly the converted characters.
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (count <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), count);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return {};
    std::string out(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), count, nullptr, nullptr);
    return out;
}

std::string errorText(std::string_view what, unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer itself, which is why a pointer to the pointer is passed;
    // LocalFree must release it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // System messages end in a period and a line break; trimming them lets the code in parentheses
    // follow the text on the same line.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    std::string text(what);
    text += ": ";
    text += message.empty() ? std::string("system error") : narrow(message);
    text += " (" + std::to_string(code) + ")";
    return text;
}

} // namespace ks::platform::windows_impl
