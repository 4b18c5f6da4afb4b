// A library that carries its version as a note and must never be loaded to read it.
#include "platform/win/FileVersion.h"

#include <cstdlib>

ORVANE_FILE_VERSION("9.0.0.0")

__attribute__((constructor)) static void RefuseToBeLoaded() {
    std::abort();
}
