#pragma once

// The environment of the capsule process: the host's own, without any KESTROVA_CAPSULE entry,
// plus KESTROVA_CAPSULE=1, which selects the capsule role.

#include <string>

namespace ks::platform::windows_impl {

// `hostBlock` is an environment block as GetEnvironmentStringsW returns it (entries ended by
// NUL, the block by a second NUL; null is taken as empty). The result has the same form and
// can go to CreateProcessW with CREATE_UNICODE_ENVIRONMENT. Variable names are compared
// without regard to case, as Windows does, so no second spelling of the role switch survives.
std::wstring capsuleEnvironmentBlock(const wchar_t* hostBlock);

} // namespace ks::platform::windows_impl
