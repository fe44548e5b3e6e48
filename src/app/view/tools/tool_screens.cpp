// The tool screens, one line each: tool key, QML file, view model. A new tool adds its line
// here and its two files (view model in this folder, QML in src/app/qml/tools/).
#include "ai_tool_placeholder.h"
#include "browser_page.h"
#include "craft_tool_run_view.h"
#include "generate_tool_view.h"
#include "sysnet/sysnet_screens.h"
#include "tool_screen_registry.h"

namespace ks::tools {

namespace {

ToolScreen generator(const char* key, bool pipeline) {
    return {QLatin1String(key), QStringLiteral("GenerateToolScreen.qml"),
            [pipeline](const ToolScreenContext& c, QObject* parent) -> QObject* {
                return new GenerateToolView(c, pipeline, parent);
            }};
}

} // namespace

const QList<ToolScreen>& builtInScreens() {
    static const QList<ToolScreen> screens{
        generator("entryGenTool", false),
        generator("entryGenPipe", true),
        SYSNET_TOOL_SCREENS,
    };
    return screens;
}

const ToolScreen& browserScreen() {
    static const ToolScreen s = screen<BrowserPage>("", "BrowserScreen.qml");
    return s;
}

const ToolScreen& runnerScreen() {
    static const ToolScreen s = screen<CraftToolRunView>("", "CraftToolRunScreen.qml");
    return s;
}

const ToolScreen& aiToolScreen() {
    static const ToolScreen s = screen<AiToolPlaceholder>("", "AiToolScreen.qml");
    return s;
}

const ToolScreen* builtInScreen(const QString& key) {
    for (const ToolScreen& s : builtInScreens())
        if (s.key == key)
            return &s;
    return nullptr;
}

bool hasBuiltInScreen(const QString& key) {
    return builtInScreen(key) != nullptr;
}

QStringList builtInScreenKeys() {
    QStringList keys;
    for (const ToolScreen& s : builtInScreens())
        keys.append(s.key);
    return keys;
}

} // namespace ks::tools
