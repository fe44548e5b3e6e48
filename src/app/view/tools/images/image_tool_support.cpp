/*
 * Helpers shared by the image screens: turning picker rows, dropped URLs and typed paths into
 * PickedFile values; opening or revealing results through the platform shell, with failures
 * logged; asking for a folder; and building QML image sources.
 */
#include "image_tool_support.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "platform/shell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QUrl>

namespace ks::imagetools {

QList<PickedFile> filesFrom(const QVariantList& items) {
    QList<PickedFile> out;
    for (const QVariant& item : items) {
        QString path;
        if (item.typeId() == QMetaType::QVariantMap)
            path = item.toMap().value(QStringLiteral("path")).toString();
        else if (item.typeId() == QMetaType::QUrl)
            path = item.toUrl().toLocalFile();
        else {
            const QString text = item.toString();
            path = text.startsWith(QLatin1String("file:")) ? QUrl(text).toLocalFile() : text;
        }
        // Only empty paths and existing folders are dropped; a path to a missing file is kept
        // here.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            out.append(PickedFile::of(path));
    }
    return out;
}

QList<PickedFile> filesFromInput(const QVariantMap& input) {
    return filesFrom(input.value(QStringLiteral("paths")).toList());
}

void openFile(platform::Shell& shell, const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // A failure is only logged; the caller is not told. The callback keeps its own copy of path
    // for the message.
    shell.openPath(path.toStdString(), [path](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(
                QStringLiteral("cannot open %1: %2").arg(path, QString::fromStdString(r.error)));
    });
}

void revealFile(platform::Shell& shell, const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    shell.revealPath(path.toStdString(), [path](const platform::ShellResult& r) {
        if (!r.ok)
            KSLog::w(
                QStringLiteral("cannot show %1: %2").arg(path, QString::fromStdString(r.error)));
    });
}

void chooseFolder(QObject* guard, const QString& title,
                  std::function<void(const QString&)> chosen) {
    // The blocking system dialog runs inside this lambda, and its answer is wrapped in an already
    // finished future, so the watcher below handles it like any other result.
    auto dialog = [title]() -> QFuture<QString> {
        return QtFuture::makeReadyFuture(QFileDialog::getExistingDirectory(nullptr, title));
    };
    // A watcher owned by `guard`: nothing runs once the screen is gone.
    auto* watcher = new QFutureWatcher<QString>(guard);
    QObject::connect(watcher, &QFutureWatcherBase::finished, guard, [watcher, chosen] {
        watcher->deleteLater();
        try {
            // result() rethrows an exception stored in the future; the catch turns it into a log
            // line instead of letting it leave the slot.
            const QString folder = watcher->result();
            if (!folder.isEmpty())
                chosen(folder);
        } catch (const std::exception& e) {
            KSLog::w(QStringLiteral("folder dialog: %1").arg(QString::fromUtf8(e.what())));
        }
    });
    watcher->setFuture(NativeWindow::withTopMostOff<QString>(dialog));
}

QString fileUrl(const QString& path, int version) {
    if (path.isEmpty())
        return {};
    QUrl url = QUrl::fromLocalFile(path);
    if (version > 0)
        url.setQuery(QStringLiteral("v=%1").arg(version));
    return url.toString();
}

QString thumbUrl(const QString& path) {
    if (path.isEmpty())
        return {};
    // Only the header is read here, not the picture.
    QImageReader reader(path);
    return reader.canRead() ? fileUrl(path) : QString();
}

QVariantMap pickRow(const PickedFile& file) {
    QVariantMap row = file.toMap();
    row.insert(QStringLiteral("thumb"), thumbUrl(file.path));
    return row;
}

} // namespace ks::imagetools
