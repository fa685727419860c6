#include "servers/HttpRequestReader.h"

#include <QList>

HttpRequestReader::Status HttpRequestReader::feed(const QByteArray &bytes)
{
    if (mStatus != Status::Incomplete)
        return mStatus;
    mBuffer.append(bytes);
    if (mBuffer.size() > maxRequest)
        return fail(413);
    if (mBodyStart < 0) {
        // The head ends at the first blank line, however its lines end: the same place
        // whether the request came whole or in pieces.
        qsizetype end = mBuffer.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        const qsizetype bare = mBuffer.indexOf("\n\n");
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            separator = 2;
        }
        if (end < 0)
            return mStatus;
        if (parseHead(end, separator) != Status::Incomplete)
            return mStatus;
    }
    if (mBuffer.size() - mBodyStart < mBodyLength)
        return mStatus;
    mBody = mBuffer.mid(mBodyStart, mBodyLength);
    mStatus = Status::Complete;
    return mStatus;
}

HttpRequestReader::Status HttpRequestReader::parseHead(qsizetype end, qsizetype separator)
{
    const QList<QByteArray> lines = mBuffer.left(end).split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() != 3 || request.at(0).isEmpty() || request.at(1).isEmpty())
        return fail(400);
    if (!request.at(2).startsWith("HTTP/1."))
        return fail(505);
    mMethod = request.at(0);
    mTarget = request.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            return fail(400);
        const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        // Which of two Hosts or Origins counts is not for this server to guess; nor where a body
        // ends when two lengths disagree (a proxy in front may have taken the other one).
        const bool once = name == "host" || name == "origin";
        const bool lengthClash =
            name == "content-length" && mHeaders.contains(name) && mHeaders.value(name) != value;
        if ((once && mHeaders.contains(name)) || lengthClash || (name == "host" && value.isEmpty()))
            return fail(400);
        mHeaders.insert(name, value);
    }
    if (!header("transfer-encoding").isEmpty())
        return fail(411);
    bool ok = true;
    const QByteArray length = header("content-length");
    mBodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || mBodyLength < 0)
        return fail(400);
    if (mBodyLength > maxRequest)
        return fail(413);
    mBodyStart = end + separator;
    mContinue = header("expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    return mStatus;
}

bool HttpRequestReader::takeContinue()
{
    if (!mContinue || mStatus != Status::Incomplete)
        return false;
    mContinue = false;
    return true;
}

HttpRequestReader::Status HttpRequestReader::fail(int status)
{
    mFailure = status;
    mStatus = Status::Failed;
    return mStatus;
}
