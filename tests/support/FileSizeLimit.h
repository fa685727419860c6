#pragma once

#include <sys/resource.h>

// A file-size limit on this process while the object lives: writes past it fail (EFBIG) as they
// would on a disk that is full. Child processes started meanwhile inherit it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
