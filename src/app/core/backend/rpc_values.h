#pragma once

#include <QString>
#include <QVariant>

namespace ks::rpc {

// Absent or JSON null.
bool isMissing(const QVariant& v);
// How a value reads as text: texts as they are, other values as compact JSON.
QString textForm(const QVariant& v);
// An "error" member is a text or an object carrying a message.
QString errorMessage(const QVariant& error);

} // namespace ks::rpc
