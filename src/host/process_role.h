#pragma once

namespace ks {

enum class ProcessRole { Main, Capsule };

// The capsule process is the one started with KESTROVA_CAPSULE in its environment; only the
// variable's presence counts, an empty value included.
ProcessRole currentProcessRole();
bool isCapsuleEnvironment();

// Whether the role's windows draw with Qt Quick's software scene graph. Both roles do: the
// capsule bar and the launcher are shapes, text and icons that the software renderer draws
// alike (rounded corners and icon edges antialiased by the painter), where OpenGL running in
// software (llvmpipe, no GPU driver) costs a process about 60 MB more and the launcher a frame
// more to come up. A QT_QUICK_BACKEND in the environment is the user's own choice and is left
// to Qt.
bool drawsWithSoftwareSceneGraph(ProcessRole role);

} // namespace ks
