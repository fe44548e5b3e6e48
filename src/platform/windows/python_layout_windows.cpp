/*
 * Returns one function-local static PythonLayout, built on the first call and shared by every
 * caller.
 */
#include "platform/python_layout.h"

namespace ks::platform {

const PythonLayout& pythonLayout() {
    static const PythonLayout layout{"Scripts/python.exe", "python.exe", "python"};
    return layout;
}

} // namespace ks::platform
