#pragma once

#include <QSizeF>

namespace ks {

enum class CapsuleShape { line, pill, card };

struct CapsuleRadii {
    double top = 0;
    double bottom = 0;
    bool operator==(const CapsuleRadii&) const = default;
};

struct CapsuleShapeGeometry {
    QSizeF size;        // logical pixels of the window
    CapsuleRadii radii; // corners of the pill's panel
};

// line 138 x 23 (6/11), pill 340 x 56 (6/21), card 420 x 520 (10/28).
CapsuleShapeGeometry capsuleShapeGeometry(CapsuleShape shape);
const char* capsuleShapeName(CapsuleShape shape);

} // namespace ks
