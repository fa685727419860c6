#pragma once

#include <QString>

namespace Platform {

// Opens a file the program writes on a user's or client's behalf: a regular file, or a new one
// made with the mode (less the umask). Opening never waits: a FIFO, a device or a folder is
// refused without being opened for good (a FIFO would hold the program until a reader came; a
// serial device would raise its lines). Append keeps what the file holds, else it is emptied.
// The open descriptor, or -1 with errno set (EINVAL for a path that is no regular file).
int openRegularFileForWriting(const QString &path, bool append, int mode = 0666);

} // namespace Platform
