#pragma once

#include <QByteArray>
#include <QString>

namespace ks::documents {

// A text file's bytes as text: a UTF-8 or UTF-16 byte-order mark decides; without one, bytes
// that are valid UTF-8 are UTF-8, anything else is taken as GBK (GB18030, its superset), the
// encoding Chinese Windows writes CSV files in. `encoding` names the one used.
QString decodeText(const QByteArray& bytes, QString* encoding = nullptr);

} // namespace ks::documents
