/*
 * Gives this platform's Python layout, built once and shared by callers.
 */
#include "platform/python_layout.h"

namespace ks::platform {

const PythonLayout& pythonLayout() {
    static const PythonLayout layout{"bin/python3", "python3", "python3"};
    return layout;
}

} // namespace ks::platform
