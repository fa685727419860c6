#pragma once

#include "AutomationFixture.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"

#include <QTcpServer>

// The application's servers on free ports of 127.0.0.1, over headless windows.
class ServerTest : public AutomationTest
{
protected:
    // A port nothing listens on now.
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Whether a server object has its port open, asked of the listening socket it owns.
    static bool listening(const QObject *server)
    {
        const auto *socket = server->findChild<QTcpServer *>();
        return socket && socket->isListening();
    }

    // The remote port and the HTTP server, each on a free port; true when both listen.
    bool startBothServers()
    {
        remotePort = freePort();
        app().Pref_RemoteSocketEnable = true;
        app().Pref_RemoteSocketPort = remotePort;
        app().InitializeRemoteSocket();
        httpPort = freePort();
        app().Pref_HTTPSocketEnable = true;
        app().Pref_HTTPSocketPort = httpPort;
        app().InitializeHTTPSocket();
        return listening(app().remoteSocket()) && listening(app().httpSocket());
    }

    QStringList dialogMessages()
    {
        QStringList messages;
        for (const QJsonObject &entry : factory.dialogs().entries())
            messages << entry.value("message").toString() + " | " +
                            entry.value("explanation").toString();
        return messages;
    }

    int remotePort = 0;
    int httpPort = 0;
};
