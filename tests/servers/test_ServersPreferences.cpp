// The servers follow the preferences window: OK starts, moves and stops them, no restart needed.
#include "RemoteClient.h"
#include "ServerFixture.h"
#include "TempConfigHome.h"

#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"
#include "stores/PreferencesNew.h"
#include "windows/WinPrefs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>

namespace {

// Starts each test with a new preferences object and both sockets initialized from it. The
// temporary home is a member, so it already exists when SetUp creates that object.
class ServersPreferences : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        app().Pref = std::make_unique<PreferencesNew>("Brenvale");
        app().Pref_ProxyPort = 8080; // the window refuses OK while any port is out of range
        app().InitializeRemoteSocket();
        app().InitializeHTTPSocket();
    }

    // Ticks both servers on or off with their ports and presses OK.
    void confirm(bool on, int remotePort, int httpPort)
    {
        // The widgets are looked up by object name. A renamed one yields null, and the call on it
        // crashes instead of failing an expectation.
        WinPrefs *window = WinPrefs::instance();
        window->findChild<QCheckBox *>("chkRemoteSocket")->setChecked(on);
        window->findChild<QCheckBox *>("chkHTTPSocket")->setChecked(on);
        window->findChild<QLineEdit *>("txtPort")->setText(QString::number(remotePort));
        window->findChild<QLineEdit *>("txtHTTPPort")->setText(QString::number(httpPort));
        window->findChild<QPushButton *>("btnOK")->click();
        TerminalFactory::flushDeletes();
    }

    static bool reachable(int port)
    {
        // Connecting is all that is checked and no request is sent, so the remote-control client
        // can probe the HTTP port too.
        RemoteClient probe;
        return probe.connectTo(quint16(port));
    }

    TempConfigHome home;
};

} // namespace

TEST_F(ServersPreferences, OkStartsMovesAndStopsBothServers)
{
    EXPECT_FALSE(listening(app().remoteSocket()));
    EXPECT_FALSE(listening(app().httpSocket()));
    const int remote = freePort();
    const int http = freePort();
    confirm(true, remote, http);
    // This client stays in scope to the end, so the move and the stop below happen after a client
    // has connected.
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remote)));
    EXPECT_EQ(client.request(0, 0).ack, 255);
    EXPECT_TRUE(reachable(http));

    const int movedRemote = freePort();
    const int movedHttp = freePort();
    confirm(true, movedRemote, movedHttp);
    EXPECT_TRUE(reachable(movedRemote));
    EXPECT_TRUE(reachable(movedHttp));
    // The old port must refuse, or the server would have gained a port instead of moving.
    EXPECT_FALSE(reachable(http));

    confirm(false, movedRemote, movedHttp);
    EXPECT_FALSE(listening(app().remoteSocket()));
    EXPECT_FALSE(listening(app().httpSocket()));
    EXPECT_FALSE(reachable(movedHttp));
}

TEST(LocalAddress, IsAnIPv4AddressOfThisMachine)
{
    const QHostAddress address(App::GetLocalIP());
    // QHostAddress is null for text that is no address, so this catches an empty or malformed
    // result.
    ASSERT_FALSE(address.isNull());
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    // Loopback is accepted, so a machine without a network passes as well.
    EXPECT_TRUE(address.isLoopback() || QNetworkInterface::allAddresses().contains(address));
}
