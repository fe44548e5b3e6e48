#pragma once

#include <QString>
#include <Qt>

namespace ks::mini {

// One key press while a hotkey row records: what it means for the recording.
struct RecordedKey {
    enum Kind {
        Ignored,   // a modifier alone: the recording goes on
        Cancelled, // Escape: the old shortcut stays
        Recorded,  // `shortcut` is the new combination
        Refused,   // a key without Ctrl, Alt or Win: `error` says why, the recording goes on
    };
    Kind kind = Ignored;
    QString shortcut;
    QString error;
};

// Qt key code and modifiers → "Ctrl+Alt+K" (modifiers in the order Ctrl, Alt, Shift, Win).
RecordedKey recordKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace ks::mini
