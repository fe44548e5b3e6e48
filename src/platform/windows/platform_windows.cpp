// The seam's factories for Windows.

#include "platform/autostart.h"
#include "platform/hotkeys.h"
#include "platform/media_sessions.h"
#include "platform/platform.h"
#include "platform/secret_protector.h"
#include "platform/shell.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/foreground_info_windows.h"
#include "platform/windows/global_hotkeys_windows.h"
#include "platform/windows/keyboard_observer_windows.h"
#include "platform/windows/media_sessions_none.h"
#include "platform/windows/native_window_ops_windows.h"
#include "platform/windows/screens_windows.h"
#include "platform/windows/secret_protector_windows.h"
#include "platform/windows/shell_windows.h"
#include "platform/windows/single_instance_windows.h"

namespace ks::platform {

using namespace windows_impl;

// Each factory returns a new instance owned by the caller; nothing is cached, so two calls give
// two independent objects.
std::unique_ptr<Screens> createScreens() {
    return std::make_unique<ScreensWindows>();
}

std::unique_ptr<NativeWindowOps> createNativeWindowOps() {
    return std::make_unique<NativeWindowOpsWindows>();
}

std::unique_ptr<ForegroundInfo> createForegroundInfo() {
    return std::make_unique<ForegroundInfoWindows>();
}

// Only the object is made here; the instance check happens later, when claim is called on it.
std::unique_ptr<SingleInstance> createSingleInstance() {
    return std::make_unique<SingleInstanceWindows>();
}

// Both halves hold the same KeyThread through a shared_ptr, so that object lives as long as either
// the hotkeys or the observer still holds it.
KeyInput createKeyInput() {
    auto thread = std::make_shared<KeyThread>();
    return {std::make_unique<GlobalHotkeysWindows>(thread),
            std::make_unique<KeyboardObserverWindows>(thread)};
}

// On this platform, media sessions come from MediaSessionsNone.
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
