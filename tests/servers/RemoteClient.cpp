/*
 * Plays a remote-control client over a plain TCP socket. After connectTo(), request() sends one
 * frame and waits for one answer, while sendRaw(), finishSending() and waitForAnswer() let a test
 * send batches or broken frames. Unread bytes stay in mPending between calls.
 */
#include "RemoteClient.h"

#include <QTest>

#include <sys/socket.h>

bool RemoteClient::connectTo(quint16 port)
{
    mSocket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A refused connection ends the wait at once.
    (void)QTest::qWaitFor(
        [&] {
            return mSocket.state() == QAbstractSocket::ConnectedState ||
                   mSocket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return isConnected();
}

QByteArray RemoteClient::frame(quint8 packetId, quint8 opcode, quint8 window,
                               const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(0x1F));
    // The length goes low byte first: 300 bytes of data give 44, then 1.
    bytes.append(char(data.size() % 256));
    bytes.append(char(data.size() / 256));
    bytes.append(char(packetId));
    bytes.append(char(opcode));
    bytes.append(char(window));
    return bytes + data;
}

void RemoteClient::sendRaw(const QByteArray &bytes)
{
    mSocket.write(bytes);
    mSocket.flush();
}

void RemoteClient::finishSending()
{
    // Bytes still in Qt's own buffer could not be sent after the shutdown, so they are drained
    // first. Receiving stays open for the answers.
    while (mSocket.bytesToWrite() > 0 && mSocket.waitForBytesWritten(5000)) {
    }
    ::shutdown(int(mSocket.socketDescriptor()), SHUT_WR);
}

bool RemoteClient::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Answers that arrive before the end are kept, so waitForAnswer() can still take them.
            mPending += mSocket.readAll();
            return mSocket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

RemoteClient::Answer RemoteClient::request(quint8 opcode, quint8 window, const QByteArray &data,
                                           quint8 packetId)
{
    sendRaw(frame(packetId, opcode, window, data));
    return waitForAnswer();
}

RemoteClient::Answer RemoteClient::waitForAnswer(int timeoutMs)
{
    Answer answer;
    const auto complete = [&] {
        mPending += mSocket.readAll();
        if (mPending.size() < 6)
            return false;
        // Without the cast to quint8 a length byte above 127 could count as negative where char is
        // signed.
        const int length = quint8(mPending.at(1)) + 256 * quint8(mPending.at(2));
        return mPending.size() >= 6 + length;
    };
    if (!QTest::qWaitFor(complete, timeoutMs))
        return answer;
    const int length = quint8(mPending.at(1)) + 256 * quint8(mPending.at(2));
    answer.arrived = mPending.at(0) == char(0x1F);
    answer.packetId = quint8(mPending.at(3));
    answer.ack = quint8(mPending.at(4));
    answer.window = quint8(mPending.at(5));
    answer.data = mPending.mid(6, length);
    answer.frame = mPending.left(6 + length);
    // Removes just this answer, so the answers to a batch come out one per call.
    mPending.remove(0, 6 + length);
    return answer;
}
