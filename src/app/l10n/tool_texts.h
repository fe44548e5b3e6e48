#pragma once

// The texts of the tool screens and their shared parts: X(key, Chinese, English), one table
// with the screens' texts (TextTable::Screens). Kept apart from text_table.h so each tool's
// texts stay together as screens are added.

// clang-format off
#define KS_TOOL_TEXTS(X)                                                              \
    X(toolNotFound, "未找到该工具", "Tool not found")                                 \
    X(genToolLabel, "描述你想要的工具", "Describe the tool you want")                 \
    X(genPipeLabel, "描述你想要的流水线", "Describe the pipeline you want")           \
    X(genToolHint, "例如：批量重命名文件", "For example: rename files in bulk")       \
    X(genPipeHint, "例如：批量处理图片压缩+水印",                                      \
      "For example: compress and watermark images in bulk")                           \
    X(genButton, "生成", "Generate")                                                  \
    X(genBusy, "正在生成中", "Generating")                                            \
    X(genLoadingTool, "生成工具中...", "Generating the tool...")                      \
    X(genLoadingPipe, "生成流水线中...", "Generating the pipeline...")                \
    X(genNotConnected, "服务未连接", "Service not connected")                         \
    X(genFailed, "生成失败", "Generation failed")                                     \
    X(genPipeUnnamed, "未命名流水线", "Unnamed pipeline")                             \
    X(genPipeOk, "流水线生成成功", "Pipeline generated")                              \
    X(genPipeRunning, "流水线执行中...", "Running the pipeline...")                   \
    X(genNeedClarify, "需要补充说明", "More details needed")                          \
    X(genWaiting, "正在生成工具，请稍候…（最长等待 120 秒）",                          \
      "Generating the tool, please wait… (up to 120 seconds)")                        \
    X(genToolOk, "工具生成成功", "Tool generated")                                    \
    X(genTimeout, "生成超时（120 秒），请稍后重试",                                    \
      "Generation timed out (120 seconds), please try again later")                   \
    X(genSuggestion, "建议", "Suggestion")                                            \
    X(genClarifyHint, "补充你的说明后点击下方按钮重新生成",                            \
      "Add your details, then press the button below to generate again")              \
    X(genCancel, "取消", "Cancel")                                                    \
    X(genClarifySubmit, "补充并重新生成", "Add details and generate again")           \
    X(genTryNow, "立即体验", "Try it now")                                            \
    X(genRegenerate, "重新生成", "Generate again")                                    \
    X(genOptionsHead, "（可选：", " (options: ")                                      \
    X(genOptionsTail, "）", ")")                                                      \
    X(runRun, "运行", "Run")                                                          \
    X(runRunning, "运行中...", "Running...")                                          \
    X(runMissing, "缺少必填参数: ", "Missing required parameters: ")                  \
    X(runFailed, "运行失败", "Run failed")                                            \
    X(runException, "调用异常: ", "Call failed: ")                                    \
    X(runBack, "返回", "Back")                                                        \
    X(runHintNumber, "请输入数值", "Enter a number")                                  \
    X(runHintBool, "true / false", "true / false")                                    \
    X(runHintText, "请输入路径或文本", "Enter a path or text")                        \
    X(aiToolProcessing, "AI处理中...", "Processing...")                               \
    X(aiToolDone, "处理完成", "Done")                                                 \
    X(aiToolEmpty, "AI 返回为空", "AI returned empty")                                \
    X(aiToolReturnAbnormal, "返回异常", "Return abnormal")                            \
    X(aiToolAbnormal, "AI返回异常", "AI returned abnormal result")                    \
    X(aiToolErrorPrefix, "错误：", "Error: ")                                         \
    X(aiToolServiceError, "服务错误", "Service error")                                \
    X(aiToolRequestFailed, "请求失败：", "Request failed: ")                          \
    X(aiToolConnFailed, "AI 服务连接失败", "AI service connection failed")            \
    X(aiToolThinking, "思考中...", "Thinking...")                                     \
    X(aiToolSend, "发送", "Send")                                                     \
    X(browserBack, "后退", "Back")                                                    \
    X(browserForward, "前进", "Forward")                                              \
    X(browserReload, "刷新", "Reload")                                                \
    X(browserOpenSystem, "在系统浏览器打开", "Open in the system browser")            \
    X(browserOpenExternal, "在浏览器中打开", "Open in the browser")                   \
    X(browserNoEngine, "此电脑未安装网页组件（Qt WebEngine），页面无法在这里显示。",    \
      "The web component (Qt WebEngine) is not installed; the page cannot be shown here.") \
    X(imagePickTitle, "选择图片", "Choose images")                                    \
    X(imagePickHint, "点击选择图片", "Click to choose images")                        \
    X(filePickTitle, "选择文件", "Choose files")                                      \
    X(filePickHint, "点击选择文件", "Click to choose files")                          \
    X(resultOpen, "打开", "Open")                                                     \
    X(resultFolder, "文件夹", "Folder")
// clang-format on
