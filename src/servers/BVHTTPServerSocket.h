#pragma once

#include "servers/HttpForm.h"
#include "servers/HttpOrigin.h"
#include "servers/HttpPages.h"
#include "servers/HttpRequestReader.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace Platform {
class TcpConnection;
}
class OneClientServer;
class QTimer;

// The HTTP command server: one request per connection, one client at a time. A GET of any
// path answers the command form; a POST of the form runs its command through the command
// handler and answers the result page. Requests are read whole (at most 1 MB, within a deadline
// from the connection), posts from another site are refused, and every text put into a page is
// escaped. A write that waits for room to send waits within the same deadline. A request refused
// as too large is not read further: what the client still sends is taken and thrown away for a
// short while before the connection closes, so that the refusal reaches it instead of a reset.
class BVHTTPServerSocket : public QObject
{
    Q_OBJECT

public:
    // A client that sends its whole request before it reads (most do) has sent the rest of a
    // refused one within this on any usual link; longer would keep the clients behind it waiting.
    static constexpr int DrainAfterRefusalMs = 1000;
    // What is thrown away at most: more than the largest request taken, so that one a little over
    // the limit is taken whole; one that goes on sending is not read for ever.
    static constexpr qint64 DrainAfterRefusalBytes = 4 * 1024 * 1024;

    // The command, the window identifier and the arguments; returns the text to show.
    using CommandHandler =
        std::function<QString(const QString &command, qint64 id, const QStringList &arguments)>;

    // A request not complete this long after its connection came (waiting its turn included)
    // is answered 408 and closed; a write still waiting for room then is answered 503 and
    // closed, and nothing of it is sent.
    int RequestTimeout() const;
    void setRequestTimeout(int ms);

    explicit BVHTTPServerSocket(QObject *parent = nullptr);
    ~BVHTTPServerSocket() override;

    void setCommandHandler(CommandHandler handler) { mCommandReceived = std::move(handler); }
    // Says whether a command must wait before it runs (a write while the send queues are full).
    void setHold(std::function<bool(const QString &command)> hold) { mHold = std::move(hold); }

    bool Listen(int port, bool allInterfaces);
    void Close();
    void Disconnect();
    bool IsConnected() const;
    bool IsListening() const;
    int Port() const;
    bool AllInterfaces() const { return mAllInterfaces; }

    // The complete reply for a page template: status line, Content-Length, the page.
    QByteArray SendHTTP(const QString &page) const;

signals:
    void Error(int code, const QString &text);

private:
    void onData();
    void onClientFinished();
    void respond(const HttpRequestReader &request);
    void answerPost(const HttpRequestReader &request);
    void runCommand(const HttpForm::Fields &fields);
    void finish(const QByteArray &reply);
    // Sends the reply to the client being served (its answer counts as given); null: none.
    Platform::TcpConnection *answer(const QByteArray &reply);
    void refuseAndDrain(const QByteArray &reply);
    void drain();
    void endDrain();
    void onDeadline();
    QByteArray status(int code) const;
    bool fromThisServer(const HttpRequestReader &request) const;

    OneClientServer *mServer = nullptr;
    QTimer *mDrainTimer = nullptr;
    qint64 mDrained = -1; // what was thrown away after a refusal; -1 while none is being drained
    HttpRequestReader mReader;
    CommandHandler mCommandReceived;
    std::function<bool(const QString &command)> mHold;
    QString mResponse;
    QString mErrorMessage;
    bool mAllInterfaces = false;
    bool mAnswered = false;
    bool mWaitingForRoom = false;
    HttpOrigin::ServerNames mNames;
    QString mPlatform;
    const QString mVersion;
    struct Reply
    {
        QString page;
        HttpPages::Tags tags;
        QByteArray bytes;
    };
    mutable Reply mLastReply;
};
