/*
 * Checks how data received by one window is passed on to others. Each test opens titled windows
 * from one factory, adds forwarding entries to the sender's settings, calls Receive() on it
 * directly, and then reads the receive buffers of the destinations. Destinations are named by
 * window title, so the titles given at opening decide where data goes. The cases cover entries
 * that must be skipped, shared titles, cycles, closed ports and time stamps.
 */
#include "TerminalFactory.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

winTerm *openTitled(TerminalFactory &factory, const QString &title)
{
    winTerm *w = factory.open();
    w->setWindowTitle(title);
    w->core().link().PortOpen = true; // no device: the window reads nothing of its own
    return w;
}

// The three lists are parallel: the values at one index form one entry. They are appended together
// here, because a missing append would pair later titles with the wrong letters.
void forwardTo(winTerm *from, const QString &to, const QString &sources = "R",
               const QString &destinations = "R")
{
    from->core().settings().forwarding.ForwardTerminals.append(to);
    from->core().settings().forwarding.ForwardSources.append(sources);
    from->core().settings().forwarding.ForwardDestinations.append(destinations);
}

TEST(Forwarding, ReceivedDataShowsInTheDestination)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    winTerm *b = openTitled(factory, "B");
    forwardTo(a, "B");
    a->receive().Receive("hello");
    EXPECT_EQ(b->core().RXBuffer()->Data(), QByteArray("hello"));
    EXPECT_EQ(b->core().counters().ByteCountRX, 5u);
}

TEST(Forwarding, EntriesThatDoNotApplyAreSkipped)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    winTerm *b = openTitled(factory, "B");
    winTerm *closed = openTitled(factory, "C");
    closed->core().link().PortOpen = false;
    forwardTo(a, "B", "T", "R"); // sent data only
    forwardTo(a, "B", "R", "");  // no way to take it
    forwardTo(a, "Nobody", "R", "R");
    forwardTo(a, "C", "r", "r"); // letters in any case, but the port is closed
    a->receive().Receive("x");
    // One check covers both entries for B: the one whose source is T and the one with an empty
    // destination.
    EXPECT_EQ(b->core().RXBuffer()->DataLength(), 0);
    EXPECT_EQ(closed->core().RXBuffer()->DataLength(), 0);
}

TEST(Forwarding, TwoWindowsWithOneTitleBothGetTheData)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    winTerm *b1 = openTitled(factory, "B");
    winTerm *b2 = openTitled(factory, "B");
    forwardTo(a, "B");
    a->receive().Receive("d");
    // The title is no unique key: one entry reaches both windows, not just the first match.
    EXPECT_EQ(b1->core().RXBuffer()->Data(), QByteArray("d"));
    EXPECT_EQ(b2->core().RXBuffer()->Data(), QByteArray("d"));
}

// Cycles of windows end: every window gets the data once and the call returns.
TEST(Forwarding, CyclesTerminate)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    winTerm *b = openTitled(factory, "B");
    winTerm *c = openTitled(factory, "C");
    forwardTo(a, "B");
    forwardTo(b, "C");
    forwardTo(c, "A");
    forwardTo(a, "A"); // itself, too
    // The data goes from A to B to C, whose entry leads back to A; A's entry for itself is a
    // second way back.
    a->receive().Receive("z");
    // An exact comparison also catches a repeat, which would leave "zz" in a buffer.
    for (winTerm *w : {a, b, c})
        EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray("z")) << w->WindowTitle().toStdString();

    winTerm *x = openTitled(factory, "X");
    winTerm *y = openTitled(factory, "Y");
    forwardTo(x, "Y");
    forwardTo(y, "X");
    // The shortest cycle, entered at Y: X gets the data from Y and must not hand it back.
    y->receive().Receive("q");
    EXPECT_EQ(x->core().RXBuffer()->Data(), QByteArray("q"));
    EXPECT_EQ(y->core().RXBuffer()->Data(), QByteArray("q"));
}

// With OpenForwardPorts a closed destination is connected quietly and then gets the data; the
// destinations are visited front-most first.
TEST(Forwarding, OpenForwardPortsConnectsClosedDestinationsFrontToBack)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    QStringList connected;
    // Declared after the list it guards, it is destroyed first, which drops the connections before
    // the list they write to is gone.
    QObject listening; // ends the recording with the test
    QList<winTerm *> destinations;
    for (const char *name : {"back", "front"}) {
        winTerm *b = openTitled(factory, "B");
        b->core().link().PortOpen = false;
        b->core().settings().connection.PortName = QStringLiteral("NULL");
        // The name is captured by value because the loop variable changes with the next window,
        // while the list is shared by reference to record the order across both.
        QObject::connect(b, &winTerm::handlerCalled, &listening,
                         [&connected, name](const QString &call) {
                             if (call == QLatin1String("Connected"))
                                 connected << QLatin1String(name);
                         });
        // Activating each window in turn leaves the one opened last in front, so the expected
        // order is the reverse of the opening order.
        QApplication::setActiveWindow(b);
        b->dataViews().txtData()->setFocus();
        destinations << b;
    }
    forwardTo(a, "B");
    a->receive().Receive("one"); // OpenForwardPorts off: closed windows get nothing
    for (winTerm *b : destinations) {
        EXPECT_FALSE(b->core().link().PortOpen);
        EXPECT_EQ(b->core().RXBuffer()->DataLength(), 0);
    }
    a->core().settings().forwarding.OpenForwardPorts = true;
    a->receive().Receive("two");
    EXPECT_EQ(connected, QStringList({"front", "back"}));
    for (winTerm *b : destinations) {
        EXPECT_TRUE(b->core().link().PortOpen);
        // Only "two" is there: the earlier "one" was dropped for the closed windows, not kept
        // until they opened.
        EXPECT_EQ(b->core().RXBuffer()->Data(), QByteArray("two"));
        EXPECT_FALSE(b->core().flags().ScriptIsRunning);
    }
    // Connecting quietly means that no dialog was recorded for any of the windows.
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST(Forwarding, StampedOrUnstampedByTheSetting)
{
    TerminalFactory factory;
    winTerm *a = openTitled(factory, "A");
    winTerm *b = openTitled(factory, "B");
    forwardTo(a, "B");
    a->core().settings().stamps.RXDataTimeStamp = true;
    a->core().settings().stamps.RXDataTimeStampSeparator = "|";
    a->receive().Receive("line\n");
    // The stamp goes into the sender's own buffer only; the destination gets the bare line while
    // ForwardTimestamps is off.
    EXPECT_EQ(b->core().RXBuffer()->Data(), QByteArray("line\n"));
    EXPECT_NE(a->core().RXBuffer()->Data(), QByteArray("line\n"));
    b->core().RXBuffer()->Initialize();
    a->core().settings().forwarding.ForwardTimestamps = true;
    a->receive().Receive("next\n");
    // The time before the separator differs from run to run, so only the end of the data is
    // compared.
    EXPECT_TRUE(b->core().RXBuffer()->Data().endsWith("|next\n"))
        << b->core().RXBuffer()->Data().toStdString();
}

} // namespace
