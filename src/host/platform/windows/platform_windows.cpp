// The seam's factories for Windows.

#include "host/platform/autostart.h"
#include "host/platform/hotkeys.h"
#include "host/platform/media_sessions.h"
#include "host/platform/platform.h"
#include "host/platform/secret_protector.h"
#include "host/platform/shell.h"
#include "host/platform/windows/autostart_windows.h"
#include "host/platform/windows/foreground_info_windows.h"
#include "host/platform/windows/global_hotkeys_windows.h"
#include "host/platform/windows/keyboard_observer_windows.h"
#include "host/platform/windows/media_sessions_none.h"
#include "host/platform/windows/native_window_ops_windows.h"
#include "host/platform/windows/screens_windows.h"
#include "host/platform/windows/secret_protector_windows.h"
#include "host/platform/windows/shell_windows.h"
#include "host/platform/windows/single_instance_windows.h"

namespace ks::platform {

using namespace windows_impl;

// Each factory builds a new Windows implementation on every call and hands ownership to the
// caller; nothing is cached, so two calls give two independent objects.
std::unique_ptr<Screens> createScreens() {
    return std::make_unique<ScreensWindows>();
}

std::unique_ptr<NativeWindowOps> createNativeWindowOps() {
    return std::make_unique<NativeWindowOpsWindows>();
}

std::unique_ptr<ForegroundInfo> createForegroundInfo() {
    return std::make_unique<ForegroundInfoWindows>();
}

std::unique_ptr<SingleInstance> createSingleInstance() {
    return std::make_unique<SingleInstanceWindows>();
}

// The hotkey registrar and the keyboard observer are both constructed with the same KeyThread,
// held through a shared_ptr rather than owned by either.
KeyInput createKeyInput() {
    auto thread = std::make_shared<KeyThread>();
    return {std::make_unique<GlobalHotkeysWindows>(thread),
            std::make_unique<KeyboardObserverWindows>(thread)};
}

// Media sessions use the none implementation here rather than one tied to Windows.
std::unique_ptr<MediaSessions> createMediaSessions() {
    return std::make_unique<MediaSessionsNone>();
}

std::unique_ptr<SecretProtector> createSecretProtector() {
    return std::make_unique<SecretProtectorWindows>();
}

std::unique_ptr<Shell> createShell() {
    return std::make_unique<ShellWindows>();
}

std::unique_ptr<Autostart> createAutostart() {
    return std::make_unique<AutostartWindows>();
}

} // namespace ks::platform
