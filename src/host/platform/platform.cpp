#include "host/platform/platform.h"
