#pragma once

#include "app/theme/theme_roles.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ks {

// The one theme the QML views bind to: every colour, radius and size by role (theme_roles.h),
// and the font and timing the whole application shares.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
#define KS_THEME_COLOR_PROPERTY(role, value) Q_PROPERTY(QColor role READ role CONSTANT)
#define KS_THEME_SIZE_PROPERTY(role, value) Q_PROPERTY(int role READ role CONSTANT)
    KS_THEME_COLORS(KS_THEME_COLOR_PROPERTY)
    KS_THEME_SIZES(KS_THEME_SIZE_PROPERTY)
#undef KS_THEME_COLOR_PROPERTY
#undef KS_THEME_SIZE_PROPERTY
public:
    using QObject::QObject;
    QString fontFamily() const;
    int dialogRadius() const;
    int animationMs() const;

#define KS_THEME_COLOR_GETTER(role, value) QColor role() const;
#define KS_THEME_SIZE_GETTER(role, value) int role() const;
    KS_THEME_COLORS(KS_THEME_COLOR_GETTER)
    KS_THEME_SIZES(KS_THEME_SIZE_GETTER)
#undef KS_THEME_COLOR_GETTER
#undef KS_THEME_SIZE_GETTER
};

} // namespace ks
