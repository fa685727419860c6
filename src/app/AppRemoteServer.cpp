// App: the remote-control server, started, stopped and re-listened from the preferences.
#include "app/App.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptOperation.h"
#include "menus/Menu.h"
#include "servers/RemoteDispatcher.h"
#include "servers/Remote_Socket.h"

#include <QTimer>

namespace {

// While a controlling program is connected, the poll timer takes what has arrived this often.
// Arriving data is handled at once anyway; the poll is only a back-up and must not keep a
// processor busy while the program waits.
constexpr int pollPeriodMs = 50;

} // namespace

Remote_Socket *App::remoteSocket() const
{
    return static_cast<Remote_Socket *>(mRemoteSocket);
}

void App::InitializeRemoteSocket()
{
    if (!mRemoteSocket) {
        auto *socket = new Remote_Socket(this);
        mRemoteSocket = socket;
        connect(socket, &Remote_Socket::PacketAvailable, this, &App::RemoteSocketPacketAvailable);
        socket->setHold([](const Remote_Packet &request) {
            return ScriptOperations::queuesData(RemoteDispatcher::Operation(request)) &&
                   ScriptEngine::SendQueuesFull();
        });
        connect(socket, &Remote_Socket::Error, this, &App::RemoteSocketError);
        connect(socket, &Remote_Socket::ConnectionChanged, this, [this](bool connected) {
            followRemoteConnection(connected);
            RefreshRemoteMenu(); // also while the menu is open
        });
    }
    if (Pref_RemoteSocketEnable)
        remoteSocket()->Listen(Pref_RemoteSocketPort, Pref_ServersAllInterfaces);
    else
        remoteSocket()->Close();
    if (!mRemoteSocketTimer) {
        mRemoteSocketTimer = new QTimer(this);
        connect(mRemoteSocketTimer, &QTimer::timeout, this, &App::RemoteSocket_Poll);
    }
    mRemoteSocketTimer->setInterval(pollPeriodMs);
    followRemoteConnection(remoteSocket()->IsConnected());
    RefreshRemoteMenu();
}

// The poll timer runs only while a client is connected, so that an idle server costs nothing.
void App::followRemoteConnection(bool connected)
{
    if (!mRemoteSocketTimer)
        return;
    if (connected && Pref_RemoteSocketEnable && Pref_RemoteSocketUsePollTimer)
        mRemoteSocketTimer->start();
    else
        mRemoteSocketTimer->stop();
}

void App::RemoteSocket_Poll()
{
    if (mRemoteSocket && remoteSocket()->IsConnected())
        remoteSocket()->Poll();
}

void App::RemoteSocketPacketAvailable(const Remote_Packet &packet)
{
    const Remote_Packet answer =
        RemoteDispatcher::Answer(packet, *mScriptEngine, remoteSocket()->LastErrorCode());
    remoteSocket()->Write(answer);
}

void App::RemoteSocketError(int code, const QString &message)
{
    // One warning at a time: a client that comes and goes quickly does not stack them up.
    if (code == 0 || mRemoteWarningShown)
        return;
    QString extra;
    if (code == 105) {
        extra =
            QStringLiteral("\nSomeone else is already using port %1.").arg(remoteSocket()->Port());
    }
    const QString explanation = QStringLiteral("%1: %2%3").arg(code).arg(message, extra);
    mRemoteWarningShown = true;
    QTimer::singleShot(0, this, [this, explanation] {
        ErrorMessage(QStringLiteral("Brenvale - Warning"),
                     QStringLiteral("Remote Control Socket Error."), explanation, nullptr, false,
                     3);
        mRemoteWarningShown = false;
    });
}

void App::_RemoteStatus_Action()
{
    RefreshRemoteMenu();
}

void App::_RemoteDisconnect_Action()
{
    if (mRemoteSocket)
        remoteSocket()->Disconnect();
}
