#pragma once

#include "workbench_deps.h"

namespace ks {

// The workbench's file and folder pickers as the system shows them, each run with the
// window's always-on-top state switched off (NativeWindow::withTopMostOff).
WorkbenchDialogs systemDialogs();

} // namespace ks
