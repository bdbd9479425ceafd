// Every entry point, as a weak definition that does nothing and answers zero, no text or false: what a
// desktop has no service for. The entry points mvsdk.cpp defines take their place at link time.

#include "native/mvsdk/mvsdk_entries.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define MVSDK_IDLE(name, result, params)                                                                     \
    extern "C" __attribute__((weak, visibility("default"))) HBR_MVSDK_RESULT_##result Native_##name params { \
        return HBR_MVSDK_RESULT_##result();                                                                  \
    }
HBR_MVSDK_ENTRIES(MVSDK_IDLE)
#undef MVSDK_IDLE
