#pragma once

#include "tool_screen_registry.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace ks {

// Holds the one tool screen the launcher shows: its view model and the QML that draws it.
// Showing another screen (or none) destroys the current view model first, with its timers
// and subscriptions; a screen for the same tab and kind is kept as it is.
class ToolScreenHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each launcher owns its tool screen host")
    Q_PROPERTY(QObject* screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY screenChanged)
public:
    explicit ToolScreenHost(QObject* parent = nullptr);
    ~ToolScreenHost() override;

    QObject* screen() const { return _screen.data(); }
    QUrl source() const { return _source; }
    // What the current screen was made for ("" when none).
    QString identity() const { return _identity; }

    // Shows `screen` for the tab named by `identity` (made anew unless it is already shown).
    void show(const QString& identity, const ToolScreen& screen, const ToolScreenContext& context);
    void clear();

signals:
    void screenChanged();

private:
    QPointer<QObject> _screen;
    QUrl _source;
    QString _identity;
};

} // namespace ks
