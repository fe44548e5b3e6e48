/*
 * Builds the workbench's folder and file pickers on QFileDialog. runPicker wraps each dialog call
 * in a ready future and runs it through NativeWindow::withTopMostOff, then passes the result to
 * the caller's callback. If getting the result throws, the failure is logged and the callback
 * receives an empty value, as on cancel.
 */
#include "system_dialogs.h"

#include "app/core/log/ks_log.h"
#include "app/core/native_window.h"

#include <QFileDialog>
#include <QFuture>

namespace ks {

namespace {

template <typename T, typename Done>
void runPicker(std::function<T()> dialog, Done done, const QString& what) {
    auto action = [dialog]() -> QFuture<T> {
        return QtFuture::makeReadyFuture(dialog());
    };
    NativeWindow::withTopMostOff<T>(action).then([done, what](QFuture<T> finished) {
        try {
            done(finished.result());
        } catch (const std::exception& e) {
            KSLog::w(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            done(T());
        }
    });
}

} // namespace

WorkbenchDialogs systemDialogs() {
    WorkbenchDialogs d;
    d.pickFolder = [](const QString& title, WorkbenchDialogs::Folder done) {
        runPicker<QString>([title] { return QFileDialog::getExistingDirectory(nullptr, title); },
                           std::move(done), QStringLiteral("folder dialog"));
    };
    d.pickFiles = [](const QString& title, const QString& filter, bool multiple,
                     WorkbenchDialogs::Files done) {
        runPicker<QStringList>(
            [title, filter, multiple] {
                if (multiple)
                    return QFileDialog::getOpenFileNames(nullptr, title, QString(), filter);
                const QString one = QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
                // A cancelled single pick gives an empty list, the same as a cancelled multiple
                // pick.
                return one.isEmpty() ? QStringList() : QStringList{one};
            },
            std::move(done), QStringLiteral("file dialog"));
    };
    return d;
}

} // namespace ks
