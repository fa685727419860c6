#include "diagnostics/CallStack.h"

#include "diagnostics/ThrowRecord.h"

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
}

namespace CallStack {

QStringList current(int skip)
{
    std::array<void *, deepest> frames{};
    const int count = backtrace(frames.data(), deepest);
    const int first = qMin(count, skip + 1);
    return symbols(frames.data() + first, count - first);
}

QStringList ofException(const std::exception_ptr &exception)
{
    void *object = thrownObject(exception);
    if (!object)
        return {};
    for (const ThrowRecord &record : t_records) {
        // The first frame is the recorder's own.
        if (record.object == object && record.count > 1)
            return symbols(record.frames.data() + 1, record.count - 1);
    }
    return {};
}

} // namespace CallStack
