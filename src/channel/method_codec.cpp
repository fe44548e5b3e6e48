/*
 * Decides which QVariant values may cross a method channel and turns them into bytes and back.
 * encode() first checks the value against a fixed list of plain types, recursing into lists and
 * maps. It then serialises the value with QDataStream at a pinned stream version. decode() reads
 * with the same version and reports any stream error as no value.
 */
#include "channel/method_codec.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace ks {

bool MethodCodec::isPlainValue(const QVariant& value) {
    switch (value.typeId()) {
    // An invalid QVariant counts as plain, so an empty value crosses as null.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // The check recurses, so nested lists and maps are checked to any depth; an empty list
        // passes.
        return std::all_of(list.begin(), list.end(), isPlainValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // Map iterators yield values, so only values are checked; the keys are QString by the
        // map's type.
        return std::all_of(map.begin(), map.end(), isPlainValue);
    }
    default:
        return false;
    }
}

std::optional<QByteArray> MethodCodec::encode(const QVariant& value) {
    if (!isPlainValue(value))
        return std::nullopt;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // decode() pins the same version; changing one without the other makes the bytes unreadable.
    out.setVersion(QDataStream::Qt_6_4);
    out << value;
    if (out.status() != QDataStream::Ok)
        return std::nullopt;
    return bytes;
}

std::optional<QVariant> MethodCodec::decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant value;
    in >> value;
    // Truncated or malformed bytes leave the stream in a non-Ok state, and the result is no value.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return value;
}

} // namespace ks
