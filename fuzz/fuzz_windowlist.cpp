/*
 * Hands each libFuzzer input to the window registry check.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzEntries::windowList(data, size);
}
