#pragma once

#include <QString>

namespace ks {

// The workbench window's own texts, Chinese and English. The application's language is fixed to
// Chinese, so the Chinese form is what users see; the English form serves an English setting.
// Page labels are Chinese in both languages.
class WorkbenchTexts {
public:
    explicit WorkbenchTexts(bool zh = true) : _zh(zh) {}
    bool zh() const { return _zh; }
    // The text for `key`; the key itself when the table has no such text.
    QString text(const QString& key) const;
    // "‹prefix›‹value›" forms and texts with one inserted value: `%1` in the table.
    QString text(const QString& key, const QString& value) const;
    // The label of navigation entry `index` (0..5); empty outside.
    static QString pageLabel(int index);
    static constexpr int kPageCount = 6;

private:
    bool _zh;
};

} // namespace ks
