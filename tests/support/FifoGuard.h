#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO in a test's folder, and a guard for code that should never wait on one: should the
// code under test block opening it for writing, a reader opens it after the time given, so the
// test goes on and fails instead of hanging. released() tells whether that happened.
class FifoGuard
{
public:
    FifoGuard(const QString &path, int afterMs);
    ~FifoGuard();

    bool released() const { return mReleased; }

private:
    QString mPath;
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStop = false;
    std::atomic<bool> mReleased = false;
    int mReader = -1;
    std::thread mThread;
};
