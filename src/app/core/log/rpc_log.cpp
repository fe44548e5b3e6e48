/*
 * Defines the kestrova.rpc logging category for the backend link's debug output.
 */
#include "app/core/log/rpc_log.h"

Q_LOGGING_CATEGORY(lcRpc, "kestrova.rpc")
