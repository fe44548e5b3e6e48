#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace ks {

// Where the workbench window opens: where the user left it, when that still lies on a screen;
// otherwise about 1100 × 720 centred in the work area, made smaller to fit a small screen.
class WorkbenchGeometry {
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 720;
    static constexpr int kMinWidth = 760;
    static constexpr int kMinHeight = 520;

    // The remembered rectangle in `path` (a small JSON file), or an empty one.
    static QRect load(const QString& path);
    // Written whole (a crash keeps the old file); false when it could not be written.
    static bool save(const QString& path, const QRect& rect);
    // The rectangle to open with, given the remembered one and the screens' work areas (the
    // first is the primary screen's).
    static QRect place(const QRect& remembered, const QList<QRect>& workAreas);
    // The file beside the application's settings.
    static QString defaultPath();
};

} // namespace ks
