/*
 * Maps crop rectangles between an image's stored pixels and its shown form after orientation and
 * quarter turns. It also keeps the CropFrame rectangle inside the shown image while its edges are
 * set, dragged, rotated or held to an aspect preset. quarterTurns reduces any angle to 0 to 3
 * clockwise turns, negatives included, and both rotateRect and storedRect count their turns with
 * it. CropFrame keeps its rectangle in the current rotated frame: setRotation turns it by the
 * difference from the previous angle, and each setter and drag clamps against imageSize(). Aspect
 * modes are the strings "free", "1:1", "4:3" and "16:9".
 */
#include "crop_geometry.h"

#include <QTransform>
#include <cmath>

namespace ks::images {

namespace {

int quarterTurns(int degrees) {
    // Division truncates toward zero, so -90 gives (-1 % 4 + 4) % 4 = 3 turns and 450 gives 1; an
    // angle that is not a multiple of 90, such as 100, is cut down to whole turns.
    return ((degrees / 90) % 4 + 4) % 4;
}

// One clockwise quarter turn of an image `height` pixels high: (x, y) → (height − y, x).
QTransform quarterTurn(qreal height) {
    return QTransform(0, 1, -1, 0, height, 0);
}

} // namespace

QSize rotatedSize(const QSize& size, int degrees) {
    // Odd turn counts swap the width and height: 800x600 at 270 degrees becomes 600x800.
    return quarterTurns(degrees) % 2 ? size.transposed() : size;
}

QRect rotateRect(const QRect& rect, const QSize& size, int degrees) {
    QRect r = rect;
    QSize s = size;
    for (int i = 0; i < quarterTurns(degrees); ++i) {
        // Each step turns the rectangle clockwise within the current size: in 800x600,
        // (10,20,100,50) becomes (600−20−50, 10, 50, 100) = (530,10,50,100), and then the size is
        // transposed for the next turn.
        r = QRect(s.height() - r.y() - r.height(), r.x(), r.height(), r.width());
        s.transpose();
    }
    return r;
}

QRect storedRect(const QRect& shown, const QSize& storedSize,
                 QImageIOHandler::Transformations orientation, int degrees) {
    // Stored → shown, step by step as the reader applies the orientation (mirror, flip, then a
    // quarter turn), followed by the user's turns; then run backwards.
    QTransform t;
    QSizeF s = storedSize;
    // Mirror reflects x across the stored width and flip reflects y across the stored height; both
    // use the untransposed size because they come before any turn.
    if (orientation.testFlag(QImageIOHandler::TransformationMirror))
        t = t * QTransform(-1, 0, 0, 1, s.width(), 0);
    if (orientation.testFlag(QImageIOHandler::TransformationFlip))
        t = t * QTransform(1, 0, 0, -1, 0, s.height());
    int turns = quarterTurns(degrees);
    // The reader's 90-degree rotation adds one turn to the user's. Each turn uses the height of
    // the size left by the previous turns, so s is transposed as the loop goes.
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        ++turns;
    for (int i = 0; i < turns; ++i) {
        t = t * quarterTurn(s.height());
        s.transpose();
    }
    // The inverse maps the shown rectangle back to stored pixels; toAlignedRect rounds outward to
    // whole pixels, and the intersection trims anything outside the stored image.
    return t.inverted()
        .mapRect(QRectF(shown))
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), storedSize));
}

void CropFrame::reset(const QSize& shownSize) {
    _shown = shownSize;
    _degrees = 0;
    _rect = QRect(QPoint(0, 0), shownSize);
    _aspect = QStringLiteral("free");
}

void CropFrame::setWidth(int w) {
    // The width is held between 1 and the room to the right of the left edge, and stays at least 1
    // even at the border; with a preset, the height then follows.
    _rect.setWidth(qBound(1, w, qMax(1, imageSize().width() - _rect.x())));
    _applyAspect();
}

void CropFrame::setHeight(int h) {
    // The aspect is not applied again here, so a preset ratio is kept only when the width changes.
    _rect.setHeight(qBound(1, h, qMax(1, imageSize().height() - _rect.y())));
}

void CropFrame::setLeft(int x) {
    // Moving keeps the size and clamps the position so that the far edge stays inside the image.
    _rect.moveLeft(qBound(0, x, qMax(0, imageSize().width() - _rect.width())));
}

void CropFrame::setTop(int y) {
    _rect.moveTop(qBound(0, y, qMax(0, imageSize().height() - _rect.height())));
}

void CropFrame::setAspect(const QString& mode) {
    _aspect = mode;
    if (mode == QLatin1String("1:1")) {
        // 1:1 shrinks the rectangle to a square of its smaller side, so it can never grow past
        // either edge.
        const int side = qMin(_rect.width(), _rect.height());
        _rect.setSize(QSize(side, side));
    } else {
        _applyAspect();
    }
}

void CropFrame::setRotation(int degrees) {
    const int target = quarterTurns(degrees) * 90;
    // Only the difference from the current angle is applied: going from 270 to 90 gives (90 − 270
    // + 360) % 360 = 180, which is two turns.
    const int delta = (target - _degrees + 360) % 360;
    _rect = rotateRect(_rect, imageSize(), delta);
    _degrees = target;
}

int CropFrame::_heightFor(int w) const {
    if (_aspect == QLatin1String("4:3"))
        return int(std::lround(w * 3.0 / 4.0));
    if (_aspect == QLatin1String("16:9"))
        return int(std::lround(w * 9.0 / 16.0));
    if (_aspect == QLatin1String("1:1"))
        return w;
    return _rect.height();
}

void CropFrame::_applyAspect() {
    if (_aspect == QLatin1String("free"))
        return;
    // The derived height is clamped to the room below the top edge, so the ratio can give way near
    // the bottom of the image.
    _rect.setHeight(
        qBound(1, _heightFor(_rect.width()), qMax(1, imageSize().height() - _rect.y())));
}

void CropFrame::drag(const QRect& start, Handle handle, int dx, int dy) {
    const QSize size = imageSize();
    if (handle == Handle::Move) {
        // Moving starts again from the rectangle at drag start, so repeated calls with growing
        // offsets do not add up.
        _rect = start;
        setLeft(start.x() + dx);
        setTop(start.y() + dy);
        return;
    }
    int left = start.left(), top = start.top();
    // right and bottom are exclusive edges (x + width), unlike QRect::right().
    int right = start.x() + start.width(), bottom = start.y() + start.height();
    const bool l =
        handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool r =
        handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool t = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool b =
        handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    // Each dragged edge is bounded by the image and kept at least one pixel away from its opposite
    // edge.
    if (l)
        left = qBound(0, left + dx, right - 1);
    if (r)
        right = qBound(left + 1, right + dx, size.width());
    if (t)
        top = qBound(0, top + dy, bottom - 1);
    if (b)
        bottom = qBound(top + 1, bottom + dy, size.height());
    _rect = QRect(left, top, right - left, bottom - top);
    if (_aspect == QLatin1String("free"))
        return;
    // With a preset one side leads (the height for the top and bottom handles, else the
    // width) and the other follows; the edges opposite the dragged ones stay put.
    const double ratio = _aspect == QLatin1String("4:3")    ? 0.75
                         : _aspect == QLatin1String("16:9") ? 0.5625
                                                            : 1.0;
    // The room is the space from the fixed opposite edge toward the dragged side: a left handle
    // may use up to right, and any other handle up to the image width minus left.
    const int roomW = l ? right : size.width() - left;
    const int roomH = t ? bottom : size.height() - top;
    int w = _rect.width();
    int h = _rect.height();
    // With 16:9 and the Right handle at width 320, h = 180; if roomH is 150, h becomes 150 and w
    // becomes lround(266.67) = 267.
    if (handle == Handle::Top || handle == Handle::Bottom)
        w = int(std::lround(h / ratio));
    else
        h = int(std::lround(w * ratio));
    if (w > roomW) {
        w = roomW;
        h = int(std::lround(w * ratio));
    }
    if (h > roomH) {
        h = roomH;
        w = int(std::lround(h / ratio));
    }
    w = qBound(1, w, roomW);
    h = qBound(1, h, roomH);
    // Left handles keep the right edge fixed; top and bottom handles keep left but move it back if
    // the new width would cross the image's right edge; the other handles keep left.
    const int x = l ? right - w
                  : (handle == Handle::Top || handle == Handle::Bottom)
                      ? qMin(left, size.width() - w)
                      : left;
    // Top handles keep the bottom edge fixed; every other handle keeps the top edge.
    _rect = QRect(x, t ? bottom - h : top, w, h);
}

} // namespace ks::images
