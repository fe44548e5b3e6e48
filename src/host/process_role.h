#pragma once

namespace ks {

enum class ProcessRole { Main, Capsule };

// The capsule process is the one started with KESTROVA_CAPSULE in its environment; only the
// variable's presence counts, an empty value included.
ProcessRole currentProcessRole();
bool isCapsuleEnvironment();

// Whether the role's window draws with Qt Quick's software scene graph. The capsule bar does:
// its small window of shapes and gradients needs no GL context, which costs a process about
// 90 MB where OpenGL runs in software (llvmpipe, no GPU driver). The main window keeps the
// GL scene graph for the launcher's masks and layers. A QT_QUICK_BACKEND in the environment
// is the user's own choice and is left to Qt.
bool drawsWithSoftwareSceneGraph(ProcessRole role);

} // namespace ks
