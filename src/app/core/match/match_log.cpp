/*
 * Defines the lcMatch logging category used by the match code.
 */
#include "app/core/match/match_log.h"

Q_LOGGING_CATEGORY(lcMatch, "kestrova.match")
