// The real program driven with gdbus on a private session bus.
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TempConfigHome.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// The program and its peer are both real, so the steps run in order: the bus first, then the
// program with that bus address, a window, its port, the connection, then bytes in each direction.
TEST(ScriptingProgram, GdbusOpensAWindowWritesToAPeerAndReadsItsAnswer)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    TempConfigHome home;
    LoopbackServer peer(false);
    ProgramRun program(home.path());
    program.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(program.start({}));
    // The program needs time to appear on the bus. A reply that is not yet a printed int64 counts
    // as "not ready" and is asked for again, for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.scriptingEvent("wcnt", "[]").startsWith("(<int64 "); }, 20000));

    const QString created = bus.scriptingEvent("neww", "[]");
    // gdbus prints the reply as text, so a printed (<int64 3>,) gives the id "3", which goes
    // unchanged into the later calls.
    const QRegularExpressionMatch id = QRegularExpression(R"(<int64 (\d+)>)").match(created);
    ASSERT_TRUE(id.hasMatch()) << created.toStdString();
    const QString window = id.captured(1);
    const QString port = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    EXPECT_EQ(
        bus.scriptingEvent("spar", QStringLiteral("[<%1>, <'Port'>, <'%2'>]").arg(window, port)),
        "(<true>,)");
    EXPECT_EQ(bus.scriptingEvent("conn", QStringLiteral("[<%1>]").arg(window)), "(<true>,)");
    ASSERT_TRUE(peer.waitForClient());
    bus.scriptingEvent("writ", QStringLiteral("[<%1>, <'ping'>]").arg(window));
    ASSERT_TRUE(peer.waitForBytes(4));
    EXPECT_EQ(peer.received(), "ping");

    peer.sendToClient("pong");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bus.scriptingEvent("poll", QStringLiteral("[<%1>]").arg(window));
            return bus.scriptingEvent("btav", QStringLiteral("[<%1>]").arg(window)) ==
                   "(<int64 4>,)";
        },
        20000));
    // Ten bytes are asked for while four wait, and the four come back: 0x70 0x6f 0x6e 0x67 is
    // "pong" in ASCII.
    const QString read = bus.scriptingEvent("read", QStringLiteral("[<%1>, <10>]").arg(window));
    EXPECT_EQ(read, "(<[byte 0x70, 0x6f, 0x6e, 0x67]>,)");
    EXPECT_EQ(
        bus.scriptingEvent("conn", "[<200>]").contains("org.brenvale.Brenvale.Error.Unhandled"),
        true);
    EXPECT_TRUE(program.quit());
}
