#pragma once

#include "picked_file.h"

#include <QFuture>
#include <QFutureWatcher>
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

// Runs `done` with the future's result on `owner`'s thread once it is there, and never once
// `owner` is gone (leaving the tab while an image is in hand). The watcher is the owner's
// child, so it dies with it.
template <class T, class Done> void whenReady(QObject* owner, QFuture<T> future, Done done) {
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(future);
}

// The QML image source for a file (cache-busted by `version` when the same path changes).
QString fileUrl(const QString& path, int version = 0);
// The image source of a picture's thumbnail, or empty for a file that is no picture Qt can
// read (a text file named .png): the view draws its "not an image" mark instead, since an
// image element that fails to decode reports that as a failure of the whole screen.
QString thumbUrl(const QString& path);
// A picked file as the pick area draws it: its PickedFile map with `thumb`.
QVariantMap pickRow(const PickedFile& file);

} // namespace imagetools
} // namespace ks
