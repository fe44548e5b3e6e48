#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace ks::ai {

// A choice of an AI tool: its code, the name the screen and the prompt use, and for the
// analysis and summary modes the sentence the prompt carries.
struct AiOption {
    QString code;
    QString name;
    QString sentence = {};
};

const QList<AiOption>& languages();
const QList<AiOption>& writeStyles();
const QList<AiOption>& writeTypes();
const QList<AiOption>& sheetModes();
const QList<AiOption>& summaryModes();

// The option with `code`, or the list's first when no option has it.
const AiOption& optionOr(const QList<AiOption>& options, const QString& code);
// A language's name; an unknown source reads "自动检测", an unknown target "中文".
QString sourceLanguageName(const QString& code);
QString targetLanguageName(const QString& code);

// [{code, name}] for the screen.
QVariantList optionList(const QList<AiOption>& options);

} // namespace ks::ai
