/*
 * Writes capsule render requests as JSON text by hand: sixDecimals and jsonQuoted format values,
 * field appends each key, and buildCapsuleRenderCommand picks the keys per type. The output does
 * not depend on the process locale.
 */
#include "host/capsule_link/capsule_render_command.h"

#include <charconv>
#include <cmath>

namespace ks {

namespace {

// Fixed notation with six decimals, independent of the process locale (a comma there would
// break the JSON).
std::string sixDecimals(double v) {
    // NaN and infinities have no JSON number form, so they are written as zero.
    if (!std::isfinite(v))
        v = 0.0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    // A value whose fixed form needs more than 64 characters, such as 1e100, fails here and is
    // also written as 0.000000.
    if (res.ec != std::errc())
        return "0.000000";
    return std::string(buf, res.ptr);
}

// Always writes a leading comma, which relies on the type key having been written first; rawValue
// goes in unquoted.
void field(std::string& out, const char* name, const std::string& rawValue) {
    out += ",\"";
    out += name;
    out += "\":";
    out += rawValue;
}

const char* boolText(bool b) {
    return b ? "true" : "false";
}

} // namespace

std::string jsonQuoted(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                // Any other control character would make the command unparseable.
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string capsuleIdleCommand() {
    return R"({"cmd":"render","type":"idle"})";
}

std::string buildCapsuleRenderCommand(const CapsuleRender& r) {
    std::string out = R"({"cmd":"render","type":)";
    out += jsonQuoted(r.type);
    // Only status and notify use this: a duration of 0 or less is sent as 5, so duration -3 gives
    // "duration":5.
    const int shownDuration = r.duration < 1 ? 5 : r.duration;
    if (r.type == "music") {
        field(out, "title", jsonQuoted(r.title));
        field(out, "artist", jsonQuoted(r.artist));
        field(out, "progress", sixDecimals(r.progress));
        field(out, "playing", boolText(r.playing));
        out += R"(,"buttons":[{"id":"prev"},{"id":"play_pause"},{"id":"next"}])";
    } else if (r.type == "status" || r.type == "notify") {
        // A status with text ok, success true and duration 0 becomes
        // {"cmd":"render","type":"status","text":"ok","success":true,"duration":5}.
        field(out, "text", jsonQuoted(r.text));
        field(out, "success", boolText(r.success));
        field(out, "duration", std::to_string(shownDuration));
    } else if (r.type == "voice") {
        field(out, "text", jsonQuoted(r.text));
    } else if (r.type == "progress") {
        field(out, "text", jsonQuoted(r.text));
        field(out, "progress", sixDecimals(r.progress));
    } else {
        field(out, "text", jsonQuoted(r.text));
        field(out, "success", boolText(r.success));
        field(out, "progress", sixDecimals(r.progress));
        // Other types send duration only when it is positive, with no default.
        if (r.duration > 0)
            field(out, "duration", std::to_string(r.duration));
    }
    out += '}';
    return out;
}

} // namespace ks
