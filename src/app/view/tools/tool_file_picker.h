#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The system file dialog for the tool screens. The launcher stays on top of other windows,
// so the dialog opens with that suspended (NativeWindow::withTopMostOff) and it comes back
// afterwards, however the dialog ended.
class ToolFilePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ToolFilePicker(QObject* parent = nullptr);

    // "选择图片": jpg, jpeg, png, bmp, webp.
    Q_INVOKABLE void pickImages(bool allowMultiple);
    // "选择文件", optionally narrowed by a dialog name filter ("表格 (*.xlsx *.csv)").
    Q_INVOKABLE void pickFiles(bool allowMultiple, const QString& nameFilter = {});

signals:
    // What was chosen, as PickedFile maps; nothing when the dialog was cancelled.
    void picked(const QVariantList& files);

private:
    void _pick(const QString& title, const QString& filter, bool allowMultiple);
};

} // namespace ks
