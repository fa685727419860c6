#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the entry functions share: a broken rule ends the process with its text, and the
// leading bytes of an input can be read as switches and small numbers.
namespace FuzzSupport {

[[noreturn]] inline void broken(const char *rule)
{
    std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzSupport::broken(#condition);                                                       \
    } while (false)

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString textOf(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Reads the leading bytes of an input as switches and small numbers.
class InputReader
{
public:
    explicit InputReader(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}
    uint8_t byte() { return m_at < m_bytes.size() ? uint8_t(m_bytes.at(m_at++)) : 0; }
    bool flag() { return byte() & 1; }
    QByteArray rest() const { return m_bytes.mid(m_at); }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

} // namespace FuzzSupport
