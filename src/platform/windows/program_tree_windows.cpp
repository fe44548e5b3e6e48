#include "platform/program_tree.h"
#include "platform/windows/unique_handle.h"

namespace ks::platform {

// The child guard's kill-on-close job holds what the program started; ending the program
// itself is what can be done for one program here.
bool endProgramTree(std::int64_t pid) {
    if (pid <= 0)
        return false;
    windows_impl::UniqueHandle process(
        OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
    return process && TerminateProcess(process.get(), 1) != 0;
}

} // namespace ks::platform
