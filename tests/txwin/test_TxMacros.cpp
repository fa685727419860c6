/*
 * Runs macros on a window connected to a pty and checks the bytes, their timing, the modem line
 * calls and the macro menus. DoTxMacro starts a macro text, whose escapes become bytes and whose
 * tags delay, repeat or switch lines, on the window's macro thread; macroIdle tells when that
 * thread has ended. Data passed to Send while automatic macros are set is wrapped in them and
 * queued behind a running wrap, whereas a second DoTxMacro is dropped while the first macro waits
 * for a connection.
 */
#include "FakeSerialLines.h"
#include "TxWindowFixture.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransmit.h"

#include <QElapsedTimer>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

// Macros on a window whose pty connection has its modem lines and break played by a fake driver.
class TxMacros : public TxWindowFixture
{
protected:
    // Takes the place of the base SetUp, which leaves no room to set the line driver between
    // opening the window and connecting. The test shares the fake with the port so that it can
    // look at the recorded calls.
    void SetUp() override
    {
        lines = std::make_shared<FakeSerialLines>();
        ASSERT_TRUE(pty.isValid());
        window = factory.open();
        window->SetParameter(QStringLiteral("BaudRate"), QStringLiteral("4000000"));
        DataConnection *port = window->tPort();
        port->setLineDriver(lines);
        port->setConnectionType(DataConnection::Serial);
        port->setDevice(pty.slavePath());
        port->setBaud(4000000);
        ASSERT_TRUE(port->Connect());
        window->core().link().PortOpen = true;
    }

    TxMacroSession &macros() { return *window->macros().txMacros(); }
    bool macroIdle() { return !window->txMacroThread()->isRunning(); }

    std::shared_ptr<FakeSerialLines> lines;
};

TEST_F(TxMacros, DelayTagWaitsBetweenPieces)
{
    window->macros().DoTxMacro(QStringLiteral("AT\\r<delay 0.3>ATZ\\r"), QStringLiteral("m"));
    const QList<TimedRead> reads = peer.readTimed(7, 5000);
    ASSERT_EQ(TxTestPeer::joined(reads), QByteArray("AT\rATZ\r"));
    qint64 before = 0, after = 0;
    qsizetype seen = 0;
    for (const TimedRead &r : reads) {
        // seen counts the bytes before this read. Reads that start within the first three bytes,
        // AT and its CR, set before; the first one past them sets after, so the difference is the
        // delay between the pieces.
        if (seen < 3)
            before = r.atMs;
        else if (after == 0)
            after = r.atMs;
        seen += r.bytes.size();
    }
    // Less than the nominal 300 ms, because a late first read shortens the gap that is seen.
    EXPECT_GE(after - before, 250);
    EXPECT_TRUE(waitUntil([&] { return macroIdle(); }, 2000));
}

TEST_F(TxMacros, RepeatAndEscapedBracketsAndUnknownTags)
{
    struct Case
    {
        // A bracket that opens no known tag is sent as text. So is a second repeat tag: the fourth
        // row runs two rounds, each sending x and that tag literally.
        const char *macro;
        QByteArray wire;
    } cases[] = {
        {"<repeat 3>PING\\r", "PING\rPING\rPING\r"},
        {"a \\<b\\> c", "a <b> c"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<repeat 2>x<repeat 5>", "x<repeat 5>x<repeat 5>"},
        {"\\x41\\x42", "AB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.macro);
        window->macros().DoTxMacro(QString::fromLatin1(c.macro), QStringLiteral("t"));
        EXPECT_EQ(peer.read(c.wire.size(), 5000), c.wire);
        ASSERT_TRUE(waitUntil([&] { return macroIdle(); }, 3000));
        // Catches surplus bytes, such as one round too many.
        EXPECT_TRUE(peer.read(1, 30).isEmpty());
    }
}

TEST_F(TxMacros, LineAndBreakTagsReachTheDriver)
{
    window->macros().DoTxMacro(QStringLiteral("<rts off><dtr off><break 0.05><rts on>"),
                               QStringLiteral("lines"));
    ASSERT_TRUE(waitUntil([&] { return macroIdle(); }, 3000));
    const QString all = lines->calls.join(QLatin1Char('\n'));
    // contains() ignores the order of the calls; breakOn below shows that the break did end.
    EXPECT_TRUE(lines->calls.contains(QStringLiteral("setBreak on"))) << all.toStdString();
    EXPECT_TRUE(lines->calls.contains(QStringLiteral("setBreak off"))) << all.toStdString();
    EXPECT_FALSE(lines->breakOn);
    EXPECT_FALSE(window->core().flow().BreakIsSet);
    EXPECT_TRUE(lines->outputs & Platform::LineRTS);
    EXPECT_FALSE(lines->outputs & Platform::LineDTR);
}

TEST_F(TxMacros, AbortEndsADelayAtOnce)
{
    window->macros().DoTxMacro(QStringLiteral("a<delay 60>b"), QStringLiteral("long"));
    // Waiting for the first byte makes sure the macro is under way before it is aborted; the b
    // after the delay must not follow.
    EXPECT_EQ(peer.read(1, 3000), "a");
    QElapsedTimer clock;
    clock.start();
    window->macros().AbortMacro();
    ASSERT_TRUE(waitUntil([&] { return macroIdle(); }, 2000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(peer.read(1, 100).isEmpty());
}

// The window's close stops its macro: it neither waits for a connection that will not come back
// nor sends anything more.
TEST_F(TxMacros, ClosingTheWindowStopsItsMacro)
{
    window->macros().DoTxMacro(QStringLiteral("a<delay 60>b"), QStringLiteral("long"));
    EXPECT_EQ(peer.read(1, 3000), "a");
    factory.app().SuppressDialogs = true; // no question about the open connection
    ASSERT_TRUE(window->Close());
    // No events are processed after Close(), so the macro has to have ended within that call.
    EXPECT_FALSE(window->txMacroThread()->isRunning());
    EXPECT_TRUE(peer.read(1, 200).isEmpty());
}

TEST_F(TxMacros, AMacroStartedWhileClosedWaitsForTheConnection)
{
    // Just the flag is cleared and the pty stays connected, so anything sent too early would show
    // at the peer.
    window->core().link().PortOpen = false;
    window->macros().DoTxMacro(QStringLiteral("hi"), QStringLiteral("w"));
    EXPECT_EQ(window->txMacroThread()->state(),
              Platform::CooperativeThread::ThreadState::Suspended);
    EXPECT_TRUE(peer.read(1, 100).isEmpty());
    // A second macro is dropped while the first waits.
    window->macros().DoTxMacro(QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_EQ(window->txMacroThread()->Label, QStringLiteral("w"));
    window->core().link().PortOpen = true;
    // Called by hand, since setting the flag makes no new connection that could wake the suspended
    // macro.
    macros().connected();
    EXPECT_EQ(peer.read(2, 3000), "hi");
    ASSERT_TRUE(waitUntil([&] { return macroIdle(); }, 2000));

    window->core().link().PortOpen = false;
    window->macros().DoTxMacro(QStringLiteral("never"), QStringLiteral("n"));
    window->macros().AbortMacro(); // a waiting macro ends at once
    EXPECT_TRUE(macroIdle());
}

TEST_F(TxMacros, AutomaticMacrosWrapDataAndQueueWhileAMacroRuns)
{
    // An entry is the macro's text, a tab and its name; the prefix and postfix settings refer to
    // the name.
    window->core().settings().macros.TxMacros = {QStringLiteral("[<delay 0.01>\tPre"),
                                                 QStringLiteral("]\tPost")};
    window->core().settings().macros.AutoPrefixMacro = QStringLiteral("Pre");
    window->core().settings().macros.AutoPostfixMacro = QStringLiteral("Post");
    // The data looks like a delay tag but has to arrive unchanged: tags work in the macros, not in
    // the data they wrap.
    window->transmit().Send("<delay 5>one");
    window->transmit().Send("two"); // arrives while the first wrap runs: waits its turn
    EXPECT_EQ(window->txMacroThread()->Label, QStringLiteral("Pre|<TXData>|Post"));
    // 14 bytes of the first wrap, then 5 of the second. If "two" had not waited, it would land
    // inside the first pair of brackets.
    EXPECT_EQ(peer.read(19, 5000), "[<delay 5>one][two]");
    // The thread may be idle between two requests, so the queue has to be empty as well.
    EXPECT_TRUE(waitUntil([&] { return macroIdle() && macros().pendingRequests() == 0; }, 3000));
}

TEST_F(TxMacros, MenuListsMacrosWithShortcutsOrTheAbortItem)
{
    window->core().settings().macros.TxMacros = {QStringLiteral("a<delay 60>\tFirst"),
                                                 QStringLiteral("b\tSecond")};
    QMenu menu;
    macros().fillMacrosMenu(&menu, true, true, false);
    QStringList captions;
    for (QAction *action : menu.actions())
        captions << action->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_FALSE(menu.actions().value(0)->shortcut().isEmpty());

    menu.actions().value(0)->trigger();
    EXPECT_EQ(peer.read(1, 3000), "a");
    // Filled while First sits in its 60 s delay, this menu must offer an enabled item that aborts
    // it.
    QMenu running;
    macros().fillMacrosMenu(&running, true, true, false);
    ASSERT_FALSE(running.actions().isEmpty());
    bool hasAbort = false;
    for (QAction *action : running.actions()) {
        if (action->isEnabled() &&
            action->text().contains(QStringLiteral("Abort"), Qt::CaseInsensitive)) {
            hasAbort = true;
            action->trigger();
        }
    }
    EXPECT_TRUE(hasAbort);
    EXPECT_TRUE(waitUntil([&] { return macroIdle(); }, 2000));
}

// A long list goes into submenus of a fixed size, filled only when one opens: a settings file
// with hundreds of thousands of macros builds its menu in linear time.
TEST_F(TxMacros, LongMacroListsGoIntoSubmenusFilledWhenOpened)
{
    QStringList list;
    for (int i = 0; i < 2500; ++i)
        list << QStringLiteral("m%1\tM%1").arg(i);
    window->core().settings().macros.TxMacros = list;
    QMenu menu;
    macros().fillMacrosMenu(&menu, true, true, false);
    const QList<QAction *> items = menu.actions();
    // The first 1000 macros stand in the menu itself and each further 1000, or part of it, becomes
    // one submenu: 2500 macros give 1000 + 2 entries.
    ASSERT_EQ(items.size(), 1002);
    EXPECT_EQ(items.at(999)->text(), QStringLiteral("M999"));
    // Titles count from 1 but the names here from 0, so the part titled 2001-2500 starts with
    // M2000.
    EXPECT_EQ(items.at(1000)->text(), QStringLiteral("Macros 1001-2000"));
    EXPECT_EQ(items.at(1001)->text(), QStringLiteral("Macros 2001-2500"));
    QMenu *part = items.at(1001)->menu();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isEmpty());
    emit part->aboutToShow();
    emit part->aboutToShow(); // a second opening adds nothing
    ASSERT_EQ(part->actions().size(), 500);
    EXPECT_EQ(part->actions().at(0)->text(), QStringLiteral("M2000"));
    EXPECT_TRUE(part->actions().at(0)->shortcut().isEmpty());
    // Item 7 of a part that starts at 2000 must run macro 2007, not macro 7 of the whole list.
    part->actions().at(7)->trigger();
    EXPECT_EQ(peer.read(5, 3000), "m2007");
    EXPECT_TRUE(waitUntil([&] { return macroIdle(); }, 2000));
}

TEST_F(TxMacros, SettingsWithManyMacrosBuildTheMenuWithoutHanging)
{
    QString text;
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("TxMacro = x%1\n").arg(i);
    QElapsedTimer clock;
    clock.start();
    window->ApplySettings(text);
    ASSERT_EQ(window->TxMacros().size(), 300000);
    QMenu menu;
    menu.addAction(QStringLiteral("Manage Macros..."));
    menu.addSeparator();
    window->macros().BuildMacrosMenu(&menu, true);
    window->macros().BuildMacrosMenu(&menu, true); // rebuilt as the menus are enabled again
    // The two items added by hand stay, 1000 macros follow, and the other 299000 fill 299
    // submenus. The second build must replace the entries of the first, or the count would be
    // higher.
    EXPECT_EQ(menu.actions().size(), 2 + 1000 + 299);
    EXPECT_LT(clock.elapsed(), 60000); // generous: only a hang fails it
}
