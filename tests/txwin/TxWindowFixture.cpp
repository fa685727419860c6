/*
 * Opens a window and connects its serial port to the slave end of a pty, so that tests see at the
 * master end what was really written. The helpers supply repeatable data and wait for a condition
 * while events keep running.
 */
#include "TxWindowFixture.h"
#include "core/TerminalCore.h"

#include "connection/DataConnection.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

QByteArray textOfSize(qsizetype size)
{
    QByteArray data;
    data.reserve(size);
    QRandomGenerator random(7);
    while (data.size() < size) {
        const int n = int(random.bounded(1, 80));
        for (int i = 0; i < n && data.size() < size; ++i)
            data += char(' ' + random.bounded(95));
        // Newlines count towards size too, so the result has exactly size bytes and may stop in
        // the middle of a line.
        if (data.size() < size)
            data += '\n';
    }
    return data;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        TxTestPeer::pump(2);
    }
    return true;
}

void TxWindowFixture::SetUp()
{
    ASSERT_TRUE(pty.isValid());
    window = factory.open();
    // Short transmit times, no drain sleeps in whole ms; the rate joins the list as a custom one.
    window->SetParameter(QStringLiteral("BaudRate"), QStringLiteral("4000000"));
    DataConnection *port = window->tPort();
    port->setConnectionType(DataConnection::Serial);
    port->setDevice(pty.slavePath());
    port->setBaud(4000000);
    ASSERT_TRUE(port->Connect()) << port->SerialErrorCode();
    window->core().link().PortOpen = true;
}
