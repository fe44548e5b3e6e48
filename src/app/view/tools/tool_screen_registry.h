#pragma once

#include "tool_screen_context.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace ks {

// One kind of tool screen: its view model (made for the tab that shows it, destroyed when
// the tab stops showing it) and the QML file that draws it (in the Kestrova module).
struct ToolScreen {
    using Factory = std::function<QObject*(const ToolScreenContext& context, QObject* parent)>;
    QString key; // the tool key it serves; empty for the general pages below
    QString qml; // file name, e.g. "GenerateToolScreen.qml"
    Factory make;
};

namespace tools {

// A screen whose view model is made from the context alone.
template <class ViewModel> ToolScreen screen(const char* key, const char* qml) {
    return {QLatin1String(key), QLatin1String(qml),
            [](const ToolScreenContext& c, QObject* parent) -> QObject* {
                return new ViewModel(c, parent);
            }};
}

// The built-in screens by tool key (tool_screens.cpp holds the table).
const QList<ToolScreen>& builtInScreens();
// The screen registered for `key`, or null.
const ToolScreen* builtInScreen(const QString& key);
bool hasBuiltInScreen(const QString& key);
QStringList builtInScreenKeys();

// The general pages: the browser, the runner of a registered backend tool and the AI page
// for a catalogue tool without a screen of its own.
const ToolScreen& browserScreen();
const ToolScreen& runnerScreen();
const ToolScreen& aiToolScreen();

} // namespace tools
} // namespace ks
