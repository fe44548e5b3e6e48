#pragma once

#include "app/capsule/bar/capsule_command.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace ks {

// What one frame or command object turned out to be.
struct DecodedCapsuleCommand {
    // Empty when there is nothing to act on: a malformed frame, a JSON value other than an
    // object, or a command or render type this bar does not know.
    std::optional<CapsuleCommand> command;
    // Not empty when the frame is not JSON in UTF-8; the link that carried it is broken.
    QString error;
    // One line per field that was ignored for its JSON type; the command still counts.
    QStringList warnings;
    // The type a "render" asked for ("idle" when it named none), for the trace; nothing for
    // other commands. What was asked for, never what it said: texts may be the user's own.
    std::optional<QString> renderType;
};

// Turns the frames of the capsule link into typed commands. Nothing here throws: a malformed
// frame comes back with its error, a field of an unexpected JSON type counts as absent.
class CapsuleCommandDecoder {
public:
    // The JSON object a frame body holds; an empty object for any other JSON value (which
    // carries no command); nothing, with `error` set, when the body is not JSON in UTF-8.
    static std::optional<QVariantMap> objectOf(const QByteArray& body, QString* error);
    // One command object, as the link hands it on.
    static DecodedCapsuleCommand decode(const QVariantMap& object);
    // Both steps for one frame body.
    static DecodedCapsuleCommand decodeFrame(const QByteArray& body);
};

} // namespace ks
