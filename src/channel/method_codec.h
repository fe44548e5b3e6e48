#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace ks {

// The standard codec of the method channels: only plain values (null, booleans, numbers,
// strings, bytes, lists and string-keyed maps of these) may cross, and they cross as bytes,
// so the receiver always holds its own copy and never memory of the sender.
class MethodCodec {
public:
    static bool isPlainValue(const QVariant& value);
    static std::optional<QByteArray> encode(const QVariant& value);
    static std::optional<QVariant> decode(const QByteArray& bytes);
};

} // namespace ks
