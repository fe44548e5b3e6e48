#pragma once

// The one table of settings keys: type, getter, setter, key, default.
// Endpoints are settings so that a user (or a test) can point them elsewhere.
#define KS_SETTINGS_TABLE(X)                                                                       \
    X(Bool, blurHide, setBlurHide, "blur_hide", true)                                              \
    X(Bool, everythingAutoStart, setEverythingAutoStart, "everything_auto_start", false)           \
    X(Bool, localSearchEnabled, setLocalSearchEnabled, "local_search_enabled", true)               \
    X(Bool, pinyinSearch, setPinyinSearch, "pinyin_search", true)                                  \
    X(Bool, fuzzySearch, setFuzzySearch, "fuzzy_search", true)                                     \
    X(Bool, clipboardHistory, setClipboardHistory, "clipboard_history", true)                      \
    X(Bool, searchToolResults, setSearchToolResults, "search_tool_results", true)                  \
    X(Bool, searchFileResults, setSearchFileResults, "search_file_results", true)                  \
    X(Bool, searchAppResults, setSearchAppResults, "search_app_results", true)                     \
    X(Bool, windowRememberPosition, setWindowRememberPosition, "window_remember_position", true)   \
    X(Bool, trayIcon, setTrayIcon, "tray_icon", true)                                              \
    X(Bool, closeToTray, setCloseToTray, "close_to_tray", true)                                    \
    X(Bool, minimizeToTray, setMinimizeToTray, "minimize_to_tray", true)                           \
    X(Bool, autoUpdate, setAutoUpdate, "auto_update", false)                                       \
    X(Bool, silentStart, setSilentStart, "silent_start", false)                                    \
    X(Bool, startOnBoot, setStartOnBoot, "start_on_boot", false)                                   \
    X(Bool, bridgeAutoStart, setBridgeAutoStart, "bridge_auto_start", true)                        \
    X(String, coreDir, setCoreDir, "core_dir", "core/")                                            \
    X(Int, bridgeHttpPort, setBridgeHttpPort, "bridge_http_port", 0)                               \
    X(String, themeColor, setThemeColor, "theme_color", "#4A90D9")                                 \
    X(String, appearance, setAppearance, "appearance", "跟随系统")                                 \
    X(String, capsuleSize, setCapsuleSize, "capsule_size", "居中")                                 \
    X(Int, miniWindowOpacity, setMiniWindowOpacity, "mini_window_opacity", 100)                    \
    X(Bool, animation, setAnimation, "animation", true)                                            \
    X(Bool, capWeather, setCapWeather, "cap_weather", true)                                        \
    X(Bool, capTodo, setCapTodo, "cap_todo", true)                                                 \
    X(Bool, capCalendar, setCapCalendar, "cap_calendar", true)                                     \
    X(Bool, capClock, setCapClock, "cap_clock", true)                                              \
    X(Bool, capOffwork, setCapOffwork, "cap_offwork", false)                                       \
    X(Bool, capPomodoro, setCapPomodoro, "cap_pomodoro", false)                                    \
    X(String, hotkeyShowHide, setHotkeyShowHide, "hotkey_show_hide", "Ctrl+Space")                 \
    X(Bool, hotkeyDoubleCtrl, setHotkeyDoubleCtrl, "hotkey_double_ctrl", false)                    \
    X(String, hotkeyAi, setHotkeyAi, "hotkey_ai", "Ctrl+Shift+A")                                  \
    X(String, hotkeyClipboard, setHotkeyClipboard, "hotkey_clipboard", "Ctrl+Shift+V")             \
    X(String, hotkeyScreenshot, setHotkeyScreenshot, "hotkey_screenshot", "Ctrl+Shift+S")          \
    X(String, aiProvider, setAiProvider, "ai_provider", "OpenAI")                                  \
    X(String, aiModel, setAiModel, "ai_model", "gpt-4o")                                           \
    X(String, aiBaseUrl, setAiBaseUrl, "ai_base_url", "")                                          \
    X(Bool, aiStream, setAiStream, "ai_stream", true)                                              \
    X(Double, aiTemperature, setAiTemperature, "ai_temperature", 0.7)                              \
    X(Int, aiMaxTokens, setAiMaxTokens, "ai_max_tokens", 4096)                                     \
    X(String, voiceAsrProvider, setVoiceAsrProvider, "voice_asr_provider", "百度语音")             \
    X(Bool, sysProxy, setSysProxy, "sys_proxy", false)                                             \
    X(String, manualProxy, setManualProxy, "manual_proxy", "")                                     \
    X(Int, proxyPort, setProxyPort, "proxy_port", 0)                                               \
    X(String, svcWeatherUrl, setSvcWeatherUrl, "svc_weather_url",                                  \
      "https://api.open-meteo.com/v1/forecast")                                                    \
    X(String, svcGeocodeUrl, setSvcGeocodeUrl, "svc_geocode_url",                                  \
      "https://geocoding-api.open-meteo.com/v1/search")                                            \
    X(String, weatherCity, setWeatherCity, "weather_city", "")                                     \
    X(String, svcIpLookupUrl, setSvcIpLookupUrl, "svc_ip_lookup_url", "https://api.ipify.org/")    \
    X(String, svcIpFallbackUrl, setSvcIpFallbackUrl, "svc_ip_fallback_url",                        \
      "https://ifconfig.me/ip")                                                                    \
    X(String, svcIpGeoUrl, setSvcIpGeoUrl, "svc_ip_geo_url", "http://ip-api.com/json")             \
    X(String, svcSpeedDlUrl, setSvcSpeedDlUrl, "svc_speed_dl_url",                                 \
      "https://speed.cloudflare.com/__down?bytes=5000000")                                         \
    X(String, svcSpeedUlUrl, setSvcSpeedUlUrl, "svc_speed_ul_url",                                 \
      "https://speed.cloudflare.com/__up")                                                         \
    X(String, svcLatencyHost, setSvcLatencyHost, "svc_latency_host", "223.5.5.5")                  \
    X(Int, svcLatencyPort, setSvcLatencyPort, "svc_latency_port", 53)
