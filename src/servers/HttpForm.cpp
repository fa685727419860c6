/*
 * Takes a posted form body apart into its fields, and splits text at delimiters that stand outside
 * double quotes. SplitQuoted walks the source with InStrQuoted, whose positions count from 1 so
 * that 0 can mean not found.
 */
#include "servers/HttpForm.h"

#include "platform/LocalPath.h"

#include <QList>

namespace HttpForm {

namespace {

// Percent-encoded bytes: a path among them keeps bytes that are no UTF-8.
QString decoded(QByteArray value)
{
    return LocalPath::fromBytes(QByteArray::fromPercentEncoding(value));
}

} // namespace

bool ParseData(const QByteArray &body, Fields *fields)
{
    // Upper-casing keeps the length, so the position also holds in the original body. A CMD pair
    // before WINID is skipped with the rest.
    const qsizetype start = body.toUpper().indexOf("WINID=");
    if (start < 0)
        return false;
    Fields found;
    bool haveCommand = false;
    for (const QByteArray &pair : body.mid(start).split('&')) {
        const QList<QByteArray> parts = pair.split('=');
        if (parts.size() != 2)
            continue;
        const QByteArray name = parts.at(0).toUpper();
        if (name == "CMD") {
            found.command = decoded(parts.at(1));
            haveCommand = true;
        } else if (name == "WINID") {
            found.window = decoded(parts.at(1));
        } else if (name == "DATA") {
            // The plus signs go first, so that an encoded one survives: "a+b%2Bc" becomes "a b+c".
            found.data = decoded(QByteArray(parts.at(1)).replace('+', ' '));
        }
    }
    // The caller's fields stay as they were when the post is invalid.
    if (haveCommand)
        *fields = found;
    return haveCommand;
}

qsizetype InStrQuoted(qsizetype start, const QString &source, const QString &find)
{
    while (true) {
        const qsizetype p = source.indexOf(find, start - 1);
        if (p < 0)
            return 0;
        const qsizetype q = source.indexOf(QLatin1Char('"'), start - 1);
        if (q < 0 || p < q)
            return p + 1;
        const qsizetype e = source.indexOf(QLatin1Char('"'), q + 1);
        if (e < 0)
            return 0;
        // The quote's position e counts from 0, so e + 2 is the place after it counted from 1. For
        // a blank in "a b" c, with the quotes at 0 and 4, the search resumes at 6 and finds the
        // blank there.
        start = e + 2;
    }
}

QStringList SplitQuoted(const QString &source, const QString &delimiter, bool stripQuotes)
{
    QStringList parts;
    if (!source.contains(delimiter)) {
        parts.append(source);
    } else if (!source.contains(QLatin1Char('"'))) {
        parts = source.split(delimiter);
    } else {
        qsizetype start = 1;
        qsizetype p = 0;
        while ((p = InStrQuoted(start, source, delimiter)) > 0) {
            parts.append(source.mid(start - 1, p - start));
            // Two delimiters in a row give an empty element.
            start = p + delimiter.size();
        }
        parts.append(source.mid(start - 1));
    }
    if (stripQuotes) {
        for (QString &part : parts) {
            if (!part.startsWith(QLatin1Char('"')))
                continue;
            part.remove(0, 1);
            if (part.endsWith(QLatin1Char('"')))
                part.chop(1);
        }
    }
    return parts;
}

} // namespace HttpForm
