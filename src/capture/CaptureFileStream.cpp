#include "capture/CaptureFileStream.h"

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
    return open(append && exists() ? QIODevice::Append
                                   : QIODevice::WriteOnly | QIODevice::Truncate);
}

bool CaptureFileStream::writeChunk(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (bytes.isEmpty())
        return true;
    if (write(bytes) != bytes.size())
        return false;
    if (!mFlush.isActive())
        mFlush.start();
    return true;
}

bool CaptureFileStream::flushNow()
{
    mFlush.stop();
    return !isOpen() || flush();
}
