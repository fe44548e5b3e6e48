#pragma once

#include <QString>

class QThreadPool;

namespace ks::images {

// The one worker thread of the image tools: images are big, so they are processed strictly one
// at a time, whichever screen asked.
QThreadPool& imagePool();

// A working folder under the temporary folder ("kestrova_compress" …), not yet created.
QString workingFolder(const QString& name);

} // namespace ks::images
