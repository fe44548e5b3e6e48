#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ks {

// Theme values the QML views bind to.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)
public:
    using QObject::QObject;
    QColor accent() const;
    QString fontFamily() const;
    int dialogRadius() const;
    int animationMs() const;
};

} // namespace ks
