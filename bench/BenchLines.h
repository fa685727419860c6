#pragma once

// The lines the program and the tools transfer over: a socat pty pair, as a user makes one to
// try a transfer without hardware, and two pty pairs joined master to master by a relay
// (RelayLine), which carries bytes at a serial line's speed or spoils some of them as line noise
// does. Each end is a device path that the program or a tool opens.
#include "ProcessFigures.h"
#include "RelayLine.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace ProgramBench {

// socat makes its ptys and links at once; this is for a machine under load.
constexpr int SocatStartMs = 5000;
// How often the links are looked for meanwhile.
constexpr int SocatLookMs = 10;

// Empties the input of a line's end that no program holds, so that nothing one run left there
// (a sender's repeated end, a late answer) reaches the next.
inline void drainEnd(const QString &end)
{
    const int fd = ::open(QFile::encodeName(end).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    drainDescriptor(fd);
    ::close(fd);
}

// socat joining two fresh ptys, linked as a and b in a folder of its own.
class SocatLine
{
public:
    SocatLine()
        : m_a(m_dir.filePath(QStringLiteral("a")))
        , m_b(m_dir.filePath(QStringLiteral("b")))
        , m_socat(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + m_a,
                   QStringLiteral("pty,raw,echo=0,link=") + m_b},
                  SpawnSetup{})
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SocatStartMs);
        while (!(QFileInfo::exists(m_a) && QFileInfo::exists(m_b)) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(SocatLookMs));
    }
    bool isUp() const { return QFileInfo::exists(m_a) && QFileInfo::exists(m_b); }
    QString a() const { return m_a; }
    QString b() const { return m_b; }

private:
    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;
    Spawned m_socat;
};

} // namespace ProgramBench
