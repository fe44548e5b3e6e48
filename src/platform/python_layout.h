#pragma once

// Where a Python installation keeps its interpreter on this system.

namespace ks::platform {

struct PythonLayout {
    // Relative to the folder of a virtual environment.
    const char* venvInterpreter;
    // The interpreter's file name in the folder of a shipped runtime.
    const char* interpreterFile;
    // The name to look for on the search path.
    const char* bareName;
};

const PythonLayout& pythonLayout();

} // namespace ks::platform
