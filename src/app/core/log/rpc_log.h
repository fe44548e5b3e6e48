#pragma once

#include <QLoggingCategory>

// Debug-console reports of the backend link: port discovery, the connection and notifications.
Q_DECLARE_LOGGING_CATEGORY(lcRpc)
