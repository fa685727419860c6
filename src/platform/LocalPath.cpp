#include "platform/LocalPath.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t escapeBase = 0xDC00;

bool continuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that starts at the position, or 0 when none does: overlong
// forms, encoded surrogates and code points past U+10FFFF are no UTF-8.
qsizetype sequenceAt(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!continuation(byte(at + i)))
            return 0;
    }
    return length;
}

bool isEscape(QChar c)
{
    return c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF;
}

QByteArray currentFolder()
{
    QByteArray folder(PATH_MAX, '\0');
    if (!::getcwd(folder.data(), size_t(folder.size())))
        return QFile::encodeName(QDir::currentPath());
    folder.truncate(qsizetype(qstrlen(folder.constData())));
    return folder;
}

} // namespace

namespace LocalPath {

QString fromBytes(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0; // start of the UTF-8 not yet taken
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + run, at - run);
        path += QChar(char16_t(escapeBase + uchar(bytes.at(at))));
        run = ++at;
    }
    path += QString::fromUtf8(bytes.constData() + run, at - run);
    return path;
}

QByteArray toBytes(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        // A low surrogate after a high one is half of a character, not a byte.
        const bool paired = at > 0 && path.at(at - 1).isHighSurrogate();
        if (!isEscape(path.at(at)) || paired)
            continue;
        bytes += QStringView(path).mid(run, at - run).toUtf8();
        bytes += char(path.at(at).unicode() - escapeBase);
        run = at + 1;
    }
    bytes += QStringView(path).mid(run).toUtf8();
    return bytes;
}

bool isUtf8(const QString &path)
{
    return toBytes(path) == path.toUtf8();
}

QString shown(const QString &path)
{
    QString text = path;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (isEscape(text.at(at)) && !(at > 0 && text.at(at - 1).isHighSurrogate()))
            text[at] = QChar::ReplacementCharacter;
    }
    return text;
}

QString absolute(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(fromBytes(currentFolder()) + QLatin1Char('/') + path);
}

bool exists(const QString &path)
{
    struct stat info;
    // A NUL would end the name early and name another file.
    return !path.isEmpty() && !path.contains(QChar(0)) &&
           ::stat(toBytes(path).constData(), &info) == 0;
}

QString folderOf(const QString &path)
{
    const QString whole = absolute(path);
    const qsizetype slash = whole.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : whole.first(slash);
}

QUrl fileUrl(const QString &path)
{
    const QString whole = absolute(path);
    if (isUtf8(whole))
        return QUrl::fromLocalFile(whole);
    // Qt would write the name's lone surrogates as UTF-8 of their own; the bytes go instead.
    const QByteArray encoded = toBytes(whole).toPercentEncoding("/");
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

} // namespace LocalPath
