#pragma once

#include "LoopbackServer.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "connection/DataConnection.h"
#include "receive/CircularStringBuffer.h"
#include "stores/TerminalStore.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class winTerm;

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
    void TearDown() override;

    ScriptEngine &engine() { return *factory.app().mScriptEngine; }
    App &app() { return factory.app(); }

    winTerm *openWindow();
    qint64 idOf(const winTerm *window);
    // The window registered under the identifier, or nothing.
    winTerm *windowOf(qint64 id);

    // A window connected to the peer through the engine.
    qint64 connectedTo(LoopbackServer &peer);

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
