/*
 * Feeds keys to a window and checks the bytes that arrive at the far end of its pty. In raw mode,
 * KeyPressed or a key event on the data view sends the key at once. In line mode, TerminalMode 1,
 * txtLine_KeyDown sends the edit field's text with its line end on Return and records it in
 * TXHistory. Where nothing may be sent, a short read has to come back empty.
 */
#include "TxWindowFixture.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransmit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using TxKeys = TxWindowFixture;

namespace {

// Key codes as the handlers take them. The keypad's Enter shares code 3 with Ctrl+C.
const QString returnKey(QChar(13));
const QString keypadEnter(QChar(3));

} // namespace

TEST_F(TxKeys, RawKeysReachTheWireAsTheirBytes)
{
    struct Case
    {
        const char *name;
        QString key;
        // Return follows enterMode and the keypad's Enter follows numPadMode; the keypad rows give
        // the two different values to show that neither affects the other. Mode 0 sends CR LF, 1
        // CR, 2 LF.
        int enterMode;
        int numPadMode;
        // When off, a cursor key's code goes out as it is, 30 as 0x1e; when on, it becomes an
        // escape sequence.
        bool specialKeys;
        bool replaceTab;
        QByteArray wire;
    } cases[] = {
        {"letter", QStringLiteral("a"), 0, 0, false, false, "a"},
        {"escape", QString(QChar(27)), 0, 0, false, false, "\x1b"},
        {"return crlf", returnKey, 0, 0, false, false, "\r\n"},
        {"return cr", returnKey, 1, 0, false, false, "\r"},
        {"return lf", returnKey, 2, 0, false, false, "\n"},
        {"return custom", returnKey, 3, 0, false, false, "<eol>"},
        {"return none", returnKey, 4, 0, false, false, ""},
        {"keypad crlf", keypadEnter, 1, 0, false, false, "\r\n"},
        {"keypad lf", keypadEnter, 0, 2, false, false, "\n"},
        {"tab", QString(QChar(9)), 0, 0, false, false, "\t"},
        {"tab replaced", QString(QChar(9)), 0, 0, false, true, "    "},
        {"up plain", QString(QChar(30)), 0, 0, false, false, "\x1e"},
        {"up emulated", QString(QChar(30)), 0, 0, true, false, "\x1b[A"},
        {"left emulated", QString(QChar(28)), 0, 0, true, false, "\x1b[D"},
        {"home emulated", QString(QChar(1)), 0, 0, true, false, "\x1b[H"},
        {"utf-8", QStringLiteral("\u00e9"), 0, 0, false, false, "\xc3\xa9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all rows, so every setting is written anew in each round.
        TxSendSettings &settings = sender().settings;
        settings.enter.EnterKeyEmulation = c.enterMode;
        settings.enter.EnterKeyEmulationCustomSequence = "<eol>";
        settings.enter.NumPadEnterKeyEmulation = c.numPadMode;
        settings.EmulateSpecialKeys = c.specialKeys;
        settings.ReplaceTab = c.replaceTab;
        EXPECT_TRUE(window->transmit().KeyPressed(c.key));
        // Reading zero bytes would return at once and prove nothing, so an empty result is checked
        // as 50 ms of silence.
        if (c.wire.isEmpty())
            EXPECT_TRUE(peer.read(1, 50).isEmpty());
        else
            EXPECT_EQ(peer.read(c.wire.size(), 3000), c.wire);
    }
}

TEST_F(TxKeys, ControlLetterTypedIntoTheDataViewIsItsControlCode)
{
    // As the desktop delivers it: the event's text is already the control code.
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    QApplication::sendEvent(window->txtDataWrap(), &ctrlC);
    QTest::keyClick(window->txtDataWrap(), Qt::Key_X);
    // Code 3 typed with Ctrl+C must stay 0x03 and not turn into a line end, as the same code does
    // when KeyPressed gets it for the keypad's Enter.
    EXPECT_EQ(peer.read(2, 3000), "\x03x");
    EXPECT_TRUE(window->txtDataWrap()->toPlainText().isEmpty()); // the view is not edited
}

TEST_F(TxKeys, TheKeysOfAGreyedMenuItemSendNothing)
{
    // Copy with nothing selected and Cut in a view that cannot be edited are greyed: their keys
    // must not reach the device as Ctrl+C and Ctrl+X. Ctrl alone still sends the control code.
    ASSERT_NE(Menu::instance(), nullptr); // the menus every window shows
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_X}) {
        // Qt numbers the letter keys in sequence, so C gives 3 and X gives 24.
        const QString code(QChar(key - Qt::Key_A + 1));
        QKeyEvent held(QEvent::KeyPress, key, Qt::ControlModifier | Qt::ShiftModifier, code);
        QApplication::sendEvent(window->txtDataWrap(), &held);
        QKeyEvent plain(QEvent::KeyPress, key, Qt::ControlModifier, code);
        QApplication::sendEvent(window->txtDataWrap(), &plain);
        // Two bytes are asked for though one is expected: a byte sent by the Ctrl+Shift event
        // would be read as well and fail the comparison.
        EXPECT_EQ(peer.read(2, 300), code.toLatin1()) << key;
    }
    // The keys are let go: the application's modifier state follows the events sent.
    QTest::keyRelease(window->txtDataWrap(), Qt::Key_Control);
}

TEST_F(TxKeys, RefusedKeysSendNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(winTerm &)> arrange;
    } cases[] = {
        {"port closed", [](winTerm &w) { w.core().link().PortOpen = false; }},
        {"flow halted", [](winTerm &w) { w.core().flow().TxFlowHaltedXOFF = true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*window);
        EXPECT_TRUE(window->transmit().KeyPressed(QStringLiteral("q"))); // consumed with a beep
        EXPECT_TRUE(peer.read(1, 50).isEmpty());
        // Both flags are put back whichever one the row changed, so the next row tests its own
        // reason alone.
        window->core().link().PortOpen = true;
        window->core().flow().TxFlowHaltedXOFF = false;
    }
    // A macro sitting in its 60 s delay refuses keys too. It is aborted at the end so that it does
    // not outlast the test.
    window->macros().DoTxMacro(QStringLiteral("<delay 60>"), QStringLiteral("busy"));
    EXPECT_TRUE(window->transmit().KeyPressed(QStringLiteral("q")));
    EXPECT_TRUE(peer.read(1, 50).isEmpty());
    window->macros().AbortMacro();
}

TEST_F(TxKeys, LineModeSendsTheLineWithItsEndAndKeepsHistory)
{
    window->core().settings().view.TerminalMode = 1;
    QLineEdit *line = window->txtLine();
    line->setText(QStringLiteral("abc"));
    EXPECT_TRUE(window->transmit().txtLine_KeyDown(line, returnKey));
    EXPECT_EQ(peer.read(5, 3000), "abc\r\n");
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(window->core().settings().transmit.TXHistory, QStringList{QStringLiteral("abc")});

    sender().settings.enter.EnterKeyEmulation = 1;
    // ABC goes out as typed, while the history keeps the earlier spelling abc. The newest line
    // comes first, so "three" ends up in front.
    for (const char *text : {"ABC", "two", "three"}) {
        line->setText(QString::fromLatin1(text));
        window->transmit().txtLine_KeyDown(line, returnKey);
    }
    EXPECT_EQ(peer.read(13, 3000), "ABC\rtwo\rthree\r");
    // The same line in another case is recorded once.
    EXPECT_EQ(window->core().settings().transmit.TXHistory,
              QStringList({QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("abc")}));

    // Unfinished text must survive the walk: up shows three, two, abc and stays there, then down
    // shows two, three and finally "typing" again.
    line->setText(QStringLiteral("typing"));
    const QString up(QChar(30)), down(QChar(31));
    window->transmit().txtLine_KeyDown(line, up);
    EXPECT_EQ(line->text(), QStringLiteral("three"));
    window->transmit().txtLine_KeyDown(line, up);
    window->transmit().txtLine_KeyDown(line, up);
    window->transmit().txtLine_KeyDown(line, up); // stops at the oldest
    EXPECT_EQ(line->text(), QStringLiteral("abc"));
    window->transmit().txtLine_KeyDown(line, down);
    window->transmit().txtLine_KeyDown(line, down);
    window->transmit().txtLine_KeyDown(line, down);
    EXPECT_EQ(line->text(), QStringLiteral("typing"));
    EXPECT_TRUE(peer.read(1, 50).isEmpty()); // walking sends nothing
}

TEST_F(TxKeys, HistoryHoldsTheNewestThirtyTwoLines)
{
    window->core().settings().view.TerminalMode = 1;
    QLineEdit *line = window->txtLine();
    for (int i = 0; i < 40; ++i) {
        line->setText(QStringLiteral("line %1").arg(i));
        window->transmit().txtLine_KeyDown(line, returnKey);
    }
    ASSERT_EQ(window->core().settings().transmit.TXHistory.size(), 32);
    EXPECT_EQ(window->core().settings().transmit.TXHistory.first(), QStringLiteral("line 39"));
    EXPECT_EQ(window->core().settings().transmit.TXHistory.last(), QStringLiteral("line 8"));
}

TEST_F(TxKeys, LineModeSendsEscapeAndControlKeysAtOnceAndBeepsWhenClosed)
{
    window->core().settings().view.TerminalMode = 1;
    QLineEdit *line = window->txtLine();
    line->setText(QStringLiteral("keep"));
    // Escape goes out by itself: the text waiting in the field is neither sent nor cleared.
    EXPECT_TRUE(window->transmit().txtLine_KeyDown(line, QString(QChar(27))));
    EXPECT_EQ(peer.read(1, 3000), "\x1b");
    EXPECT_FALSE(window->transmit().txtLine_KeyDown(line, QStringLiteral("k"))); // the field edits
    EXPECT_EQ(line->text(), QStringLiteral("keep"));
    window->core().link().PortOpen = false;
    // With the port closed even a plain letter is consumed, where the open port returned false. A
    // refused line must not enter the history either.
    EXPECT_TRUE(window->transmit().txtLine_KeyDown(line, QStringLiteral("k")));
    EXPECT_TRUE(window->transmit().txtLine_KeyDown(line, returnKey));
    EXPECT_TRUE(peer.read(1, 50).isEmpty());
    EXPECT_TRUE(window->core().settings().transmit.TXHistory.isEmpty());
}
