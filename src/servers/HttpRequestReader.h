#pragma once

#include <QByteArray>
#include <QHash>

// Reads one HTTP request from the bytes of a connection, however they are split: the request
// line and headers up to the blank line, then Content-Length bytes of body. A request larger
// than the limit, or one it cannot read, fails with the status to answer.
class HttpRequestReader
{
public:
    enum class Status { Incomplete, Complete, Failed };
    static constexpr qsizetype maxRequest = 1024 * 1024;

    Status feed(const QByteArray &bytes);
    Status status() const { return mStatus; }
    // 400, 411, 413 or 505 when the request failed.
    int failure() const { return mFailure; }
    // True once, when the headers ask to be told to go on before the body is sent.
    bool takeContinue();

    QByteArray method() const { return mMethod; }
    QByteArray target() const { return mTarget; }
    // A header's value, trimmed; the name is matched without regard to letter case.
    QByteArray header(const QByteArray &name) const { return mHeaders.value(name.toLower()); }
    QByteArray body() const { return mBody; }

private:
    Status parseHead(qsizetype end, qsizetype separator);
    Status fail(int status);

    QByteArray mBuffer;
    QByteArray mMethod;
    QByteArray mTarget;
    QHash<QByteArray, QByteArray> mHeaders;
    QByteArray mBody;
    qsizetype mBodyStart = -1;
    qint64 mBodyLength = 0;
    bool mContinue = false;
    Status mStatus = Status::Incomplete;
    int mFailure = 0;
};
