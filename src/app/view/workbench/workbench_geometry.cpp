/*
 * Reads, writes and chooses the workbench window's rectangle. The rectangle is kept as a small
 * JSON object with x, y, width and height. `load` gives an empty rectangle whenever there is
 * nothing usable. `place` keeps a remembered rectangle only while its top strip lies on some work
 * area; otherwise it centres the default size on the first area.
 */
#include "workbench_geometry.h"

#include "app/core/paths.h"
#include "app/core/text_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace ks {

QString WorkbenchGeometry::defaultPath() {
    return Paths::joinFile(Paths::settingsFolder(), QStringLiteral("workbench_window.json"));
}

QRect WorkbenchGeometry::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 4096 bytes are read. Malformed JSON or a non-object gives an empty object, so every
    // field reads as 0 and the size check below rejects it.
    const QJsonObject o = QJsonDocument::fromJson(file.read(4096)).object();
    const QRect rect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                     o.value(QStringLiteral("width")).toInt(),
                     o.value(QStringLiteral("height")).toInt());
    // A zero or negative width or height, as from missing keys, counts as nothing remembered.
    return rect.width() > 0 && rect.height() > 0 ? rect : QRect();
}

bool WorkbenchGeometry::save(const QString& path, const QRect& rect) {
    const QJsonObject o{{QStringLiteral("x"), rect.x()},
                        {QStringLiteral("y"), rect.y()},
                        {QStringLiteral("width"), rect.width()},
                        {QStringLiteral("height"), rect.height()}};
    // Success is reported only when writeAtomically returns an empty result.
    return TextFile::writeAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact))
        .isEmpty();
}

// With no work areas known, the remembered rectangle is used as it is, or the default size at the
// origin.
QRect WorkbenchGeometry::place(const QRect& remembered, const QList<QRect>& workAreas) {
    if (workAreas.isEmpty())
        return remembered.isValid() ? remembered : QRect(0, 0, kWidth, kHeight);
    if (remembered.isValid()) {
        for (const QRect& area : workAreas) {
            // Its title bar must be reachable: enough of the top edge on a screen.
            const QRect top(remembered.x(), remembered.y(), remembered.width(), 44);
            // A 44-pixel strip along the top edge stands in for the title bar. For example, a
            // 1100-wide window at x = -1000 shows only 100 pixels of it on an area starting at 0,
            // which is under 120, so that area does not keep it.
            const QRect seen = top.intersected(area);
            if (seen.width() >= 120 && seen.height() >= 20 && remembered.width() <= area.width() &&
                remembered.height() <= area.height())
                return remembered;
        }
    }
    // Fallback example: on a 1366×768 area at (0,0), w = 1100 and h = 720, placed at (133, 24).
    const QRect area = workAreas.first();
    const int w = std::min(kWidth, area.width());
    const int h = std::min(kHeight, area.height());
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

} // namespace ks
