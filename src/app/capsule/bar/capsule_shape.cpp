/*
 * Maps each capsule shape to its window size and corner radii, and to the lowercase name the QML
 * shape property shows. Both functions fall back to the line's values for an enum value outside
 * the three cases.
 */
#include "app/capsule/bar/capsule_shape.h"

namespace ks {

CapsuleShapeGeometry capsuleShapeGeometry(CapsuleShape shape) {
    switch (shape) {
    case CapsuleShape::line:
        return {QSizeF(138, 23), {6, 11}};
    case CapsuleShape::pill:
        return {QSizeF(340, 56), {6, 21}};
    case CapsuleShape::card:
        return {QSizeF(420, 520), {10, 28}};
    }
    return {QSizeF(138, 23), {6, 11}};
}

const char* capsuleShapeName(CapsuleShape shape) {
    switch (shape) {
    case CapsuleShape::line:
        return "line";
    case CapsuleShape::pill:
        return "pill";
    case CapsuleShape::card:
        return "card";
    }
    return "line";
}

} // namespace ks
