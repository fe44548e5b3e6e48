/*
 * Holds the automation page's display texts as a table from key to a pair of Chinese and English
 * strings. The table is built once, on the first call, and handed out by reference. The page looks
 * texts up by key and fills placeholders such as %1 and %2 with counts or times, e.g.
 * recordingLive with the live step count. The failure fallbacks startFailed, stopFailed and
 * playFailed carry the same English text in both slots.
 */
#include "automation_texts.h"

namespace ks {

// A function-local static is built once, with thread-safe initialization, and lives until the
// program ends, so the returned reference stays valid.
const QHash<QString, std::pair<QString, QString>>& automationTextTable() {
    static const QHash<QString, std::pair<QString, QString>> texts{
        {"automationTitle", {"自动化", "Automation"}},
        {"recordingLive", {"正在录制 %1 步操作…", "Recording %1 step(s)…"}},
        {"recordHotkeyHint", {"Ctrl+Alt+Q 也可结束录制", "Ctrl+Alt+Q also stops the recording"}},
        {"stopRecording", {"停止录制", "Stop recording"}},
        {"startRecording", {"开始录制", "Start recording"}},
        {"noAutomation", {"暂无自动化任务", "No automation tasks"}},
        {"noAutomationHint", {"点击开始录制操作步骤", "Click to start recording steps"}},
        {"unnamed", {"未命名", "Unnamed"}},
        {"workflowMeta", {"%1 步 · %2", "%1 steps · %2"}},
        {"play", {"播放", "Play"}},
        {"edit", {"编辑", "Edit"}},
        {"back", {"返回", "Back"}},
        {"enabledSteps", {"已启用 %1/%2 步", "%1/%2 steps enabled"}},
        {"noSteps", {"还没有步骤", "No steps yet"}},
        {"stepNumber", {"第 %1 步", "Step %1"}},
        {"testRun", {"测试运行", "Test run"}},
        {"save", {"保存", "Save"}},
        {"saved", {"已保存", "Saved"}},
        {"startFailed", {"Start failed", "Start failed"}},
        {"stopFailed", {"Stop failed", "Stop failed"}},
        {"playFailed", {"Play failed", "Play failed"}},
        {"notRecording", {"当前没有正在进行的录制", "No recording is running"}},
        {"recordDone", {"录制完成，共 %1 步", "Recording complete, %1 steps"}},
        {"playDone", {"执行完成，共 %1 步", "Execution complete, %1 steps"}},
        {"playFailures", {"执行完成，%1 项失败", "Finished with %1 failure(s)"}},
        {"relativePosition", {"相对位置", "Relative position"}},
        {"scrollUp", {"向上滚动", "Scroll up"}},
        {"scrollDown", {"向下滚动", "Scroll down"}},
        {"maskedInput",
         {"密码输入（%1 个按键，未记录）", "Password entry (%1 keys, not recorded)"}},
        {"recordingPill", {"录制中 · %1 步", "Recording · %1 steps"}},
        {"kindClick", {"点击", "Click"}},
        {"kindDoubleClick", {"双击", "Double click"}},
        {"kindRightClick", {"右键", "Right click"}},
        {"kindInputText", {"输入文本", "Input text"}},
        {"kindKeyPress", {"按键", "Key press"}},
        {"kindScroll", {"滚动", "Scroll"}},
        {"kindDrag", {"拖拽", "Drag"}},
        {"kindWait", {"等待", "Wait"}},
    };
    return texts;
}

} // namespace ks
