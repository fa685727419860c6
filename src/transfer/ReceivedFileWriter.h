#pragma once

#include <QByteArray>
#include <QIODevice>

class QFileDevice;

// Writes a received file block by block, so that the block that does not fit (a disk that fills,
// a file-size limit) fails as it comes, without a system call for each block: the file takes its
// space ahead of its data (fallocate), and blocks inside that space, which cannot fail for lack
// of room, wait here and go to the disk together. Where no space can be taken ahead (the disk
// nearly full, the limit near, a file system without fallocate), each block is written as it
// comes. The file is opened by its owner, unbuffered, and written only through this device.
class ReceivedFileWriter : public QIODevice
{
public:
    explicit ReceivedFileWriter(QFileDevice &file);
    ~ReceivedFileWriter() override;

    // Writes what waits and gives back the space taken past the data; false when that failed
    // (errorString() says why). Before the file is committed or closed.
    bool finish();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // Takes space up to at least end; false when it cannot be had.
    bool reserve(qint64 end);
    bool writeAll(const char *data, qint64 size);
    bool writeWaiting();

    QFileDevice &m_file;
    QByteArray m_waiting;
    qint64 m_written = 0;  // bytes taken, waiting ones included
    qint64 m_reserved = 0; // the file's space taken ahead reaches this far
    bool m_reserving = true;
};
