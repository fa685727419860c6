#include "SettingsFile.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

const QString SettingsFile::settingsExtension = QStringLiteral(".BrenvaleSettings");
const QString SettingsFile::legacyExtension = QStringLiteral(".stc");
const QString SettingsFile::sessionExtension = QStringLiteral(".BrenvaleSession");
const QString SettingsFile::defaultSettingsName = QStringLiteral("default.BrenvaleSettings");

namespace {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

SettingsFile::Result failure(SettingsFile::Status status)
{
    SettingsFile::Result result;
    result.status = status;
    result.errorNumber = errno;
    return result;
}

} // namespace

SettingsFile::Result SettingsFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {Status::NotFound, QString(), ENOENT};
    // A folder, pipe or device is no settings file; reading a pipe could wait forever.
    if (!info.isFile())
        return {Status::OpenFailed, QString(), EINVAL};
    if (info.size() > maxFileSize)
        return {Status::TooLarge, QString(), EFBIG};
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::OpenFailed);
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(Status::ReadFailed);
    if (bytes.size() > maxFileSize)
        return {Status::TooLarge, QString(), EFBIG};
    return {Status::Ok, decode(bytes), 0};
}

SettingsFile::Result SettingsFile::write(const QString &path, const QString &text)
{
    const AtomicFile::Result written = AtomicFile::write(path, text.toUtf8());
    if (written.ok)
        return {};
    return {Status::WriteFailed, QString(), written.errorNumber};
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
    for (const QString &folder : {programFolder, preferencesFolder}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        candidates.append(dir.filePath(defaultSettingsName));
        candidates.append(dir.filePath(QStringLiteral("default") + legacyExtension));
    }
    return candidates;
}
