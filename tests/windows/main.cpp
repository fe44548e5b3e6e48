#define DOCTEST_CONFIG_IMPLEMENT
#include "test_support.h"

#include <doctest.h>
#include <objbase.h>

int main(int argc, char** argv) {
    // The same program serves as the helper processes the tests start.
    const int child = ks::wintest::runChildMode(argc, argv);
    if (child >= 0)
        return child;
    // The shell calls want COM on the calling thread, as a Qt GUI thread has it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    doctest::Context context(argc, argv);
    const int result = context.run();
    CoUninitialize();
    return result;
}
