/*
 * Tests only an environment variable's first character; an unset or empty variable is off.
 */
#include "host/env_switch.h"

#include <cstdlib>

namespace ks {

bool envSwitchOn(const char* name, bool acceptUpperT) {
    const char* value = std::getenv(name);
    if (!value)
        return false;
    const char first = value[0];
    return first == '1' || first == 't' || (acceptUpperT && first == 'T');
}

} // namespace ks
