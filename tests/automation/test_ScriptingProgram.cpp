// The real program driven with gdbus on a private session bus.
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TempConfigHome.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One HandleEvent call through gdbus; the reply as gdbus prints it, or the error text.
QString gdbusEvent(const QString &address, const QString &code, const QString &items)
{
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--address", address, "--dest", "org.brenvale.Brenvale", "--object-path",
                 "/org/brenvale/Brenvale", "--method",
                 "org.brenvale.Brenvale.Scripting.HandleEvent", "RBMS", code, items});
    if (!gdbus.waitForStarted(5000))
        return QStringLiteral("gdbus did not start");
    // The program answers from its event loop; keep ours turning for the loopback peer.
    if (!QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 20000))
        return QStringLiteral("gdbus did not end");
    return QString::fromUtf8(gdbus.readAll()).trimmed();
}

} // namespace

TEST(ScriptingProgram, GdbusOpensAWindowWritesToAPeerAndReadsItsAnswer)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    TempConfigHome home;
    LoopbackServer peer(false);
    ProgramRun program(home.path());
    program.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(program.start({}));
    const QString address = bus.address();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gdbusEvent(address, "wcnt", "[]").startsWith("(<int64 "); }, 20000));

    const QString created = gdbusEvent(address, "neww", "[]");
    const QRegularExpressionMatch id = QRegularExpression(R"(<int64 (\d+)>)").match(created);
    ASSERT_TRUE(id.hasMatch()) << created.toStdString();
    const QString window = id.captured(1);
    const QString port = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    EXPECT_EQ(
        gdbusEvent(address, "spar", QStringLiteral("[<%1>, <'Port'>, <'%2'>]").arg(window, port)),
        "(<true>,)");
    EXPECT_EQ(gdbusEvent(address, "conn", QStringLiteral("[<%1>]").arg(window)), "(<true>,)");
    ASSERT_TRUE(peer.waitForClient());
    gdbusEvent(address, "writ", QStringLiteral("[<%1>, <'ping'>]").arg(window));
    ASSERT_TRUE(peer.waitForBytes(4));
    EXPECT_EQ(peer.received(), "ping");

    peer.sendToClient("pong");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            gdbusEvent(address, "poll", QStringLiteral("[<%1>]").arg(window));
            return gdbusEvent(address, "btav", QStringLiteral("[<%1>]").arg(window)) ==
                   "(<int64 4>,)";
        },
        20000));
    const QString read = gdbusEvent(address, "read", QStringLiteral("[<%1>, <10>]").arg(window));
    EXPECT_EQ(read, "(<[byte 0x70, 0x6f, 0x6e, 0x67]>,)");
    EXPECT_EQ(
        gdbusEvent(address, "conn", "[<200>]").contains("org.brenvale.Brenvale.Error.Unhandled"),
        true);
    EXPECT_TRUE(program.quit());
}
