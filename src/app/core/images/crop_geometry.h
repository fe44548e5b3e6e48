#pragma once

#include <QImageIOHandler>
#include <QRect>
#include <QSize>
#include <QString>

namespace ks::images {

// Rotations are clockwise, in degrees 0, 90, 180 or 270.
QSize rotatedSize(const QSize& size, int degrees);
// Where `rect` of an image of `size` lies after the image turns by `degrees`.
QRect rotateRect(const QRect& rect, const QSize& size, int degrees);

// Maps a rectangle of the image as the user sees it (file orientation applied, then turned by
// `degrees`) back to the pixels as the file stores them, so only that part is decoded.
QRect storedRect(const QRect& shown, const QSize& storedSize,
                 QImageIOHandler::Transformations orientation, int degrees);

// The crop the screen edits: the shown image's size, its rotation and the rectangle in the
// turned image, kept inside the image and to the aspect preset ("free", "1:1", "4:3", "16:9").
class CropFrame {
public:
    enum class Handle {
        Move,
        TopLeft,
        Top,
        TopRight,
        Right,
        BottomRight,
        Bottom,
        BottomLeft,
        Left
    };

    void reset(const QSize& shownSize); // the whole image, no rotation
    QSize imageSize() const { return rotatedSize(_shown, _degrees); }
    QRect rect() const { return _rect; }
    int degrees() const { return _degrees; }
    QString aspect() const { return _aspect; }

    void setWidth(int w);  // 1..W − x, then the aspect preset
    void setHeight(int h); // 1..H − y
    void setLeft(int x);   // 0..W − w
    void setTop(int y);    // 0..H − h
    void setAspect(const QString& mode);
    // Turns the image to `degrees`; the rectangle turns with it, keeping the same pixels.
    void setRotation(int degrees);
    // Moves one handle (or the whole rectangle) by (dx, dy) image pixels from `start`.
    void drag(const QRect& start, Handle handle, int dx, int dy);

private:
    int _heightFor(int w) const; // the preset's height for width w (free: unchanged)
    void _applyAspect();

    QSize _shown;
    int _degrees = 0;
    QRect _rect;
    QString _aspect = QStringLiteral("free");
};

} // namespace ks::images
