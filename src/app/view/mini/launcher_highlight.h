#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace ks::mini {

// The name as styled text for a row title: the characters at `positions` (QChar indices,
// ascending) bold in `color`, everything else escaped plain text.
QString emphasised(const QString& name, const QList<int>& positions, const QString& color);
QString emphasised(const QString& name, const QVariantList& positions, const QString& color);

} // namespace ks::mini
