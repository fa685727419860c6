#pragma once

// Notes the stack of a throw in progress, for the crash report; the thrown object identifies
// it later. Free of Qt and of the C++ ABI headers, so that the throw hook can include it.
void recordThrowForCrashReport(void *thrownObject);
