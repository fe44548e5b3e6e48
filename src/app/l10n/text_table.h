/*
 * Lists each plain text exactly once, as X-macro lists whose caller supplies X. strings.h expands
 * them into Q_PROPERTY declarations and accessor declarations. strings.cpp expands them into
 * accessor definitions and into the lookup index, tagging each list with its TextTable. Adding one
 * X line therefore gives a property, an accessor and an index entry together. Values may repeat
 * across keys (weatherPartlyCloudy and weatherCloudy share "多云"), and long texts are split into
 * adjacent literals. The English intent prompt keeps the Chinese answer markers, so the reply uses
 * the same markers in either language.
 */
#pragma once

#include "app/l10n/tool_texts.h"

// Every plain text of the catalogue, once: X(key, Chinese, English). The key becomes the
// accessor S::key() and the QML property texts.key. A text with parameters is a function in
// strings.h instead. The lists are the tables a lookup by key name may be confined to
// (TextTable); keys are unique across all of them (a repeated key does not compile).

// clang-format off

// The launcher's text table. The launcher shows it in Chinese whatever the language: it has no
// English table, the English here only keeps the pairs complete.
#define KS_LAUNCHER_TEXTS(X)                                                          \
    X(toolImgCompress, "图片压缩", "Image compression")                               \
    X(toolImgCompressDesc, "压缩图片体积", "Make images smaller")                     \
    X(toolImgCrop, "图片裁剪", "Image crop")                                          \
    X(toolImgCropDesc, "裁剪图片尺寸", "Crop images to size")                         \
    X(toolWatermark, "加水印", "Watermark")                                           \
    X(toolWatermarkDesc, "批量添加水印", "Add watermarks in bulk")                    \
    X(toolOcr, "OCR 识字", "OCR")                                                     \
    X(toolOcrDesc, "截图/图片文字识别", "Read text from screenshots and images")      \
    X(toolPdf2word, "PDF转Word", "PDF to Word")                                       \
    X(toolPdf2wordDesc, "PDF 文档转 Word", "Turn PDF documents into Word")            \
    X(toolDocSummary, "文档总结", "Document summary")                                 \
    X(toolDocSummaryDesc, "AI总结长文档", "AI summary of long documents")             \
    X(toolExcel, "Excel", "Excel")                                                    \
    X(toolExcelDesc, "Excel 数据处理", "Excel data processing")                       \
    X(toolJsonFmt, "JSON 格式化", "JSON formatter")                                   \
    X(toolJsonFmtDesc, "格式化 JSON 数据", "Format JSON data")                        \
    X(toolSpeedTest, "测速", "Speed test")                                            \
    X(toolSpeedTestDesc, "网络速度测试", "Network speed test")                        \
    X(toolDownload, "下载", "Download")                                               \
    X(toolDownloadDesc, "下载网络文件", "Download files from the web")                \
    X(toolWebshot, "网页截图", "Web screenshot")                                      \
    X(toolWebshotDesc, "截取网页内容", "Capture web pages")                           \
    X(toolIpQuery, "IP查询", "IP lookup")                                             \
    X(toolIpQueryDesc, "IP归属地查询", "Where an IP address is")                      \
    X(toolPerf, "性能", "Performance")                                                \
    X(toolPerfDesc, "系统性能监控", "System performance monitor")                     \
    X(toolProcess, "进程", "Processes")                                               \
    X(toolProcessDesc, "进程管理", "Process manager")                                 \
    X(toolClipboard, "剪贴板", "Clipboard")                                           \
    X(toolClipboardDesc, "剪贴板历史", "Clipboard history")                           \
    X(toolCron, "定时任务", "Scheduled tasks")                                        \
    X(toolCronDesc, "定时执行任务", "Run tasks on a schedule")                        \
    X(toolAiWrite, "AI 写作", "AI writing")                                           \
    X(toolAiWriteDesc, "AI 辅助写作", "AI-assisted writing")                          \
    X(toolAiVision, "AI 视觉", "AI vision")                                           \
    X(toolAiVisionDesc, "AI 图像理解", "AI image understanding")                      \
    X(toolAiTranslate, "AI 翻译", "AI translation")                                   \
    X(toolAiTranslateDesc, "AI 智能翻译", "Smart AI translation")                     \
    X(toolAiSheet, "AI 表格", "AI sheets")                                            \
    X(toolAiSheetDesc, "AI 处理 Excel/表格", "AI for Excel and spreadsheets")         \
    X(catAll, "全部", "All")                                                          \
    X(catImage, "图片", "Images")                                                     \
    X(catDoc, "文档", "Documents")                                                    \
    X(catNetwork, "网络", "Network")                                                  \
    X(catSystem, "系统", "System")                                                    \
    X(catAI, "AI", "AI")                                                              \
    X(entryAllTools, "全部工具", "All tools")                                         \
    X(entryGenTool, "生成工具", "Generate tool")                                      \
    X(entryGenPipe, "生成流水线", "Generate pipeline")                                \
    X(entryWorkflow, "工作流", "Workflow")                                            \
    X(entryAutomation, "自动化", "Automation")                                        \
    X(entryPipeline, "流水线", "Pipelines")                                           \
    X(entrySkills, "技能", "Skills")                                                  \
    X(entryAllToolsDesc, "浏览所有工具", "Browse all tools")                          \
    X(entryGenToolDesc, "AI 生成工具", "Generate a tool with AI")                     \
    X(entryGenPipeDesc, "AI 生成流水线", "Generate a pipeline with AI")               \
    X(entryWorkflowDesc, "可视化工作流编排", "Visual workflow editor")                \
    X(entryAutomationDesc, "定时任务与自动化", "Scheduled tasks and automation")      \
    X(entryPipelineDesc, "批量处理流水线", "Batch processing pipelines")              \
    X(entrySkillsDesc, "管理技能", "Manage skills")                                   \
    X(pipeImgBatch, "图片批量处理", "Batch image processing")                         \
    X(pipeDailyReport, "日报生成", "Daily report")                                    \
    X(pipeDeskBackup, "桌面备份", "Desktop backup")                                   \
    X(msgBridgeNotReady, "桥接服务未就绪", "Bridge service not ready")                \
    X(msgConnFailed, "连接失败", "Connection failed")                                 \
    X(msgListening, "正在聆听...", "Listening...")                                    \
    X(msgVoiceRecog, "语音识别", "Voice recognition")                                 \
    X(msgNoVoice, "未检测到语音", "No voice detected")                                \
    X(msgRecogFailed, "识别失败", "Recognition failed")                               \
    X(msgVoiceFailed, "语音失败", "Voice failed")                                     \
    X(msgModify, "修改", "Modify")                                                    \
    X(msgFollowSystem, "跟随系统", "Follow system")                                   \
    X(msgCenter, "居中", "Centre")

// The capsule's pill texts: what CapsuleAPI shows when a caller gives none, and the title of a
// notification.
#define KS_CAPSULE_TEXTS(X)                                                           \
    X(capsuleLoading, "执行中...", "Processing...")                                   \
    X(capsuleSuccess, "已完成", "Completed")                                          \
    X(capsuleError, "出错了", "Error")                                                \
    X(capsuleNewMessage, "新消息", "New Message")

// The capsule overview's city and weather descriptions. Without a registered translator the
// data provider sends the English city and "Clear".
#define KS_WEATHER_TEXTS(X)                                                           \
    X(cityBeijing, "北京", "Beijing")                                                 \
    X(weatherClear, "晴", "Clear")                                                    \
    X(weatherPartlyCloudy, "多云", "Partly cloudy")                                   \
    X(weatherCloudy, "多云", "Cloudy")                                                \
    X(weatherOvercast, "阴", "Overcast")                                              \
    X(weatherFog, "雾", "Fog")                                                        \
    X(weatherRime, "雾凇", "Rime fog")                                                \
    X(weatherDrizzle, "毛毛雨", "Drizzle")                                            \
    X(weatherLightRain, "小雨", "Light rain")                                         \
    X(weatherModerateRain, "中雨", "Moderate rain")                                   \
    X(weatherHeavyRain, "大雨", "Heavy rain")                                         \
    X(weatherLightSnow, "小雪", "Light snow")                                         \
    X(weatherModerateSnow, "中雪", "Moderate snow")                                   \
    X(weatherHeavySnow, "大雪", "Heavy snow")                                         \
    X(weatherShowers, "阵雨", "Showers")                                              \
    X(weatherHeavyShowers, "大阵雨", "Heavy showers")                                 \
    X(weatherThunderstorm, "雷阵雨", "Thunderstorm")                                  \
    X(weatherThunderstormHail, "雷阵雨伴冰雹", "Thunderstorm with hail")

// Texts of the screens (QML, the launcher and the workflow editor). The splash's accessibility
// label is English in both languages.
#define KS_SCREEN_TEXTS(X)                                                            \
    X(clickToolToAddStep, "点击工具添加步骤", "Click a tool to add a step")           \
    X(addStepClickTool, "添加步骤（点击工具添加到流程末尾）",                          \
      "Add step (click a tool to append it to the flow)")                             \
    X(pipelineNameHint, "输入流水线名称", "Pipeline name")                            \
    X(clear, "清空", "Clear")                                                         \
    X(workflowEditor, "工作流编辑", "Workflow editor")                                \
    X(save, "保存", "Save")                                                           \
    X(splashTitle, "青梭 KESTROVA", "KESTROVA")                                       \
    X(splashTagline, "本地执行 · 数据不出域", "Local execution · Data stays local")  \
    X(splashDismiss, "Dismiss splash", "Dismiss splash")                              \
    X(pageLoadFailed, "页面加载异常", "Page failed to load")                          \
    X(retry, "重试", "Retry")                                                         \
    X(launcherSearchHint, "搜索工具 / 输入网址 / 拖入文件",                            \
      "Search tools / enter a web address / drop files")                              \
    X(toolLoading, "正在加载工具...", "Loading tool...")                              \
    X(pageNotReady, "此页面在本版本中尚未提供", "This page is not in this version yet") \
    X(categoryHasNoTools, "该分类暂无工具", "No tools in this category")             \
    X(launcherSettings, "设置", "Settings")                                           \
    X(launcherSearching, "正在搜索本地文件…", "Searching local files…")               \
    X(launcherApps, "应用程序", "Applications")                                       \
    X(launcherFiles, "本地文件", "Local files")                                       \
    X(launcherFilesLive, "本地文件 · 实时扫描", "Local files · live scan")            \
    X(launcherActions, "工具 / 操作", "Tools / actions")                              \
    X(launcherThinking, "正在理解意图...", "Understanding the request...")            \
    X(launcherAiHeader, "AI理解", "AI understanding")                                 \
    X(launcherNoMatch, "没有找到匹配项", "No matches found")                          \
    X(launcherSendPrefix, "发送给助手：", "Send to the assistant: ")                 \
    X(launcherConfigureModel, "配置模型服务", "Configure the model service")          \
    X(launcherConfigureModelDesc, "尚未配置模型服务，打开模型设置",                   \
      "No model service is configured; open the model settings")                      \
    X(launcherClearInput, "清空输入", "Clear the input")                              \
    X(launcherSearchField, "搜索或提问", "Search or ask")                             \
    X(launcherResults, "搜索结果", "Results")                                         \
    X(aiSuggestion, "AI建议", "AI suggestion")                                        \
    X(aiSuggestsGenTool, "AI建议：生成工具", "AI suggestion: generate a tool")        \
    X(aiSuggestsGenPipe, "AI建议：生成流水线", "AI suggestion: generate a pipeline")  \
    X(intentToolKind, "工具", "tool")                                                 \
    X(intentGenerateDesc, "用AI生成", "Generate with AI")                             \
    X(intentGenerateGroup, "生成", "Generate")                                        \
    X(intentPipelineDesc, "串成自动化流程", "Chain into an automated flow")           \
    X(intentPipelineGroup, "流水线", "Pipeline")                                      \
    X(intentVisionDesc, "AI理解图片", "AI reads the image")                           \
    X(intentVisionGroup, "视图理解", "Vision")                                        \
    X(intentVisionName, "识别屏幕/图片内容", "Recognise screen or image content")     \
    X(intentComputerDesc, "一句话操作电脑", "Operate the computer in one sentence")   \
    X(intentComputerGroup, "电脑操作", "Computer")                                    \
    X(intentBrowserDesc, "在默认浏览器打开", "Open in the default browser")           \
    X(intentBrowserGroup, "浏览器", "Browser")                                        \
    X(groupTools, "工具", "Tools")                                                    \
    X(groupQuickEntries, "快捷入口", "Shortcuts")                                     \
    X(panelRecent, "最近使用", "Recently used")                                       \
    X(panelPinned, "最近使用工具", "Recently used tools")                             \
    X(panelToolCountSuffix, " 个工具", " tools")                                      \
    X(voiceNothingHeard, "未识别到语音内容", "No speech recognised")                  \
    X(voiceRecognizing, "正在识别...", "Recognising...")                              \
    X(aiIntentNameSeparator, "、", ", ")                                              \
    X(aiIntentPromptHead,                                                             \
      "你是Kestrova意图路由器。根据用户输入判断意图，从以下工具中选择最合适的：",     \
      "You are the Kestrova intent router. Judge the intent from the user's input and " \
      "choose the best fitting of these tools: ")                                     \
    X(aiIntentPromptTail,                                                             \
      "。如果匹配到工具，只返回工具名。如果需要生成新工具，返回\"生成工具：描述\"。"   \
      "如果是流水线需求，返回\"流水线：描述\"。如果都不是，返回\"无匹配\"。"         \
      "只返回一行，不要解释。",                                                       \
      ". If a tool matches, answer only its name. If a new tool is needed, answer "   \
      "\"生成工具：description\". If it is a pipeline, answer \"流水线：description\". " \
      "Otherwise answer \"无匹配\". Answer one line, no explanation.")                   \
    X(cardCopy, "复制", "Copy")                                                       \
    X(cardCopied, "已复制", "Copied")                                                 \
    X(cardFollowUp, "继续追问", "Ask more")                                           \
    X(cardClose, "关闭", "Close")                                                     \
    X(cardConfirmTitle, "需要你的确认", "Needs your confirmation")                    \
    X(cardAllow, "允许", "Allow")                                                     \
    X(cardDeny, "拒绝", "Deny")                                                       \
    X(cardDeniedIn, " 秒后自动拒绝", " s until it is denied")

// The chat view model's texts (the one with a parameter, vmConnectionFailedWithError, is a
// function in strings.h).
#define KS_CHAT_TEXTS(X)                                                              \
    X(vmDone, "处理完成", "Done")                                                     \
    X(vmRequestFailed, "请求失败", "Request failed")                                  \
    X(vmConnectionFailed, "连接失败", "Connection failed")                            \
    X(vmToolOpened, "已为您打开工具：", "Opened tool for you: ")

// The notification-area icon's title and tooltip. The system language chooses between them,
// not the catalogue's: the icon belongs to the desktop, not to a screen.
#define KS_TRAY_TEXTS(X)                                                              \
    X(trayTitle, "青梭 Kestrova", "Kestrova")                                         \
    X(trayTooltip, "青梭 Kestrova - 本地智能工作台",                                  \
      "Kestrova - Local Smart Workbench")

// Joins every list, and its order is the order of the accessors and properties. Because each X
// applies to all entries, a key repeated anywhere here declares the same member twice and does not
// compile. The index in strings.cpp expands each list separately rather than this one. A new list
// added here therefore also needs its own expansion there, or its texts get accessors while text()
// returns only their keys.
#define KS_PLAIN_TEXTS(X)                                                             \
    KS_LAUNCHER_TEXTS(X)                                                              \
    KS_CAPSULE_TEXTS(X)                                                               \
    KS_WEATHER_TEXTS(X)                                                               \
    KS_SCREEN_TEXTS(X)                                                                \
    KS_TOOL_TEXTS(X)                                                                  \
    KS_CHAT_TEXTS(X)                                                                  \
    KS_TRAY_TEXTS(X)

// clang-format on
