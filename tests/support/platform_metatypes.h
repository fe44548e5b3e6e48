#pragma once

// The platform interfaces stay free of Qt, so the metatypes tests need for their plain types
// (data-driven columns, signal spies) are declared here, once, before any test uses them.
#include "platform/media_sessions.h"
#include "platform/platform.h"

#include <QMetaType>

Q_DECLARE_METATYPE(ks::platform::Rect)
Q_DECLARE_METATYPE(ks::platform::MediaCommand)
Q_DECLARE_METATYPE(ks::platform::PlaybackStatus)
