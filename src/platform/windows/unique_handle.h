#pragma once

// Owns one kernel handle and closes it exactly once. Win32 uses both null and
// INVALID_HANDLE_VALUE for "no handle", depending on the call; both count as empty here.

#include <utility>
#include <windows.h>

namespace ks::platform::windows_impl {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : _h(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : _h(std::exchange(other._h, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other._h, nullptr));
        return *this;
    }

    HANDLE get() const { return _h; }
    bool valid() const { return _h != nullptr && _h != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return valid(); }
    HANDLE release() { return std::exchange(_h, nullptr); }
    void reset(HANDLE h = nullptr) {
        if (valid())
            CloseHandle(_h);
        _h = h;
    }

private:
    HANDLE _h = nullptr;
};

} // namespace ks::platform::windows_impl
