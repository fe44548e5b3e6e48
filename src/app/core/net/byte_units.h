#pragma once

#include <QString>

namespace ks::downloads {

// Sizes: below 1024 bytes in " B"; from 1 MB (1,048,576 bytes) in MB with one decimal;
// otherwise KB with one decimal.
QString sizeText(qint64 bytes);
// Speeds: empty when not positive; below 1024 "B/s" without decimals; from 1,048,576 "MB/s"
// with one decimal; otherwise "KB/s" with one decimal.
QString speedText(double bytesPerSecond);

} // namespace ks::downloads
