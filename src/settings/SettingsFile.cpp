/*
 * Loads and saves small text files and applies the naming rules for settings files. Both readers
 * share readBytes, which checks the path, opens it and reads within the size limit; they differ
 * only in how the bytes become text. Both writers hand their bytes to AtomicFile and turn its
 * outcome into the same Result type. Failures come back as a status with an error number, so
 * callers check ok() before using the text.
 */
#include "SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/LocalPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SettingsFile::settingsExtension = QStringLiteral(".BrenvaleSettings");
const QString SettingsFile::legacyExtension = QStringLiteral(".stc");
const QString SettingsFile::sessionExtension = QStringLiteral(".BrenvaleSession");
const QString SettingsFile::defaultSettingsName = QStringLiteral("default.BrenvaleSettings");

namespace {

QString withoutByteOrderMark(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString decode(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error, instead of
    // being kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString runs the decoding; before that, hasError has nothing to report.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return withoutByteOrderMark(text);
}

// Call it straight after the failing system call, before another one can overwrite errno.
SettingsFile::Result failure(SettingsFile::Status status)
{
    SettingsFile::Result result;
    result.status = status;
    result.errorNumber = errno;
    return result;
}

// Up to one byte past the largest file taken; errno tells a failure.
SettingsFile::Status readAll(int fd, QByteArray &bytes)
{
    char chunk[64 * 1024];
    // Stops once the size passes the limit, so a file that keeps growing cannot fill memory;
    // readBytes then refuses it.
    while (bytes.size() <= SettingsFile::maxFileSize) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came; it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SettingsFile::Status::ReadFailed;
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return SettingsFile::Status::Ok;
}

// The whole file's bytes in `bytes`; the result carries no text.
SettingsFile::Result readBytes(const QString &path, QByteArray &bytes)
{
    using Status = SettingsFile::Status;
    // By the path's bytes: a name that is no UTF-8 still names its file.
    const QByteArray name = LocalPath::toBytes(path);
    struct stat info;
    // Each failure of stat is reported as not found with ENOENT, whatever errno says.
    if (!LocalPath::exists(path) || ::stat(name.constData(), &info) != 0)
        return {Status::NotFound, QString(), ENOENT};
    // A folder, pipe or device is no settings file; reading a pipe could wait forever.
    if (!S_ISREG(info.st_mode))
        return {Status::OpenFailed, QString(), EINVAL};
    if (info.st_size > SettingsFile::maxFileSize)
        return {Status::TooLarge, QString(), EFBIG};
    errno = 0;
    // The path may name something else by now: O_NONBLOCK keeps the open from waiting on a pipe,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return failure(Status::OpenFailed);
    const Status status = readAll(fd, bytes);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (status != Status::Ok)
        return {status, QString(), error};
    // The file can have grown since stat measured it, so the bytes actually read are checked too.
    if (bytes.size() > SettingsFile::maxFileSize)
        return {Status::TooLarge, QString(), EFBIG};
    return {};
}

SettingsFile::Result written(const AtomicFile::Result &result)
{
    if (result.ok)
        return {};
    return {SettingsFile::Status::WriteFailed, QString(), result.errorNumber};
}

} // namespace

SettingsFile::Result SettingsFile::read(const QString &path)
{
    QByteArray bytes;
    Result result = readBytes(path, bytes);
    if (result.ok())
        result.text = decode(bytes);
    return result;
}

SettingsFile::Result SettingsFile::write(const QString &path, const QString &text)
{
    return written(AtomicFile::write(path, text.toUtf8()));
}

SettingsFile::Result SettingsFile::readNames(const QString &path)
{
    QByteArray bytes;
    Result result = readBytes(path, bytes);
    // A byte order mark left in place would become part of the first name.
    if (result.ok())
        result.text = withoutByteOrderMark(LocalPath::fromBytes(bytes));
    return result;
}

SettingsFile::Result SettingsFile::writeNames(const QString &path, const QString &text)
{
    return written(AtomicFile::write(path, LocalPath::toBytes(text)));
}

QString SettingsFile::windowTitle(const QString &title)
{
    QString result = title;
    result.remove(u'*');
    return result.trimmed();
}

QString SettingsFile::suggestedFileName(const QString &title)
{
    QString name = windowTitle(title);
    // The extension counts anywhere in the name and in any letter case. "Lab *" becomes
    // "Lab.BrenvaleSettings", while "lab.brenvalesettings.old" stays as it is.
    if (!name.contains(settingsExtension, Qt::CaseInsensitive))
        name += settingsExtension;
    return name;
}

bool SettingsFile::isTempDocument(const QString &path, const QString &preferencesFolder)
{
    if (path.isEmpty() || preferencesFolder.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString parent = QDir::cleanPath(info.absolutePath());
    // Only the direct parent counts: with the folder /prefs, /prefs/a_Temp1 matches and
    // /prefs/sub/a_Temp1 does not. The paths are compared as text, without resolving symbolic
    // links.
    return parent == QDir::cleanPath(QFileInfo(preferencesFolder).absoluteFilePath()) &&
           info.fileName().contains(QLatin1String("_Temp"), Qt::CaseInsensitive);
}

QString SettingsFile::defaultSettingsPath(const QString &preferencesFolder)
{
    return QDir(preferencesFolder).filePath(defaultSettingsName);
}

QStringList SettingsFile::defaultSettingsCandidates(const QString &programFolder,
                                                    const QString &preferencesFolder)
{
    QStringList candidates;
    // Two folders give four paths, and an empty folder name adds none. Whether the files exist is
    // left to the caller.
    for (const QString &folder : {programFolder, preferencesFolder}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        candidates.append(dir.filePath(defaultSettingsName));
        candidates.append(dir.filePath(QStringLiteral("default") + legacyExtension));
    }
    return candidates;
}
