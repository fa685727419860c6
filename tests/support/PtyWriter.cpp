#include "PtyWriter.h"

#include <poll.h>
#include <unistd.h>

PtyWriter::PtyWriter(int masterFd, QByteArray data)
    : mData(std::move(data))
    , mThread([this, masterFd] { run(masterFd); })
{}

PtyWriter::~PtyWriter()
{
    mStop = true;
    mThread.join();
}

void PtyWriter::run(int fd)
{
    qint64 sent = 0;
    while (!mStop && sent < mData.size()) {
        // Short waits, so that a reader that went away never keeps the thread.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n =
            ::write(fd, mData.constData() + sent, size_t(qMin<qint64>(16384, mData.size() - sent)));
        sent += qMax<ssize_t>(n, 0);
        mWritten = sent;
    }
}
