#include "tool_file_picker.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"
#include "app/l10n/strings.h"
#include "picked_file.h"

#include <QFileDialog>
#include <QFuture>
#include <QPointer>

namespace ks {

ToolFilePicker::ToolFilePicker(QObject* parent) : QObject(parent) {}

void ToolFilePicker::pickImages(bool allowMultiple) {
    _pick(S::chinese().imagePickTitle(), imageNameFilter(), allowMultiple);
}

void ToolFilePicker::pickFiles(bool allowMultiple, const QString& nameFilter) {
    _pick(S::chinese().filePickTitle(), nameFilter, allowMultiple);
}

void ToolFilePicker::_pick(const QString& title, const QString& filter, bool allowMultiple) {
    QPointer<ToolFilePicker> self(this);
    auto dialog = [title, filter, allowMultiple]() -> QFuture<QStringList> {
        QStringList chosen;
        if (allowMultiple) {
            chosen = QFileDialog::getOpenFileNames(nullptr, title, QString(), filter);
        } else {
            const QString one = QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
            if (!one.isEmpty())
                chosen << one;
        }
        return QtFuture::makeReadyFuture(chosen);
    };
    auto deliver = [self](const QStringList& paths) {
        if (!self)
            return;
        QVariantList files;
        for (const QString& path : paths)
            if (!path.isEmpty())
                files.append(PickedFile::of(path).toMap());
        if (!files.isEmpty())
            emit self->picked(files);
    };
    whenOwnerStillThere(
        NativeWindow::withTopMostOff<QStringList>(dialog), this,
        [deliver](QFuture<QStringList> done) {
            try {
                deliver(done.result());
            } catch (const std::exception& e) {
                KSLog::w(QStringLiteral("file dialog: %1").arg(QString::fromUtf8(e.what())));
            }
        });
}

} // namespace ks
