#pragma once

#include <QString>
#include <QVariantMap>

// The launcher's settings page, its lists and the workflow editor: X(key, Chinese, English).
// The launcher shows the Chinese ones; the English ones are kept beside them.
// clang-format off
#define KS_LAUNCHER_SETTINGS_TEXTS(X)                                                        \
    X(secGeneral, "通用", "General")                                                         \
    X(secModel, "模型", "Model")                                                             \
    X(secHotkey, "快捷键", "Hotkeys")                                                        \
    X(secTheme, "外观", "Appearance")                                                        \
    X(secAbout, "关于", "About")                                                             \
    X(secUnknown, "设置", "Settings")                                                        \
    X(grpStart, "启动", "Start")                                                             \
    X(startOnBoot, "开机自启", "Start at log-in")                                            \
    X(startOnBootDesc, "系统启动时自动运行Kestrova", "Run Kestrova when the system starts")   \
    X(silentStart, "开机静默启动", "Silent start")                                           \
    X(silentStartDesc, "不显示窗口直接最小化", "Start minimised without a window")           \
    X(bridgeAutoStart, "Bridge自动启动", "Start the bridge")                                 \
    X(bridgeAutoStartDesc, "启动应用时自动拉起Python后端服务", "Start the Python backend with the app") \
    X(autoUpdate, "自动更新", "Automatic updates")                                           \
    X(autoUpdateDesc, "有新版本时自动下载安装", "Download and install new versions")         \
    X(grpWindow, "窗口行为", "Window")                                                       \
    X(minimizeToTray, "最小化到托盘", "Minimise to tray")                                    \
    X(minimizeToTrayDesc, "关闭窗口时缩小到系统托盘", "Shrink to the tray when closed")      \
    X(closeToTray, "关闭到托盘", "Close to tray")                                            \
    X(closeToTrayDesc, "关闭窗口时最小化到系统托盘", "Minimise to the tray when closed")     \
    X(trayIcon, "托盘图标", "Tray icon")                                                     \
    X(trayIconDesc, "显示系统托盘图标", "Show the tray icon")                                \
    X(blurHide, "失焦自动隐藏", "Hide on focus loss")                                        \
    X(blurHideDesc, "窗口失焦时自动隐藏", "Hide the window when it loses focus")             \
    X(rememberPosition, "记住窗口位置", "Remember window position")                          \
    X(rememberPositionDesc, "下次启动时恢复上次窗口位置", "Restore the last position at start") \
    X(grpSearch, "搜索设置", "Search")                                                       \
    X(localSearch, "本地文件搜索", "Local file search")                                      \
    X(localSearchDesc, "搜索时匹配本地文件", "Match local files when searching")             \
    X(everythingAutoStart, "Everything 自动启动", "Start Everything")                        \
    X(everythingAutoStartDesc, "启动时自动拉起 Everything 搜索服务", "Start the Everything service at start") \
    X(searchApps, "搜索应用结果", "Application results")                                     \
    X(searchAppsDesc, "搜索时匹配已安装应用", "Match installed applications")               \
    X(searchFiles, "搜索文件结果", "File results")                                           \
    X(searchFilesDesc, "搜索时匹配本地文件", "Match local files")                           \
    X(searchTools, "搜索工具结果", "Tool results")                                           \
    X(searchToolsDesc, "搜索时匹配内置工具", "Match built-in tools")                        \
    X(fuzzySearch, "模糊搜索", "Fuzzy search")                                               \
    X(fuzzySearchDesc, "允许部分匹配和拼写容错", "Partial matches and typing mistakes")      \
    X(pinyinSearch, "拼音搜索", "Pinyin search")                                             \
    X(pinyinSearchDesc, "支持中文拼音首字母和全拼搜索", "Pinyin initials and full pinyin")   \
    X(grpLanguage, "语言与地区", "Language and region")                                      \
    X(language, "语言", "Language")                                                         \
    X(languageDesc, "界面显示语言", "Interface language")                                    \
    X(dataFolder, "数据目录", "Data folder")                                                 \
    X(grpAiModel, "AI 模型", "AI model")                                                     \
    X(aiProvider, "AI 供应商", "AI provider")                                                \
    X(aiModel, "默认模型", "Default model")                                                  \
    X(aiBaseUrl, "API地址", "API address")                                                   \
    X(aiApiKey, "API Key", "API key")                                                        \
    X(aiStream, "流式输出", "Streaming")                                                     \
    X(aiStreamDesc, "AI回复实时流式返回", "Stream AI replies as they come")                  \
    X(aiTemperature, "温度", "Temperature")                                                  \
    X(aiMaxTokens, "最大令牌数", "Maximum tokens")                                           \
    X(grpVoice, "语音识别", "Speech recognition")                                            \
    X(voiceProvider, "语音识别", "Speech recognition")                                       \
    X(baiduApiKey, "百度ASR API Key", "Baidu ASR API key")                                   \
    X(baiduSecretKey, "百度ASR Secret Key", "Baidu ASR secret key")                          \
    X(grpProxy, "代理", "Proxy")                                                             \
    X(sysProxy, "使用系统代理", "System proxy")                                              \
    X(sysProxyDesc, "使用系统默认代理设置", "Use the system's proxy settings")               \
    X(manualProxy, "手动代理", "Manual proxy")                                               \
    X(notConfigured, "未配置", "Not configured")                                             \
    X(secretMask, "已配置 ••••••", "Configured ••••••")                                      \
    X(grpHotkeys, "全局快捷键", "Global hotkeys")                                            \
    X(hkShowHide, "唤起/隐藏Mini窗", "Show/hide the launcher")                               \
    X(hkVoice, "语音输入", "Voice input")                                                    \
    X(hkOcr, "截图OCR", "Screenshot OCR")                                                    \
    X(hkAi, "AI 对话快捷键", "AI chat")                                                      \
    X(hkChange, "修改", "Change")                                                            \
    X(hkRecording, "请按下新的快捷键…（Esc 取消）", "Press the new shortcut… (Esc cancels)") \
    X(hkTaken, "被占用", "Taken")                                                            \
    X(hkTakenBy, "被 %1 占用", "Taken by %1")                                                \
    X(hkRecordToEnable, "点击录制后启用", "Click to record to turn on")                      \
    X(hkNeedsModifier, "快捷键需要包含 Ctrl、Alt 或 Win 键", "A shortcut needs Ctrl, Alt or Win") \
    X(hkDoubleCtrl, "双击 Ctrl 唤起", "Double-tap Ctrl")                                     \
    X(hkDoubleCtrlDesc, "快速按两下 Ctrl 打开或隐藏启动器，不与桌面快捷键冲突", "Tap Ctrl twice to show or hide the launcher") \
    X(hkFallback, "松开空格时仍会唤起（键盘监听兜底）", "Still opens at Space key-up (keyboard fallback)") \
    X(hkNotice, "%1 被 %2 占用：松开空格时仍可唤起，也可在设置→快捷键中改键或开启双击 Ctrl", \
      "%1 is taken by %2: it still opens at Space key-up; change it or turn on double-tap Ctrl in Settings → Hotkeys") \
    X(hkNoticeNoFallback, "%1 被 %2 占用：可在设置→快捷键中改键或开启双击 Ctrl",              \
      "%1 is taken by %2: change it or turn on double-tap Ctrl in Settings → Hotkeys")      \
    X(hkOtherProgram, "其他程序", "another program")                                         \
    X(hkWindowManager, "窗口管理器 %1", "the window manager %1")                             \
    X(grpAppearance, "外观", "Appearance")                                                   \
    X(appearanceMode, "外观模式", "Appearance mode")                                         \
    X(opacity, "窗口透明度", "Window opacity")                                               \
    X(animation, "动画效果", "Animations")                                                   \
    X(animationDesc, "窗口展开/收起动画", "Window open and fold animations")                 \
    X(grpCapsule, "胶囊", "Capsule")                                                         \
    X(capsuleSize, "胶囊大小", "Capsule size")                                               \
    X(lineColor, "线条颜色", "Line colour")                                                  \
    X(grpCards, "胶囊卡片", "Capsule cards")                                                 \
    X(capClock, "时钟", "Clock")                                                             \
    X(capClockDesc, "显示当前时间", "Show the time")                                         \
    X(capWeather, "天气", "Weather")                                                         \
    X(capWeatherDesc, "显示当前天气", "Show the weather")                                    \
    X(capTodo, "待办", "To-do")                                                              \
    X(capTodoDesc, "显示待办事项", "Show to-do items")                                       \
    X(capPomodoro, "番茄钟", "Pomodoro")                                                     \
    X(capPomodoroDesc, "专注计时器", "Focus timer")                                          \
    X(capCalendar, "日历", "Calendar")                                                       \
    X(capCalendarDesc, "显示今日日程", "Show today's events")                                \
    X(capOffwork, "下班倒计时", "Time to go home")                                           \
    X(capOffworkDesc, "显示距下班时间", "Show the time left in the working day")             \
    X(productLine, "Kestrova · Qxtools", "Kestrova · Qxtools")                               \
    X(version, "v1.0.0", "v1.0.0")                                                           \
    X(grpData, "数据管理", "Data")                                                           \
    X(clearCache, "清理缓存", "Clear cache")                                                 \
    X(clearCacheDesc, "清除临时文件与缓存数据", "Remove temporary files and caches")         \
    X(exportLogs, "导出日志", "Export logs")                                                 \
    X(exportLogsDesc, "导出运行日志用于问题排查", "Export the logs for troubleshooting")     \
    X(exportData, "导出数据", "Export data")                                                 \
    X(exportDataDesc, "导出设置与工具配置", "Export settings and tool configuration")        \
    X(grpLinks, "链接", "Links")                                                             \
    X(checkUpdate, "检查更新", "Check for updates")                                          \
    X(checkUpdateDesc, "检查是否有新版本", "Look for a new version")                         \
    X(feedback, "反馈", "Feedback")                                                          \
    X(feedbackDesc, "提交问题或建议", "Report a problem or suggestion")                      \
    X(privacy, "隐私政策", "Privacy policy")                                                 \
    X(terms, "用户协议", "Terms of use")                                                     \
    X(comingSoon, "即将推出", "Coming soon")                                                 \
    X(editSave, "保存", "Save")                                                              \
    X(editCancel, "取消", "Cancel")                                                          \
    X(editSecretHint, "输入新的密钥（留空则删除）", "New key (empty removes it)")            \
    X(errNumber, "请输入数字", "Enter a number")                                             \
    X(errRange, "请输入 %1 到 %2 之间的数值", "Enter a value from %1 to %2")                 \
    X(errEmpty, "不能为空", "Must not be empty")                                             \
    X(errUrl, "请输入以 http:// 或 https:// 开头的地址", "Enter an address starting with http:// or https://") \
    X(errProxy, "请输入 主机:端口，例如 127.0.0.1:7890", "Enter host:port, e.g. 127.0.0.1:7890") \
    X(errPort, "端口必须在 1 到 65535 之间", "The port must be from 1 to 65535")             \
    X(errColor, "请输入 #RRGGBB 形式的颜色", "Enter a colour as #RRGGBB")                    \
    X(errSecret, "密钥无法加密保存，原有密钥未改变", "The key could not be protected; the old one stays") \
    X(saved, "已保存", "Saved")                                                              \
    X(choiceFollowSystem, "跟随系统", "Follow system")                                       \
    X(choiceChinese, "简体中文", "Simplified Chinese")                                       \
    X(choicesAiProvider, "OpenAI|DeepSeek|Ollama|LM Studio|自定义", "OpenAI|DeepSeek|Ollama|LM Studio|Custom") \
    X(choicesVoice, "百度语音|本地识别（英文）", "Baidu speech|Local (English)")              \
    X(refresh, "刷新", "Refresh")                                                            \
    X(skillsTitle, "我的技能", "My skills")                                                  \
    X(skillsEmpty, "暂无技能", "No skills")                                                  \
    X(skillsEmptyHint, "暂无技能，点击添加", "No skills yet, click to add")                  \
    X(pipelinesTitle, "我的流水线", "My pipelines")                                          \
    X(pipelinesEmpty, "暂无流水线", "No pipelines")                                          \
    X(pipelinesEmptyHint, "点击「生成流水线」创建你的第一个自动化流程", "Use \"Generate pipeline\" to make your first flow") \
    X(automationTitle, "自动化任务", "Automation")                                           \
    X(automationEmpty, "暂无自动化", "No automation")                                        \
    X(automationEmptyHint, "暂无自动化任务，点击生成", "No automation tasks yet, click to make one") \
    X(unnamed, "未命名", "Unnamed")                                                          \
    X(durationPrefix, "耗时 ", "Took ")                                                      \
    X(durationSuffix, "s", "s")                                                              \
    X(errorPrefix, "错误: ", "Error: ")                                                      \
    X(rerun, "重新执行", "Run again")                                                        \
    X(rerunTitle, "重新执行流水线", "Run the pipeline again")                                \
    X(saveAsTemplate, "存为模板", "Save as template")                                        \
    X(savedAsTemplate, "已存为模板", "Saved as template")                                    \
    X(schedulePrefix, "方案", "Plan")                                                        \
    X(stepCount, "%1 个步骤", "%1 steps")                                                    \
    X(wfOpen, "打开", "Open")                                                                \
    X(wfPlay, "回放", "Play")                                                                \
    X(wfDelete, "删除", "Delete")                                                            \
    X(wfNoSteps, "没有步骤", "No steps")                                                     \
    X(skillOn, "已启用", "On")                                                               \
    X(skillOff, "已停用", "Off")                                                             \
    X(editorTitle, "工作流编辑", "Workflow editor")                                          \
    X(editorClear, "清空", "Clear")                                                          \
    X(editorSave, "保存", "Save")                                                            \
    X(editorNameHint, "输入流水线名称", "Pipeline name")                                     \
    X(editorAdd, "添加步骤（点击工具添加到流程末尾）", "Add a step (click a tool to append it)") \
    X(editorEmpty, "点击工具添加步骤", "Click a tool to add a step")                         \
    X(editorDefaultName, "自定义流程", "Custom flow")                                        \
    X(editorSaved, "工作流保存成功", "Workflow saved")                                       \
    X(editorNoBridge, "桥接服务未就绪", "The bridge service is not ready")                   \
    X(editorFailed, "工作流保存失败", "The workflow could not be saved")                     \
    X(editorSaveTitle, "保存工作流", "Save workflow")                                        \
    X(moveUp, "上移", "Move up")                                                             \
    X(moveDown, "下移", "Move down")                                                         \
    X(remove, "移除", "Remove")
// clang-format on

namespace ks::mini {

// The page's texts by key, in one language, for QML (`model.t.key`).
QVariantMap settingsTexts(bool zh = true);
// One text by key; the key itself when there is none.
QString stext(const char* key, bool zh = true);

} // namespace ks::mini
