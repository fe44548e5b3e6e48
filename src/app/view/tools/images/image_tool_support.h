#pragma once

#include "picked_file.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace ks {

namespace platform {
class Shell;
}

// What the three image screens share: turning what the picker, a drop or the opener handed
// over into files, and handing results to the desktop.
namespace imagetools {

// PickedFile maps (the picker), file URLs (a drop) or plain paths; folders are skipped.
QList<PickedFile> filesFrom(const QVariantList& items);
// The files an opener handed over as {"paths": [...]}.
QList<PickedFile> filesFromInput(const QVariantMap& input);

// Opens / reveals an existing result; failures go to the log.
void openFile(platform::Shell& shell, const QString& path);
void revealFile(platform::Shell& shell, const QString& path);

// Asks for a folder with the system dialog (always-on-top suspended meanwhile); `chosen`
// runs with the folder unless the dialog was cancelled or `guard` is gone.
void chooseFolder(QObject* guard, const QString& title, std::function<void(const QString&)> chosen);

// The QML image source for a file (cache-busted by `version` when the same path changes).
QString fileUrl(const QString& path, int version = 0);

} // namespace imagetools
} // namespace ks
