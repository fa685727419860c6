/*
 * Opens terminal windows for automation tests, finds them by id, connects them to a loopback TCP
 * peer and closes them after each test.
 */
#include "AutomationFixture.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QTimer>

void AutomationTest::TearDown()
{
    watchOwner.reset();
    DataConnection::setPingRunner({});
    // Windows the engine opened are closed here, before the application object goes.
    app().SuppressDialogs = true;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<winTerm *>(widget)) {
            // Cleared before close, so that a value left by a test does not bear on the closing.
            window->core().settings().frame.PreventWindowClosure = false;
            window->close();
        }
    }
    TerminalFactory::flushDeletes();
}

winTerm *AutomationTest::openWindow()
{
    winTerm *window = factory.open();
    window->ConnectionTimer()->stop(); // ticks run by hand
    window->DeviceMonitor()->stop();
    return window;
}

winTerm *AutomationTest::windowOf(qint64 id)
{
    return qobject_cast<winTerm *>(app().mTerminalStore->LookupWindow(id));
}

qint64 AutomationTest::idOf(const winTerm *window)
{
    return app().mTerminalStore->LookupID(window);
}

qint64 AutomationTest::connectedTo(LoopbackServer &peer)
{
    winTerm *window = openWindow();
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    const qint64 id = idOf(window);
    // A failed EXPECT is recorded and the function goes on, so the id comes back even without a
    // connection; ASSERT would need a void function.
    EXPECT_TRUE(engine().Connect(id));
    EXPECT_TRUE(peer.waitForClient());
    return id;
}
