/*
 * Lists the system and network tool screens, each as a tool type paired with a screen key and its
 * QML file.
 */
#pragma once

// The system and network tools' lines of the screen table.
#include "file_download_tool.h"
#include "ip_query_tool.h"
#include "network_speed_tool.h"
#include "process_monitor_tool.h"
#include "system_monitor_tool.h"
#include "web_screenshot_tool.h"

// Expands to comma-separated screen<T>(key, qml) calls with no comma before the first or after the
// last. The code that expands it must have `screen` in scope and add the commas around it.
#define SYSNET_TOOL_SCREENS                                                                        \
    screen<FileDownloadTool>("toolDownload", "FileDownloadScreen.qml"),                            \
        screen<ProcessMonitorTool>("toolProcess", "ProcessMonitorScreen.qml"),                     \
        screen<SystemMonitorTool>("toolPerf", "SystemMonitorScreen.qml"),                          \
        screen<NetworkSpeedTool>("toolSpeedTest", "NetworkSpeedScreen.qml"),                       \
        screen<IpQueryTool>("toolIpQuery", "IpQueryScreen.qml"),                                   \
        screen<WebScreenshotTool>("toolWebshot", "WebScreenshotScreen.qml")
