#pragma once

#include "image_io.h"

#include <QString>

namespace ks::images {

struct CompressRequest {
    QString source;
    QString folder;                         // created when missing
    QString format = QStringLiteral("jpg"); // "jpg", "png" or "webp"
    int quality = 80;                       // 10–100
    QString ffmpeg;                         // the ffmpeg program, or empty for the native path only
};

struct CompressResult {
    Failure failure = Failure::None;
    QString detail;
    QString output;
    qint64 sourceBytes = 0;
    qint64 outputBytes = 0;
    // The re-encoded file came out larger than the source in the same format, so the output
    // holds the source's own bytes.
    bool alreadyOptimal = false;
    QString engine; // "ffmpeg" or "native"
};

// Compresses one image into `folder` under a name no existing file has. Blocking: runs on a
// worker thread. ffmpeg is used when given and when it cannot lose what the native path keeps
// (orientation, a colour profile, transparency turned white); when it fails, the native path
// runs instead.
CompressResult compressImage(const CompressRequest& request);

} // namespace ks::images
