#pragma once

namespace ks {

enum class ProcessRole { Main, Capsule };

// The capsule process is the one started with KESTROVA_CAPSULE in its environment; only the
// variable's presence counts, an empty value included.
ProcessRole currentProcessRole();
bool isCapsuleEnvironment();

} // namespace ks
