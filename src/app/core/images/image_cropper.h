#pragma once

#include "image_io.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace ks::images {

struct CropRequest {
    QString source;
    QString folder; // created when missing
    QRect rect;     // in the image as shown and turned
    int degrees = 0;
};

struct ImageResult {
    Failure failure = Failure::None;
    QString detail;
    QString output;
    QSize size;
};

// Turns the image by `degrees` clockwise, cuts `rect` out of it and saves it as
// "cropped_<name>.png" (" (1)" … when taken). Only the needed part of the file is decoded
// where the format allows it. Blocking: runs on a worker thread.
ImageResult cropImage(const CropRequest& request);

} // namespace ks::images
