#pragma once

#include "LoopbackServer.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "connection/DataConnection.h"
#include "stores/TerminalStore.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Headless windows driven through the application's automation engine; a window can be
// connected to a TCP peer on 127.0.0.1 (pings answer at once).
class AutomationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory.app().mScriptEngine = std::make_unique<ScriptEngine>();
        DataConnection::setPingRunner([](const QStringList &, int) {
            return QStringLiteral("1 packets transmitted, 1 received, 0% packet loss\n");
        });
    }
    void TearDown() override
    {
        watchOwner.reset();
        DataConnection::setPingRunner({});
        // Windows the engine opened are closed here, before the application object goes.
        app().SuppressDialogs = true;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<winTerm *>(widget)) {
                window->PreventWindowClosure = false;
                window->close();
            }
        }
        TerminalFactory::flushDeletes();
    }

    ScriptEngine &engine() { return *factory.app().mScriptEngine; }
    App &app() { return factory.app(); }

    winTerm *openWindow()
    {
        winTerm *window = factory.open();
        window->ConnectionTimer()->stop(); // ticks run by hand
        window->DeviceMonitor()->stop();
        return window;
    }
    qint64 idOf(const winTerm *window) { return app().mTerminalStore->LookupID(window); }

    // A window connected to the peer through the engine.
    qint64 connectedTo(LoopbackServer &peer)
    {
        winTerm *window = openWindow();
        window->PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
        const qint64 id = idOf(window);
        EXPECT_TRUE(engine().Connect(id));
        EXPECT_TRUE(peer.waitForClient());
        return id;
    }

    // Polls the window until its buffer holds count bytes.
    bool pollUntil(qint64 id, qint64 count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                engine().Poll(id);
                return engine().BytesAvailable(id) >= count;
            },
            timeoutMs);
    }

    TerminalFactory factory;
    // The context of a test's connections: they end with the test, before the windows close.
    std::unique_ptr<QObject> watchOwner = std::make_unique<QObject>();
    QObject &watch = *watchOwner;
};
