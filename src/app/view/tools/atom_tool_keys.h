#pragma once

#include <QString>

namespace ks::tools {

// The backend's atoms that are one of the launcher's built-in tools: atom id → catalogue key.
// The one table for this: the catalogue shows such an atom once, under the built-in name, and
// intent routing opens the built-in tool for it. Empty for any other atom.
QString catalogueKeyForAtom(const QString& atomId);

} // namespace ks::tools
