#pragma once

#include <QByteArray>
#include <QString>

// Replaces files whole: the new content is written aside and renamed over the old file, so a
// failed write (full disk, file-size limit, no permission) leaves the old file as it was.
// QSaveFile does that for names in UTF-8; around it this adds what QSaveFile lacks: names that
// are no UTF-8 (written aside and renamed by their bytes), refusing to replace a device, FIFO or
// folder, owner-only rights, and the system's own words for a failure.
class AtomicFile
{
public:
    struct Result
    {
        bool ok = true;
        int errorNumber = 0; // the system's error number of a failure
        QString reason;      // its own words, such as "No space left on device"
    };

    // The file is made owner-only (0600) when asked, and always in an owner-only folder. A path
    // that holds anything but a regular file (a device, a FIFO, a folder) is left alone: EINVAL.
    static Result write(const QString &path, const QByteArray &bytes, bool ownerOnly = false);

    // Writing past a file-size limit then fails with EFBIG ("File too large") like any other
    // write error, instead of the signal ending the program while it saves.
    static void ignoreFileSizeSignal();
};
