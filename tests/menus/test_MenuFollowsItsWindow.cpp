// The menu bar's menus are shared by every window. What the Connection menu shows and does must be
// the window it is opened for (or whose keys fired its shortcut), whatever another window does
// meanwhile: connect, disconnect, lose its peer and reconnect.
#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "MenuBarClicks.h"
#include "PtyPair.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

QAction *item(const char *name)
{
    return Menu::instance()->item(QLatin1String(name));
}

std::string connectCaption()
{
    return item("ConnectionConnect")->text().toStdString();
}

// What the Connection menu shows, and what it must show for a window on a serial port.
std::string shownState()
{
    QAction *sendBreak = item("ConnectionSendBreak");
    return QStringLiteral("%1 break %2%3 %4")
        .arg(item("ConnectionConnect")->text())
        .arg(sendBreak->isVisible() ? "shown" : "hidden")
        .arg(sendBreak->isEnabled() ? " enabled" : "")
        .arg(item("ConnectionFlushSerialPort")->text())
        .toStdString();
}

std::string expectedState(bool open)
{
    return QStringLiteral("%1 break shown%2 &Flush Serial Port")
        .arg(open ? "&Disconnect" : "&Connect")
        .arg(open ? " enabled" : "")
        .toStdString();
}

// A peer that hangs up on every client a moment after taking it.
class HangingUpServer : public QObject
{
public:
    HangingUpServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = server.nextPendingConnection()) {
                ++accepted;
                QTimer::singleShot(20, client, [client] {
                    client->disconnectFromHost();
                    client->deleteLater();
                });
            }
        });
    }
    QTcpServer server;
    int accepted = 0;
};

class MenuOfItsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataConnection::setPingRunner([](const QStringList &, int) {
            return QStringLiteral("1 packets transmitted, 1 received, 0% packet loss\n");
        });
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(devices.plug(QStringLiteral("ttyTEST0"), pty.slavePath()));
        factory.app().GetSerialPorts(false, true);
        serial = factory.open();
        serial->tPort()->setLineDriver(std::make_shared<FakeSerialLines>());
        serial->core().settings().connection.PortName = QStringLiteral("ttyTEST0");
        other = factory.open();
        other->core().settings().connection.PortName = QStringLiteral("NULL");
        QObject::connect(other, &winTerm::handlerCalled, other, [this](const QString &name) {
            if (name == QLatin1String("Connected") || name == QLatin1String("Disconnected"))
                ++otherChanges;
        });
    }
    void TearDown() override
    {
        MenuBarClicks::close(Menu::instance()->menu(QStringLiteral("ConnectionMenu")));
        DataConnection::setPingRunner({});
    }

    void bringToFront(winTerm *window)
    {
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    }

    // Records every moment the open menu shows other than the serial window's state.
    void watchWhileOpen(bool open)
    {
        watch = std::make_unique<QObject>();
        const std::string expected = expectedState(open);
        for (const char *name :
             {"ConnectionConnect", "ConnectionSendBreak", "ConnectionFlushSerialPort"}) {
            QObject::connect(item(name), &QAction::changed, watch.get(), [this, expected] {
                const QMenu *menu = Menu::instance()->menu(QStringLiteral("ConnectionMenu"));
                const std::string shown = shownState();
                if (menu->isVisible() && shown != expected)
                    wrong << QString::fromStdString(shown);
            });
        }
    }

    PtyPair pty;
    DeviceFolder devices;
    TerminalFactory factory;
    QPointer<winTerm> serial;
    QPointer<winTerm> other;
    int otherChanges = 0;
    std::unique_ptr<QObject> watch;
    QStringList wrong;
};

} // namespace

TEST_F(MenuOfItsWindow, AnOpenMenuKeepsItsWindowsStateWhileAnotherConnects)
{
    serial->connection().DoConnect();
    ASSERT_TRUE(serial->core().link().PortOpen);
    bringToFront(serial);
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "connected" : "disconnected");
        QMenu *menu = MenuBarClicks::open(serial, QStringLiteral("ConnectionMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(shownState(), expectedState(open));
        // The other window comes and goes while the menu is open.
        other->connection().DoConnect();
        ASSERT_TRUE(other->core().link().PortOpen);
        EXPECT_EQ(shownState(), expectedState(open));
        other->connection().DoDisconnect();
        EXPECT_EQ(shownState(), expectedState(open));
        // Chosen now, the item acts on the window it shows.
        ASSERT_TRUE(MenuBarClicks::choose(menu, QStringLiteral("ConnectionConnect")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return serial->core().link().PortOpen != open; }));
        EXPECT_FALSE(other->core().link().PortOpen);
    }
}

// The window manager activates a clicked window only after the click has opened its menu: the
// menu is that window's, not the one that was active.
TEST_F(MenuOfItsWindow, AMenuOpenedFromABarIsThatWindowsMenu)
{
    serial->connection().DoConnect();
    ASSERT_TRUE(serial->core().link().PortOpen);
    bringToFront(other);
    QMenu *menu = MenuBarClicks::open(serial, QStringLiteral("ConnectionMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(shownState(), expectedState(true));
    ASSERT_TRUE(MenuBarClicks::choose(menu, QStringLiteral("ConnectionConnect")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serial->core().link().PortOpen; }));
    EXPECT_FALSE(other->core().link().PortOpen);

    menu = MenuBarClicks::open(other, QStringLiteral("ConnectionMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(connectCaption(), "&Connect");
    ASSERT_TRUE(MenuBarClicks::choose(menu, QStringLiteral("ConnectionConnect")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->core().link().PortOpen; }));
    EXPECT_FALSE(serial->core().link().PortOpen);
}

// Fifty openings of the serial window's menu while the other window's peer hangs up again and
// again and the window reconnects each time; between them, its shortcut acts on its own port.
TEST_F(MenuOfItsWindow, FiftyOpeningsWhileAnotherWindowKeepsReconnecting)
{
    HangingUpServer peer;
    ASSERT_TRUE(peer.server.isListening());
    other->core().settings().connection.AutoReconnect = true;
    other->core().settings().connection.AutoReconnectDelay = 10;
    other->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.server.serverPort());
    other->connection().DoConnect();
    serial->connection().DoConnect();
    ASSERT_TRUE(serial->core().link().PortOpen);
    bringToFront(serial);
    const QKeySequence connectKeys = MenuShortcut::toKeySequence(QStringLiteral("Cmd+K"));
    ASSERT_EQ(connectKeys.count(), 1);
    bool open = true;
    watchWhileOpen(open);
    for (int opening = 0; opening < 50; ++opening) {
        SCOPED_TRACE(opening);
        QMenu *menu = MenuBarClicks::open(serial, QStringLiteral("ConnectionMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(shownState(), expectedState(open));
        // The menu stays open while the other window goes through a loss and a reconnect.
        const int before = otherChanges;
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherChanges >= before + 2; }, 10000));
        EXPECT_EQ(shownState(), expectedState(open));
        MenuBarClicks::close(menu);
        if (opening % 10 == 9) {
            // The shortcut, pressed in the serial window, switches that window's port.
            const QKeyCombination keys = connectKeys[0];
            QTest::keyClick(serial->focusWidget() ? serial->focusWidget() : serial.data(),
                            keys.key(), keys.keyboardModifiers());
            ASSERT_TRUE(QTest::qWaitFor([&] { return serial->core().link().PortOpen != open; }));
            open = !open;
            watchWhileOpen(open);
        }
        ASSERT_TRUE(wrong.isEmpty()) << wrong.join(" | ").toStdString();
    }
    EXPECT_GE(peer.accepted, 50);
}
