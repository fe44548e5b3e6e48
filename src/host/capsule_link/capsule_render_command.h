#pragma once

#include <string>

namespace ks {

// One render request for the capsule process, as the window channel reads it.
struct CapsuleRender {
    std::string type; // UTF-8
    std::string title;
    std::string artist;
    std::string text;
    double progress = 0.0;
    bool playing = false;
    bool success = false;
    int duration = 0;
};

// The render command's wire text: a fixed header, then the fields the type calls for, in a
// fixed order, so the capsule side can rely on it byte for byte.
std::string buildCapsuleRenderCommand(const CapsuleRender& render);
// {"cmd":"render","type":"idle"}
std::string capsuleIdleCommand();
// A JSON string literal (with its quotes) of UTF-8 text.
std::string jsonQuoted(const std::string& text);

} // namespace ks
