#pragma once

#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "FreePort.h"
#include "PtyPair.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QHostAddress>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// A headless window with its device list in a folder, a pty plugged in as "ttyTEST0" and a
// fake line driver on its connection; pings answer at once.
class ConnectTest : public ::testing::Test
{
protected:
    static constexpr const char *portName = "ttyTEST0";

    void SetUp() override
    {
        DataConnection::setPingRunner([](const QStringList &, int) {
            return QStringLiteral("1 packets transmitted, 1 received, 0% packet loss\n"
                                  "--- ping statistics ---\n");
        });
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(devices.plug(QString::fromLatin1(portName), pty.slavePath()));
        factory.app().GetSerialPorts(false, true);
        window = factory.open();
        window->ConnectionTimer()->stop(); // ticks run by hand
        window->DeviceMonitor()->stop();
        lines = std::make_shared<FakeSerialLines>();
        window->tPort()->setLineDriver(lines);
    }

    void TearDown() override { DataConnection::setPingRunner({}); }

    void connectSerial()
    {
        window->core().settings().connection.PortName = QString::fromLatin1(portName);
        window->connection().DoConnect();
        ASSERT_TRUE(window->core().link().PortOpen);
    }

    // The window as a TCP server on 127.0.0.1, on a port that was free a moment ago.
    quint16 listenOnAFreePort()
    {
        const quint16 port = freePort();
        window->tPort()->setTCPListenAddress(QHostAddress::LocalHost);
        window->core().settings().connection.PortName = QStringLiteral("TCPSERVER:%1").arg(port);
        window->connection().DoConnect();
        return port;
    }

    QString receivedText() const
    {
        return window->core().RXBuffer() ? QString::fromUtf8(window->core().RXBuffer()->Data())
                                         : QString();
    }

    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    PtyPair pty;
    DeviceFolder devices;
    TerminalFactory factory;
    winTerm *window = nullptr;
    std::shared_ptr<FakeSerialLines> lines;
};
