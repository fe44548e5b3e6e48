#pragma once

#include <QString>

// What the launcher recognises in the typed text, and the fixed words of the intent router.
// These are the user's and the backend's words, so they are matched as they are written, in
// Chinese, whatever the language the launcher shows; nothing here is a text the user reads.
namespace ks::mini {

// "生成 / 创建 / 做一个 / 写个" + what + an optional "工具" or "流水线".
struct GenerateIntent {
    bool matched = false;
    QString what;
    QString kind; // empty when the text names neither
};
GenerateIntent generateIntent(const QString& text);
// Two or more of the file verbs, or a "then" word: a chain of steps.
bool pipelineIntent(const QString& text);
// Asks to look at an image or the screen.
bool visionIntent(const QString& text);
// Starts with a verb that operates the computer.
bool computerIntent(const QString& text);
// A web address or a bare domain.
bool webAddress(const QString& text);

// Texts the AI intent request is not made for (they are recognised above).
bool skipsAiIntent(const QString& text);
// The `tool` member of the intent request, and the router's answer for "nothing matched".
QString intentRouterTool();
QString intentNoMatch();
// The start of the backend's AI failure that means no model service is configured.
QString modelNotConfiguredPrefix();

} // namespace ks::mini
