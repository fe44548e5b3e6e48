#pragma once

#include <QColor>

namespace ks::tone {

// The status colours the system and network tools share.
inline QColor success() {
    return QColor(0x67, 0xC2, 0x3A);
}
inline QColor warning() {
    return QColor(0xE6, 0xA2, 0x3C);
}
inline QColor danger() {
    return QColor(0xF5, 0x6C, 0x6C);
}
inline QColor muted() {
    return QColor(0x9E, 0x9E, 0x9E);
}

} // namespace ks::tone
