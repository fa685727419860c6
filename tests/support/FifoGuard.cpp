/*
 * Makes a FIFO and starts a thread that waits until the destructor stops it or the time runs out.
 */
#include "FifoGuard.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString &path, int afterMs)
    : mPath(path)
{
    const QByteArray name = QFile::encodeName(path);
    ::mkfifo(name.constData(), 0600);
    mThread = std::thread([this, name, afterMs] {
        std::unique_lock lock(mMutex);
        if (mDone.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return mStop; }))
            return;
        mReleased = true;
        // O_NONBLOCK lets this open return even without a writer. The descriptor stays open until
        // destruction.
        mReader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    });
}

FifoGuard::~FifoGuard()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mDone.notify_all();
    // Joining first makes it sound to read mReader, which the thread sets.
    mThread.join();
    if (mReader >= 0)
        ::close(mReader);
}
