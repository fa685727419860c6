// App: the HTTP command server, started, stopped and re-listened from the preferences, and the
// machine's address shown to the user.
#include "app/App.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptOperation.h"
#include "common/MyMessageDialog.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/HttpDispatcher.h"

#include <QNetworkInterface>
#include <QTimer>

BVHTTPServerSocket *App::httpSocket() const
{
    return static_cast<BVHTTPServerSocket *>(mHTTPSocket);
}

void App::InitializeHTTPSocket()
{
    if (!mHTTPSocket) {
        auto *socket = new BVHTTPServerSocket(this);
        mHTTPSocket = socket;
        socket->setCommandHandler(
            [this](const QString &command, qint64 id, const QStringList &arguments) {
                return HTTPSocketCommandReceived(command, id, arguments);
            });
        connect(socket, &BVHTTPServerSocket::Error, this, &App::HTTPSocketError);
        socket->setHold([](const QString &command) {
            return ScriptOperations::queuesData(HttpDispatcher::Operation(command)) &&
                   ScriptEngine::SendQueuesFull();
        });
    }
    if (Pref_HTTPSocketEnable)
        httpSocket()->Listen(Pref_HTTPSocketPort, Pref_ServersAllInterfaces);
    else
        httpSocket()->Close();
}

QString App::HTTPSocketCommandReceived(const QString &command, qint64 id,
                                       const QStringList &arguments)
{
    return HttpDispatcher::Run(*mScriptEngine, command, id, arguments);
}

void App::HTTPSocketError(int code, const QString &message)
{
    // A client that left before its answer: the server listens again whatever the user answers
    // (it goes on listening for the next client; should it have stopped, it starts again).
    if (code == 102) {
        QTimer::singleShot(0, this, [this] {
            if (Pref_HTTPSocketEnable && !httpSocket()->IsListening())
                httpSocket()->Listen(httpSocket()->Port(), Pref_ServersAllInterfaces);
        });
    }
    // One warning at a time: a client that comes and goes quickly does not stack them up.
    if (code == 0 || mHTTPWarningShown)
        return;
    QString extra;
    if (code == 105)
        extra =
            QStringLiteral("\nSomeone else is already using port %1.").arg(httpSocket()->Port());
    const QString explanation = QStringLiteral("%1: %2%3").arg(code).arg(message, extra);
    mHTTPWarningShown = true;
    QTimer::singleShot(0, this, [this, explanation] {
        MyMessageDialog dialog;
        dialog.Icon = Platform::DialogIcon::Caution;
        dialog.Title = QStringLiteral("Brenvale - Warning");
        dialog.Message = QStringLiteral("HTTP Server Error.");
        dialog.Explanation = explanation;
        dialog.ActionButton = {QStringLiteral("OK"), true, true};
        dialog.AlternateActionButton = {QStringLiteral("Reconnect"), true, false};
        const bool reconnect = dialog.ShowModal() == MyMessageDialog::Pressed::Alternate;
        mHTTPWarningShown = false;
        if (reconnect) {
            QTimer::singleShot(0, this, [this] {
                httpSocket()->Listen(httpSocket()->Port(), Pref_ServersAllInterfaces);
            });
        }
    });
}
