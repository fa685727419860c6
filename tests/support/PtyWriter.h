#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

// Writes bytes into a pty's master side on a thread of its own, as fast as the other side takes
// them, so that the test's own thread stays free to watch. Stops at the end, or when destroyed.
class PtyWriter
{
public:
    PtyWriter(int masterFd, QByteArray data);
    ~PtyWriter();
    PtyWriter(const PtyWriter &) = delete;
    PtyWriter &operator=(const PtyWriter &) = delete;

    qint64 written() const { return mWritten; }
    bool done() const { return mWritten == mData.size(); }

private:
    void run(int fd);

    const QByteArray mData;
    std::atomic<qint64> mWritten = 0;
    std::atomic<bool> mStop = false;
    std::thread mThread;
};
