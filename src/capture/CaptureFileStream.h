#pragma once

#include <QFile>
#include <QTimer>

// The open capture file. Chunks collect in the file's buffer and go to the disk when the event
// loop next runs (or when the buffer fills), so that a stream of small chunks costs few writes;
// a write that fails then is reported through failed().
class CaptureFileStream : public QFile
{
    Q_OBJECT

public:
    explicit CaptureFileStream(const QString &path);

    // Appends to an existing file, or creates it (emptied) anew; only a regular file (or a new
    // one) is taken, and opening never waits.
    bool openFor(bool append);
    // False when the buffer could not take the bytes or a write of it failed.
    bool writeChunk(const QByteArray &bytes);
    // Writes what the buffer holds now; false when that fails.
    bool flushNow();

signals:
    void failed();

private:
    QTimer mFlush;
};
