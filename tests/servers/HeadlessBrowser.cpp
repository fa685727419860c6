/*
 * Runs Chromium as a child process and drives it with JSON messages over a hand-written WebSocket
 * client. start() must succeed first: it launches the process, learns the port, finds a page and
 * lets openSocket() upgrade the connection. navigate() and evaluate() then go through call(),
 * which sends one request and reads until its reply comes. Received bytes gather in mPending,
 * shared by the handshake and readMessage(), so bytes beyond one message are kept for the next.
 */
#include "HeadlessBrowser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

HeadlessBrowser::HeadlessBrowser() = default;

// The process is waited for here because mProfile removes its directory only after this body, and
// a running browser would still be using it. One that ignores the polite request for five seconds
// is killed.
HeadlessBrowser::~HeadlessBrowser()
{
    mSocket.abort();
    if (mChromium.state() != QProcess::NotRunning) {
        mChromium.terminate();
        if (!mChromium.waitForFinished(5000)) {
            mChromium.kill();
            mChromium.waitForFinished(5000);
        }
    }
}

bool HeadlessBrowser::start()
{
    // Its complaints about a missing desktop bus and the like are of no interest here.
    mChromium.setProcessChannelMode(QProcess::MergedChannels);
    // With the channels merged, this one redirection discards standard error as well.
    mChromium.setStandardOutputFile(QProcess::nullDevice());
    mChromium.start(QStringLiteral("chromium"),
                    {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + mProfile.path(),
                     "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                     "about:blank"});
    if (!mChromium.waitForStarted(10000))
        return false;
    // Chromium writes its port and the browser's socket path here once it listens.
    QFile active(mProfile.filePath("DevToolsActivePort"));
    // The file can exist before anything is written to it, so its size is checked too.
    if (!QTest::qWaitFor([&] { return active.exists() && active.size() > 0; }, 30000))
        return false;
    active.open(QIODevice::ReadOnly);
    const int port = active.readLine().trimmed().toInt();
    QNetworkAccessManager network;
    QJsonArray targets;
    const QUrl list(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port));
    // Asks again while the list is empty or unreadable, as it may be just after the start. The
    // inner wait keeps the event loop running, without which the reply would never finish.
    const bool listed = QTest::qWaitFor(
        [&] {
            QNetworkReply *reply = network.get(QNetworkRequest(list));
            const bool answered = QTest::qWaitFor([&] { return reply->isFinished(); }, 5000);
            targets = QJsonDocument::fromJson(reply->readAll()).array();
            reply->deleteLater();
            return answered && !targets.isEmpty();
        },
        10000);
    if (!listed)
        return false;
    // The list can hold targets other than pages, and the page commands need a page's own socket.
    for (const QJsonValue &target : targets) {
        if (target["type"].toString() == QLatin1String("page"))
            return openSocket(target["webSocketDebuggerUrl"].toString());
    }
    return false;
}

bool HeadlessBrowser::openSocket(const QString &webSocketUrl)
{
    const QUrl url(webSocketUrl);
    mSocket.connectToHost(url.host(), quint16(url.port()));
    if (!mSocket.waitForConnected(5000))
        return false;
    mSocket.write(
        "GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ":" +
        QByteArray::number(url.port()) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    const bool upgraded = QTest::qWaitFor(
        [&] {
            mPending += mSocket.readAll();
            return mPending.contains("\r\n\r\n");
        },
        5000);
    if (!upgraded || !mPending.startsWith("HTTP/1.1 101"))
        return false;
    // Only the header and its blank line go; frame bytes that arrived in the same read stay for
    // readMessage().
    mPending.remove(0, mPending.indexOf("\r\n\r\n") + 4);
    return true;
}

// A client's frames are masked: FIN and text, the length, the mask, the masked payload.
void HeadlessBrowser::sendText(const QByteArray &payload)
{
    QByteArray frame(1, char(0x81));
    // A length below 126 fits beside the mask bit: 5 bytes give 0x85. Otherwise 126 announces two
    // length bytes, high one first: 300 is sent as 1 and 44. That form reaches 65535.
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        frame.append(char(0x80 | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size() & 0xFF));
    }
    const quint32 mask = QRandomGenerator::global()->generate();
    const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
    frame.append(key, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(payload.at(i) ^ key[i % 4]));
    mSocket.write(frame);
}

// Takes one frame per poll and joins the payloads until a frame with the final bit arrives. On a
// time-out the result is empty, which call() takes as failure.
QByteArray HeadlessBrowser::readMessage(int timeoutMs)
{
    QByteArray message;
    const auto frameReady = [&] {
        mPending += mSocket.readAll();
        if (mPending.size() < 2)
            return false;
        // The top bit is the mask flag, not part of the length. A server's frames are unmasked, so
        // the payload follows the length directly.
        qint64 length = quint8(mPending.at(1)) & 0x7F;
        int offset = 2;
        if (length == 126) {
            if (mPending.size() < 4)
                return false;
            length = (quint8(mPending.at(2)) << 8) | quint8(mPending.at(3));
            offset = 4;
        } else if (length == 127) {
            if (mPending.size() < 10)
                return false;
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | quint8(mPending.at(i));
            offset = 10;
        }
        // Nothing is removed until the whole frame is here, so the next poll can parse it again
        // from its first byte.
        if (mPending.size() < offset + length)
            return false;
        const bool final = quint8(mPending.at(0)) & 0x80;
        message += mPending.mid(offset, length);
        mPending.remove(0, offset + length);
        return final;
    };
    return QTest::qWaitFor(frameReady, timeoutMs) ? message : QByteArray();
}

QJsonValue HeadlessBrowser::call(const QString &method, const QJsonObject &params)
{
    const int id = mNextId++;
    sendText(QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}})
                 .toJson(QJsonDocument::Compact));
    while (true) {
        const QByteArray message = readMessage(10000);
        if (message.isEmpty())
            return QJsonValue();
        const QJsonObject reply = QJsonDocument::fromJson(message).object();
        // Events carry no id and read as 0. Ids start at 1, so events and replies to earlier calls
        // are skipped.
        if (reply["id"].toInt() == id)
            return reply["result"];
    }
}

// True means that the browser gave a result, not that the page has finished loading.
bool HeadlessBrowser::navigate(const QString &url)
{
    return call(QStringLiteral("Page.navigate"), {{"url", url}}).isObject();
}

QJsonValue HeadlessBrowser::evaluate(const QString &expression)
{
    // returnByValue asks for the value itself as JSON instead of a handle to an object in the
    // page. The value sits one level down, inside the reply's own result.
    const QJsonValue result = call(QStringLiteral("Runtime.evaluate"),
                                   {{"expression", expression}, {"returnByValue", true}});
    return result["result"]["value"];
}
