/*
 * Maps backend atom ids to the catalogue keys of built-in tools; any other id gives an empty
 * string.
 */
#include "atom_tool_keys.h"

#include <QHash>

namespace ks::tools {

QString catalogueKeyForAtom(const QString& atomId) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("translate"), QStringLiteral("toolAiTranslate")},
        {QStringLiteral("json_format"), QStringLiteral("toolJsonFmt")},
    };
    return keys.value(atomId);
}

} // namespace ks::tools
