// Every C++ throw of the program and of the libraries it loads passes here first, so that a
// crash report can show where an exception came from, not only where it was caught.
#include "diagnostics/ThrowRecord.h"

#include <dlfcn.h>

#include <exception>
#include <typeinfo>

extern "C" {

[[noreturn]] void __cxa_throw(void *object, std::type_info *type, void (*destructor)(void *));

void __cxa_throw(void *object, std::type_info *type, void (*destructor)(void *))
{
    recordThrowForCrashReport(object);
    using Throw = void (*)(void *, std::type_info *, void (*)(void *));
    static const Throw original = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (original)
        original(object, type, destructor);
    std::terminate();
}

} // extern "C"
