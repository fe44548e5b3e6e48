/*
 * Turns one key press made during hotkey recording into an outcome. Lone modifier and lock keys
 * are ignored, Escape cancels, and keys without Ctrl, Alt or Win are refused unless they are
 * F1–F12. Every other press becomes a plus-joined text of modifier names followed by a key name.
 */
#include "launcher_hotkey_recorder.h"

#include "app/l10n/launcher_settings_texts.h"

#include <QKeySequence>
#include <QStringList>

namespace ks::mini {

namespace {

bool isModifier(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

QString keyName(int key) {
    if (key == Qt::Key_Space)
        return QStringLiteral("Space");
    // Qt's codes for A–Z and 0–9 equal their ASCII characters, so the code itself serves as the
    // name.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

RecordedKey recordKey(int key, Qt::KeyboardModifiers modifiers) {
    if (isModifier(key) || key == 0 || key == Qt::Key_unknown)
        return {RecordedKey::Ignored, {}, {}};
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool win = modifiers & Qt::MetaModifier;
    // Shift+Escape still cancels; Escape with Ctrl, Alt or Win falls through and is recorded as a
    // combination.
    if (key == Qt::Key_Escape && !ctrl && !alt && !win)
        return {RecordedKey::Cancelled, {}, {}};
    // Function keys may stand alone, so F5 gives "F5" and Shift+F5 gives "Shift+F5", while Shift+K
    // is refused.
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F12;
    // A plain key (or Shift with it) taken system-wide would stop the user typing it anywhere.
    if (!ctrl && !alt && !win && !functionKey)
        return {RecordedKey::Refused, {}, stext("hkNeedsModifier")};
    QStringList parts;
    if (ctrl)
        parts << QStringLiteral("Ctrl");
    if (alt)
        parts << QStringLiteral("Alt");
    if (shift)
        parts << QStringLiteral("Shift");
    if (win)
        parts << QStringLiteral("Win");
    parts << keyName(key);
    return {RecordedKey::Recorded, parts.join(u'+'), {}};
}

} // namespace ks::mini
