#pragma once

#include "app/viewmodel/label_translator.h"

namespace ks {

// The chat view model's label translator as the workbench gives it: its own Chinese or
// English text for each label key, the key itself for keys it does not know. It says nothing
// until the workbench's screen has shown its first frame and installed it; from then on it
// follows the language of the last screen that did.
class WorkbenchLabels : public LabelTranslator {
public:
    QString translate(const QString& key, const QStringList& args) const override;
    void install(bool zh);
    bool installed() const { return _installed; }

    // The translator's answer for a screen in Chinese (`zh`) or English.
    static QString translateFor(bool zh, const QString& key, const QStringList& args);

private:
    bool _installed = false;
    bool _zh = true;
};

} // namespace ks
