/*
 * Collects chunks in QFile's buffer and flushes them from a single-shot timer of zero interval. A
 * caller that needs the bytes written earlier calls flushNow(), which also disarms the timer.
 */
#include "capture/CaptureFileStream.h"

#include "platform/RegularFile.h"

#include <unistd.h>

CaptureFileStream::CaptureFileStream(const QString &path)
    : QFile(path)
{
    mFlush.setSingleShot(true);
    mFlush.setInterval(0);
    connect(&mFlush, &QTimer::timeout, this, [this] {
        if (!flushNow())
            emit failed();
    });
}

bool CaptureFileStream::openFor(bool append)
{
    const int fd = Platform::openRegularFileForWriting(fileName(), append);
    if (fd < 0)
        return false;
    const OpenMode mode = append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
    // From here QFile closes the descriptor itself; if open() fails, it has to be closed by hand.
    if (open(fd, mode, AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

bool CaptureFileStream::writeChunk(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (bytes.isEmpty())
        return true;
    if (write(bytes) != bytes.size())
        return false;
    // A timer already armed covers this chunk too.
    if (!mFlush.isActive())
        mFlush.start();
    return true;
}

bool CaptureFileStream::flushNow()
{
    mFlush.stop();
    return !isOpen() || flush();
}
