/*
 * These tests work the send-string window the way a user does, with key clicks, format buttons,
 * the Send button and menu commands, and check its text, its caret and the bytes that reach the
 * peer. In hex format every edit is regrouped into upper-case pairs, and the window keeps an undo
 * history of its own; in plain format undo belongs to the text area. The terminal window behind
 * the form supplies the title, the connection state, the look and the termination settings. Title
 * and connection changes are taken up by a timer, so they need a wait, while edits are checked at
 * once.
 */
#include "TxWindowFixture.h"

#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "terminal/WinSendProgress.h"
#include "terminal/window/WindowTransmit.h"
#include "windows/transmit/winSendString.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

class SendString : public TxWindowFixture
{
protected:
    void SetUp() override
    {
        TxWindowFixture::SetUp();
        form = new winSendString(window);
        form->show();
    }
    // The form goes before the fixture's terminal window, which it refers to. If a test has
    // already closed and destroyed it, the QPointer is null and the delete does nothing.
    void TearDown() override { delete form.data(); }

    // Sends one key click per character, so the re-formatting runs after each of them as it does
    // for a typist. Characters must fit Latin-1.
    void typeKeys(const QString &keys)
    {
        for (QChar c : keys)
            QTest::keyClick(form->txtSendData(), c.toLatin1());
    }
    QString text() const { return form->txtSendData()->toPlainText(); }
    int caret() const { return form->txtSendData()->textCursor().position(); }
    // Button 1 selects hex and button 0 plain text. Checking either one converts what is already
    // in the text area.
    void toHex() { form->radioStringFormat(1)->setChecked(true); }
    void toPlain() { form->radioStringFormat(0)->setChecked(true); }

    QPointer<winSendString> form;
};

TEST_F(SendString, TitleFollowsTheTerminalAndSendFollowsTheConnection)
{
    // The trailing " *" must not appear in the form's title, which shows only "Untitled_3".
    window->setWindowTitle(QStringLiteral("Untitled_3 *"));
    window->core().link().PortOpen = false;
    // The window's 100 ms timer takes them up (later on a loaded machine).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->windowTitle() == QStringLiteral("Send String (Untitled_3)"); }, 3000));
    EXPECT_FALSE(form->cmdSend()->isEnabled());
    window->core().link().PortOpen = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->cmdSend()->isEnabled(); }, 3000));
    // The terminal keeps a list of its send-string windows. The form is in it while open and has
    // to leave it on closing, or the terminal would go on handling a closed window.
    EXPECT_TRUE(window->transmit().sendStringWindows().contains(QPointer<QWidget>(form.data())));
    form->close();
    TxTestPeer::pump(10);
    EXPECT_FALSE(window->transmit().sendStringWindows().contains(QPointer<QWidget>(form.data())));
}

TEST_F(SendString, HexTypingRegroupsIntoPairs)
{
    // Five digits group as "12 34 5", with the odd one left alone at the end. Letters turn to
    // upper case, a trailing space is removed, and characters such as "g" and the tab are dropped.
    struct Case
    {
        const char *typed;
        QString shown;
    } cases[] = {{"12345", QStringLiteral("12 34 5")},
                 {"abc", QStringLiteral("AB C")},
                 {"12 ", QStringLiteral("12")},
                 {"1g\t2", QStringLiteral("12")}};
    toHex();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        form->txtSendData()->clear();
        typeKeys(QString::fromLatin1(c.typed));
        EXPECT_EQ(text(), c.shown);
        // Regrouping inserts spaces, yet the caret must stay behind the last digit: after "12345"
        // it stands at 7, not 5.
        EXPECT_EQ(caret(), c.shown.size());
    }
    form->txtSendData()->clear();
    // The "x" and the ";" are dropped, which leaves the digits 01F2A, and these group from the
    // left as "01 F2 A".
    form->txtSendData()->insertPlainText(QStringLiteral("0x1F;2a")); // as a paste
    EXPECT_EQ(text(), QStringLiteral("01 F2 A"));
}

TEST_F(SendString, FormatSwitchConvertsBothWaysWithTheCaret)
{
    form->txtSendData()->setPlainText(QStringLiteral("Hi!"));
    QTextCursor cursor = form->txtSendData()->textCursor();
    // The caret stands after "H". Each character takes three places in hex, two digits and a
    // space, so position 1 becomes 3, just before "69", and on the way back 3 becomes 1.
    cursor.setPosition(1);
    form->txtSendData()->setTextCursor(cursor);
    toHex();
    EXPECT_EQ(text(), QStringLiteral("48 69 21"));
    EXPECT_EQ(caret(), 3);
    toPlain();
    EXPECT_EQ(text(), QStringLiteral("Hi!"));
    EXPECT_EQ(caret(), 1);
}

TEST_F(SendString, HexUndoStepsBackAndBeepsWhenEmpty)
{
    toHex();
    EXPECT_TRUE(form->_EditUndo_Action()); // nothing to undo: a beep, handled
    EXPECT_TRUE(text().isEmpty());
    typeKeys(QStringLiteral("123"));
    EXPECT_EQ(text(), QStringLiteral("12 3"));
    // One step takes back one typed digit together with the space that regrouping had put before
    // it.
    EXPECT_TRUE(form->_EditUndo_Action());
    EXPECT_EQ(text(), QStringLiteral("12"));
    toPlain();
    // False means that the window did not handle the command and leaves it to the text area.
    EXPECT_FALSE(form->_EditUndo_Action()); // the text area's own undo
}

TEST_F(SendString, SendHandsTextOrHexBytesWithTheTerminationString)
{
    // With this setting the line feed in the text leaves as a carriage return, so four characters
    // stay four bytes.
    sender().settings.enter.EnterKeyEmulation = 1; // CR
    form->txtSendData()->setPlainText(QStringLiteral("AT\nZ"));
    form->cmdSend()->click();
    EXPECT_EQ(peer.read(4, 3000), "AT\rZ");
    sender().settings.TerminateSendString = true;
    sender().settings.TerminationString = "\r\n";
    toHex();
    // The lone "0" at the end goes out as the byte 0x00. With A, B and the two termination bytes
    // that makes five.
    form->txtSendData()->setPlainText(QStringLiteral("41 42 0"));
    form->cmdSend()->click();
    // The length is given because a QByteArray made from the literal alone would stop at the zero
    // byte.
    EXPECT_EQ(peer.read(5, 3000), QByteArray("AB\x00\r\n", 5));
    EXPECT_EQ(text(), QStringLiteral("41 42 0")); // the window keeps its text
}

// The send-string and progress windows open above terminals only while one of them is kept on top.
TEST_F(SendString, OpensFloatingOnlyWhileATerminalIsKeptOnTop)
{
    for (bool onTop : {true, false}) {
        window->core().settings().frame.KeepOnTop = onTop;
        // Both windows are built anew in each pass, after the setting has changed, because their
        // flags are read straight after construction.
        winSendString sendString(window);
        EXPECT_EQ(sendString.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop) << onTop;
        WinSendProgress progress(window, QStringLiteral("T"), {});
        EXPECT_EQ(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop) << onTop;
    }
}

// Preferences taken over reach every send-string window of the terminal.
TEST_F(SendString, ApplyPreferencesGivesEverySendStringWindowTheTerminalsLook)
{
    winSendString second(window);
    second.show();
    window->core().settings().view.TextFont = QStringLiteral("DejaVu Sans Mono");
    window->core().settings().view.InputFontSize = 17;
    window->core().settings().view.TextFontColor = QColor(1, 2, 3);
    window->core().settings().view.TextBackgroundColor = QColor(200, 201, 202);
    // Both windows existed before the settings changed, so they cannot have got the new look when
    // they were built.
    window->ApplyPreferences();
    for (winSendString *sendString : {form.data(), &second}) {
        const QTextEdit *area = sendString->txtSendData();
        EXPECT_EQ(area->font().family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(area->font().pointSize(), 17);
        EXPECT_EQ(area->palette().color(QPalette::Text), QColor(1, 2, 3));
        EXPECT_EQ(area->palette().color(QPalette::Base), QColor(200, 201, 202));
    }
}

// The window answers the menu bar's Undo and Close Window; in hex format Undo (from the menu or
// the text area's own key) steps back through the window's history, which the re-formatting of
// every change leaves intact.
TEST_F(SendString, MenuUndoAndCloseWindowReachTheWindow)
{
    // No user activates the form here, so the test makes it the active window and gives the text
    // area focus before using keys and menu commands.
    QApplication::setActiveWindow(form);
    form->txtSendData()->setFocus();
    toHex();
    typeKeys(QStringLiteral("123"));
    ASSERT_EQ(text(), QStringLiteral("12 3"));
    QTest::keyClick(form->txtSendData(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("12"));
    // Typing after an undo carries on from the restored "12". The next undo removes only the "B",
    // so each digit is a step of its own.
    typeKeys(QStringLiteral("AB"));
    ASSERT_EQ(text(), QStringLiteral("12 AB"));
    EXPECT_TRUE(Menu::instance()->dispatch(QStringLiteral("EditUndo")));
    EXPECT_EQ(text(), QStringLiteral("12 A"));

    toPlain();
    typeKeys(QStringLiteral("xy"));
    const QString typed = text();
    Menu::instance()->dispatch(QStringLiteral("EditUndo")); // the text area's own undo
    // Only a change is required, since the text area may undo several keystrokes in one step.
    EXPECT_NE(text(), typed);

    Menu::instance()->updateItems();
    EXPECT_TRUE(Menu::instance()->item(QStringLiteral("FileCloseWindow"))->isEnabled());
    EXPECT_TRUE(Menu::instance()->dispatch(QStringLiteral("FileCloseWindow")));
    TxTestPeer::pump(10);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_FALSE(window->transmit().sendStringWindows().contains(QPointer<QWidget>(form.data())));
}
