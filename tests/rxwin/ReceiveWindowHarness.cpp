/*
 * Opens a window on one end of a pseudo-terminal and moves bytes through it by hand. feed() writes
 * to the master side, then tickUntil() repeats tick() until the window's receive counter shows
 * that the bytes arrived. The window's own timer is stopped at construction, so a test decides
 * when the port is read.
 */
#include "ReceiveWindowHarness.h"
#include "core/TerminalCore.h"

#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTimer>

ReceiveWindowHarness::ReceiveWindowHarness()
{
    mWindow = mFactory.open();
    DataConnection *port = mWindow->tPort();
    port->setConnectionType(DataConnection::Serial);
    port->setDevice(mPty.slavePath());
    mWindow->core().link().PortOpen = port->Connect();
    mWindow->ConnectionTimer()->stop();
}

void ReceiveWindowHarness::tick()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    mWindow->tPort()->Poll();
    mWindow->core().flow().RXDataAvailable = true;
    mWindow->receive().GetReceivedData();
}

bool ReceiveWindowHarness::tickUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        tick();
    return done();
}

bool ReceiveWindowHarness::feed(const QByteArray &bytes)
{
    // Taken before the write, so that bytes counted earlier do not pass for the new ones: at a
    // count of 3, feeding 4 bytes waits for 7.
    const quint64 target = mWindow->core().counters().ByteCountRX + quint64(bytes.size());
    if (!mPty.writeMaster(bytes))
        return false;
    return tickUntil([&] { return mWindow->core().counters().ByteCountRX >= target; });
}

QString ReceiveWindowHarness::shownText() const
{
    const NewEditField *view = mWindow->dataViews().txtData();
    return view->text(0, view->textLength());
}
