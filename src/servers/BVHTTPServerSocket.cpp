#include "servers/BVHTTPServerSocket.h"

#include "common/ErrorUtilities.h"
#include "servers/HttpForm.h"
#include "servers/HttpOrigin.h"
#include "servers/HttpPages.h"
#include "servers/OneClientServer.h"
#include "settings/SettingsValue.h"
#include "stores/AppState.h"
#include "windows/AboutModule.h"

#include <QSysInfo>
#include <QTimer>

namespace {

const QHash<int, QByteArray> &statusTexts()
{
    static const QHash<int, QByteArray> texts = {
        {400, "Bad Request"},         {403, "Forbidden"},
        {405, "Method Not Allowed"},  {408, "Request Timeout"},
        {411, "Length Required"},     {413, "Content Too Large"},
        {503, "Service Unavailable"}, {505, "HTTP Version Not Supported"},
    };
    return texts;
}

// A slow client (one byte a second, or none) holds the server no longer than this, counted
// from its connection; so do the clients waiting behind it, whose time runs while they wait.
constexpr int requestTimeoutMs = 10000;
// A command that must wait looks again this often.
constexpr int holdRetryMs = 10;

} // namespace

BVHTTPServerSocket::BVHTTPServerSocket(QObject *parent)
    : QObject(parent)
    , mServer(new OneClientServer(this))
    , mDrainTimer(new QTimer(this))
    , mVersion(AboutModule::VersionString(AboutModule::CurrentVersion(), true))
{
    mServer->setDeadline(requestTimeoutMs);
    mDrainTimer->setSingleShot(true);
    connect(mDrainTimer, &QTimer::timeout, this, &BVHTTPServerSocket::endDrain);
    connect(mServer, &OneClientServer::deadlinePassed, this, &BVHTTPServerSocket::onDeadline);
    connect(mServer, &OneClientServer::clientConnected, this, [this] {
        mReader = HttpRequestReader();
        mAnswered = false;
        mWaitingForRoom = false;
        mDrained = -1;
        mDrainTimer->stop();
    });
    connect(mServer, &OneClientServer::dataAvailable, this, &BVHTTPServerSocket::onData);
    connect(mServer, &OneClientServer::clientFinished, this, &BVHTTPServerSocket::onClientFinished);
    // The connection ends after each answer; one that ends before it was closed by the client.
    connect(mServer, &OneClientServer::clientGone, this, [this](int code) {
        if (!mAnswered)
            emit Error(code, ErrorUtilities::GetSocketError(code));
    });
    connect(mServer, &OneClientServer::error, this,
            [this](int code) { emit Error(code, ErrorUtilities::GetSocketError(code)); });
}

BVHTTPServerSocket::~BVHTTPServerSocket() = default;

int BVHTTPServerSocket::RequestTimeout() const
{
    return mServer->deadline();
}

void BVHTTPServerSocket::setRequestTimeout(int ms)
{
    mServer->setDeadline(ms);
}

// A client still sending its request is answered 408; one that has its answer and has not
// taken it is dropped. A write still waiting for room is answered 503 and has not run: nothing
// of it was taken, so the client may send it again, and the clients behind it are served.
void BVHTTPServerSocket::onDeadline()
{
    if (mAnswered) {
        mServer->disconnectClient();
    } else if (mWaitingForRoom) {
        mWaitingForRoom = false;
        finish(status(503));
    } else {
        finish(status(408));
    }
}

// The server's names and the address its pages show can change only with what it listens on,
// so they are worked out here and not for each request.
bool BVHTTPServerSocket::Listen(int port, bool allInterfaces)
{
    mAllInterfaces = allInterfaces;
    const bool listening = mServer->listen(port, allInterfaces);
    mNames = HttpOrigin::namesFor(port, allInterfaces);
    // The address shown is the one the server can be reached at.
    const QString address = allInterfaces ? AppState::GetLocalIP() : QStringLiteral("127.0.0.1");
    mPlatform = QSysInfo::prettyProductName() + QStringLiteral(" @ ") + address + QLatin1Char(':') +
                QString::number(port);
    return listening;
}

void BVHTTPServerSocket::Close()
{
    mServer->close();
}

void BVHTTPServerSocket::Disconnect()
{
    mServer->disconnectClient();
}

bool BVHTTPServerSocket::IsListening() const
{
    return mServer->isListening();
}

bool BVHTTPServerSocket::IsConnected() const
{
    return mServer->isConnected();
}

int BVHTTPServerSocket::Port() const
{
    return mServer->port();
}

void BVHTTPServerSocket::onData()
{
    Platform::TcpConnection *client = mServer->client();
    if (!client)
        return;
    if (mReader.status() != HttpRequestReader::Status::Incomplete) {
        drain(); // answered already: one request per connection
        return;
    }
    const HttpRequestReader::Status state = mReader.feed(client->readAll());
    if (mReader.takeContinue())
        client->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (state == HttpRequestReader::Status::Failed && mReader.failure() == 413)
        refuseAndDrain(status(413));
    else if (state == HttpRequestReader::Status::Failed)
        finish(status(mReader.failure()));
    else if (state == HttpRequestReader::Status::Complete)
        respond(mReader);
}

// A client that has finished sending before its request was whole can never complete it: it is
// gone, as one that closed. One whose request is in waits for its answer.
void BVHTTPServerSocket::onClientFinished()
{
    Platform::TcpConnection *client = mServer->client();
    if (client && mReader.status() == HttpRequestReader::Status::Incomplete)
        client->closeWhenWritten();
    else if (mDrained >= 0)
        endDrain();
}

void BVHTTPServerSocket::respond(const HttpRequestReader &request)
{
    const QByteArray method = request.method().toUpper();
    if (method != "GET" && method != "POST")
        finish(status(405));
    else if (!HttpOrigin::sameServer(request, mNames))
        finish(status(403));
    else if (method == "GET")
        finish(SendHTTP(HttpPages::bv_form()));
    else
        answerPost(request);
}

void BVHTTPServerSocket::answerPost(const HttpRequestReader &request)
{
    HttpForm::Fields fields;
    if (!HttpForm::ParseData(request.body(), &fields)) {
        mErrorMessage = QStringLiteral("Invalid data received");
        finish(SendHTTP(HttpPages::bv_error()));
        return;
    }
    runCommand(fields);
}

// A command that must wait (a write while the send queues are full) runs when there is room;
// its client waits for the answer, and no other client is served meanwhile, up to the deadline.
void BVHTTPServerSocket::runCommand(const HttpForm::Fields &fields)
{
    Platform::TcpConnection *client = mServer->client();
    if (!client || mAnswered)
        return;
    mWaitingForRoom = mHold && mHold(fields.command);
    if (mWaitingForRoom) {
        QTimer::singleShot(holdRetryMs, client, [this, client, fields] {
            if (mServer->client() == client)
                runCommand(fields);
        });
        return;
    }
    const QStringList arguments = HttpForm::SplitQuoted(fields.data, QStringLiteral(" "), true);
    const qint64 id = SettingsValue::toInteger(fields.window);
    mResponse = mCommandReceived ? mCommandReceived(fields.command, id, arguments) : QString();
    finish(SendHTTP(HttpPages::bv_success()));
}

// Most replies are the same form page as the one before: that one is built once.
QByteArray BVHTTPServerSocket::SendHTTP(const QString &page) const
{
    HttpPages::Tags tags;
    tags.version = mVersion;
    tags.platform = mPlatform;
    tags.response = mResponse;
    tags.error = mErrorMessage;
    if (mLastReply.bytes.isEmpty() || mLastReply.page != page || mLastReply.tags != tags) {
        const QByteArray body = HttpPages::ReplaceTags(page, tags).toUtf8();
        mLastReply = {page, tags,
                      "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body};
    }
    return mLastReply.bytes;
}

QByteArray BVHTTPServerSocket::status(int code) const
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(code) + ' ' + statusTexts().value(code);
    if (code == 405)
        reply += "\r\nAllow: GET, POST";
    return reply + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// One reply per connection: it is sent, then the connection closes and the next client is served.
void BVHTTPServerSocket::finish(const QByteArray &reply)
{
    if (Platform::TcpConnection *client = answer(reply))
        client->closeWhenWritten();
}

Platform::TcpConnection *BVHTTPServerSocket::answer(const QByteArray &reply)
{
    Platform::TcpConnection *client = mServer->client();
    if (!client)
        return nullptr;
    mAnswered = true;
    client->write(reply);
    // A client taken late may be past its deadline: it has a whole one to take its answer.
    mServer->restartDeadline();
    return client;
}

// A client still sending a request that is too large would have the refusal lost to the reset
// that a close over unread bytes brings: its request is taken and thrown away for a bounded time
// and amount, or until it has finished sending, and then the connection closes.
void BVHTTPServerSocket::refuseAndDrain(const QByteArray &reply)
{
    if (!answer(reply))
        return;
    mDrained = 0;
    mDrainTimer->start(DrainAfterRefusalMs);
    drain();
}

void BVHTTPServerSocket::drain()
{
    Platform::TcpConnection *client = mServer->client();
    if (!client)
        return;
    const qint64 thrown = client->readAll().size();
    if (mDrained < 0)
        return;
    mDrained += thrown;
    if (mDrained >= DrainAfterRefusalBytes || client->peerHasFinished())
        endDrain();
}

void BVHTTPServerSocket::endDrain()
{
    mDrained = -1;
    mDrainTimer->stop();
    if (Platform::TcpConnection *client = mServer->client())
        client->closeWhenWritten();
}
