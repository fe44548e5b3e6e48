#pragma once

#include "app/core/match/match_types.h"

#include <QString>
#include <QVariantList>

namespace ks {

class ClipboardHistory;

// The history entries the launcher lists for what the user typed, newest first, at most
// `limit`: those whose one-line preview the matcher takes (no fuzzy matches: long texts would
// match almost anything), then those that contain the text anywhere. Each is a map with
// `index` (in the history), `text`, `preview`, `positions` (matched characters of the
// preview), `ms` and `icon` ("url", "code" or "text").
QVariantList clipMatches(const ClipboardHistory& history, const QString& query,
                         MatchOptions options, int limit = 5);

// The first non-empty line of a text with its spaces collapsed, cut to `max` characters.
QString clipPreview(const QString& text, int max = 80);

} // namespace ks
