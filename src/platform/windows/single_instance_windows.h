#pragma once

#include "platform/platform.h"
#include "platform/windows/unique_handle.h"

#include <functional>
#include <string>

namespace ks::platform::windows_impl {

// A named mutex claims the session: `Global\<name>SingleInstanceMutex` (so "Kestrova" gives
// Global\KestrovaSingleInstanceMutex), falling back to the `Local\` namespace when the global
// one is refused. The first instance also owns a message-only window named after the program,
// where a later start finds it and asks it to come forward; the later start first allows it to
// take the foreground, which Windows otherwise refuses to a background process.
class SingleInstanceWindows final : public SingleInstance {
public:
    SingleInstanceWindows() = default;
    ~SingleInstanceWindows() override;
    SingleInstanceWindows(const SingleInstanceWindows&) = delete;
    SingleInstanceWindows& operator=(const SingleInstanceWindows&) = delete;

    Claim claim(const std::string& name) override;
    void setRaiseHandler(std::function<void()> handler) override { _raise = std::move(handler); }

    // The mutex name in use after claim(), for the log ("" before).
    const std::string& mutexName() const { return _mutexName; }
    // True when `name` is usable (letters, digits, '_' and '-', 1..64 characters).
    static bool validName(const std::string& name);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UniqueHandle _mutex;
    HWND _window = nullptr;
    std::string _mutexName;
    std::function<void()> _raise;
};

} // namespace ks::platform::windows_impl
