#include "diagnostics/CallStack.h"

#include "diagnostics/ThrowRecord.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int deepest = 64;

struct ThrowRecord
{
    void *object = nullptr;
    int count = 0;
    int first = 0; // the thrower's frame
    std::array<void *, deepest> frames{};
};

// The last throws of this thread; a throw is found again by its object.
thread_local std::array<ThrowRecord, 8> t_records;
thread_local size_t t_next = 0;

QStringList symbols(void *const *frames, int count)
{
    QStringList lines;
    char **names = backtrace_symbols(frames, count);
    if (!names)
        return lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(names[i]);
    std::free(names);
    return lines;
}

// Interceptors (a sanitizer's backtrace and __cxa_throw) add frames of their own above ours, so
// the frames to leave out are found by name rather than counted: the stack starts after the last
// of the first few frames that lies in a function that is named, or at `start`.
int firstAfter(void *const *frames, int count, int start, const void *function,
               const char *name = nullptr)
{
    int first = start;
    for (int i = 0; i < qMin(count, 10); ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_saddr)
            continue;
        if (info.dli_saddr == function ||
            (name && info.dli_sname && !std::strcmp(info.dli_sname, name)))
            first = i + 1;
    }
    return qMin(first, count);
}

void *thrownObject(const std::exception_ptr &exception)
{
    // The C++ library keeps the thrown object's address as the one member of exception_ptr.
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    void *object = nullptr;
    std::memcpy(static_cast<void *>(&object), static_cast<const void *>(&exception), sizeof object);
    return object;
}

} // namespace

void recordThrowForCrashReport(void *thrownObject)
{
    ThrowRecord &record = t_records[t_next];
    t_next = (t_next + 1) % t_records.size();
    record.object = thrownObject;
    record.count = backtrace(record.frames.data(), deepest);
    record.first =
        firstAfter(record.frames.data(), record.count, qMin(record.count, 1),
                   reinterpret_cast<const void *>(&recordThrowForCrashReport), "__cxa_throw");
}

namespace CallStack {

QStringList current(int skip)
{
    std::array<void *, deepest> frames{};
    const int count = backtrace(frames.data(), deepest);
    const int own =
        firstAfter(frames.data(), count, qMin(count, 1), reinterpret_cast<const void *>(&current));
    const int first = qMin(count, own + skip);
    return symbols(frames.data() + first, count - first);
}

QStringList ofException(const std::exception_ptr &exception)
{
    void *object = thrownObject(exception);
    if (!object)
        return {};
    for (const ThrowRecord &record : t_records) {
        if (record.object == object && record.count > record.first)
            return symbols(record.frames.data() + record.first, record.count - record.first);
    }
    return {};
}

} // namespace CallStack
