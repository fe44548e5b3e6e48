/*
 * Keeps all system and network tool texts in one X-macro table, with one row per key holding a
 * Chinese and an English string. The table is expanded twice in namespace ks::sysnet. The first
 * expansion makes an inline function named after each key, which returns the Chinese string. The
 * second fills the map that each tool hands to QML as its constant `t` property. The English
 * column is passed to every expansion but neither expansion uses it. Adding a row therefore gives
 * both a callable function and a map entry under the same name. Texts such as perfFooter state the
 * refresh period as fixed wording, so changing the timing in the tools does not change them.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// The texts of the system and network tool screens: X(key, Chinese, English). The process's
// locale is fixed to Chinese, so the screens read the Chinese column.

// clang-format off
#define KS_SYSNET_TEXTS(X)                                                            \
    X(dlTitle, "下载", "Download")                                                     \
    X(dlSubtitle, "下载网络文件", "Download a file from the web")                       \
    X(ipTitle, "IP查询", "IP lookup")                                                  \
    X(ipSubtitle, "IP归属地查询", "Where an address is")                               \
    X(speedTitle, "测速", "Speed test")                                                \
    X(speedSubtitle, "网络速度测试", "Network speed test")                              \
    X(procTitle, "进程", "Processes")                                                  \
    X(procSubtitle, "进程管理", "Process manager")                                     \
    X(perfTitle, "性能", "Performance")                                                \
    X(perfSubtitle, "系统性能监控", "System performance")                              \
    X(shotSubtitle, "截取网页内容", "Capture a web page")                              \
    X(procSearch, "搜索进程名...", "Search processes...")                              \
    X(procSortMem, "内存", "Memory")                                                   \
    X(procSortCpu, "CPU", "CPU")                                                       \
    X(procSortName, "名称", "Name")                                                    \
    X(procPid, "PID", "PID")                                                           \
    X(procName, "进程名", "Process")                                                   \
    X(procCpu, "CPU%", "CPU%")                                                         \
    X(procMem, "内存MB", "Memory MB")                                                  \
    X(procEnd, "结束", "End")                                                          \
    X(procEmpty, "无进程", "No processes")                                             \
    X(procEndTitle, "结束进程", "End process")                                         \
    X(procCancel, "取消", "Cancel")                                                    \
    X(procDenied, "权限不足", "Permission denied")                                     \
    X(perfCpu, "CPU 使用率", "CPU usage")                                              \
    X(perfMem, "内存使用率", "Memory usage")                                           \
    X(perfDisk, "磁盘空间", "Disk space")                                              \
    X(perfFooter, "每2秒自动刷新 · 历史曲线显示最近60秒",                               \
      "Refreshed every 2 seconds · charts show the last 60 seconds")                  \
    X(speedStart, "开始测速", "Start test")                                            \
    X(speedLatency, "延迟", "Latency")                                                 \
    X(speedDownload, "下载", "Download")                                               \
    X(speedUpload, "上传", "Upload")                                                   \
    X(speedFailed, "网络测试失败", "Network test failed")                              \
    X(speedNoNetwork, "未连接网络：请检查网络连接后再试。",                              \
      "No network connection: check your connection and try again.")                  \
    X(speedFooter, "延迟: 5次取中位数 → 223.5.5.5 · 下载/上传: Cloudflare Speed Test",  \
      "Latency: median of 5 → 223.5.5.5 · Download/Upload: Cloudflare Speed Test")    \
    X(speedFooterOther, "延迟: 5次取中位数 → %1 · 下载/上传: %2",                         \
      "Latency: median of 5 → %1 · Download/Upload: %2")                              \
    X(ipRefresh, "刷新", "Refresh")                                                    \
    X(ipPublic, "公网IP", "Public IP")                                                 \
    X(ipNone, "未检测到网络接口", "No network interface found")                         \
    X(ipCopied, "已复制", "Copied")                                                    \
    X(ipFooter, "点击IP地址可复制 · 归属地数据: ip-api.com",                            \
      "Click an address to copy it · location data: ip-api.com")                      \
    X(ipNoNetwork, "未连接网络：只显示本机地址。",                                      \
      "No network connection: only local addresses are shown.")                       \
    X(dlHint, "输入下载链接...", "Enter a download link...")                            \
    X(dlButton, "下载", "Download")                                                    \
    X(dlSaveTo, "保存到", "Save to")                                                   \
    X(dlTempFolder, "临时目录", "Temporary folder")                                    \
    X(dlChoose, "选择", "Choose")                                                      \
    X(dlChooseTitle, "选择保存目录", "Choose a folder")                                \
    X(dlEmpty, "输入链接开始下载", "Enter a link to start downloading")                 \
    X(dlCancel, "取消", "Cancel")                                                      \
    X(dlOpen, "打开", "Open")                                                          \
    X(dlFolder, "文件夹", "Folder")                                                    \
    X(dlRetry, "重试", "Retry")                                                        \
    X(dlCopy, "复制", "Copy")                                                          \
    X(dlDone, "下载完成：", "Downloaded: ")                                            \
    X(dlFailed, "下载失败：", "Download failed: ")                                     \
    X(shotHint, "输入网页URL...", "Enter a web address...")                            \
    X(shotViewport, "视口: ", "Viewport: ")                                            \
    X(shotButton, "截图", "Capture")                                                   \
    X(shotFullPage, "整页", "Full page")                                               \
    X(shotFooter, "使用内置网页引擎离屏截图 · 或Chromium无头模式",                      \
      "Captured with the built-in web engine offscreen · or headless Chromium")       \
    X(shotTitle, "网页截图", "Web screenshot")                                         \
    X(shotDone, "已完成", "Done")                                                      \
    X(shotFailedTitle, "截图失败", "Screenshot failed")                                \
    X(shotFailed, "截图失败：", "Screenshot failed: ")                                 \
    X(shotNoEngine, "未找到浏览器引擎。请安装 qml6-module-qtwebengine 或 chromium。",    \
      "No browser engine found. Please install qml6-module-qtwebengine or chromium.")
// clang-format on

namespace ks::sysnet {

// Each row becomes a function such as ks::sysnet::procTitle(). Keys must therefore be valid
// identifiers, and a key named `texts` would clash with the function below. A duplicate key fails
// to compile as a redefinition. QStringLiteral needs a string literal, so each cell must stay a
// literal. Texts with %1 and %2, such as speedFooterOther, are meant to be filled with
// QString::arg.
#define KS_SYSNET_TEXT_FN(key, zh, en)                                                             \
    inline QString key() {                                                                         \
        return QStringLiteral(zh);                                                                 \
    }
// The helper macro is undefined straight after use so that the name is free again. KS_SYSNET_TEXTS
// itself stays defined, and any file that includes this header can expand it.
KS_SYSNET_TEXTS(KS_SYSNET_TEXT_FN)
#undef KS_SYSNET_TEXT_FN

// Every text by key, for the screens.
inline QVariantMap texts() {
    // The map is built anew on every call. The tools' `t` properties are CONSTANT, so QML has no
    // signal telling it to re-read them.
    QVariantMap m;
// The macro carries its own semicolon, so each row expands to a whole insert statement. The map
// key is the key's identifier spelled as a string (#key), which is how QML reaches texts as
// t.procTitle and so on.
#define KS_SYSNET_TEXT_ENTRY(key, zh, en) m.insert(QStringLiteral(#key), QStringLiteral(zh));
    KS_SYSNET_TEXTS(KS_SYSNET_TEXT_ENTRY)
#undef KS_SYSNET_TEXT_ENTRY
    return m;
}

} // namespace ks::sysnet
