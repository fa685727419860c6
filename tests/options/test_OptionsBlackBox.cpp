/*
 * Drives the options dialog with key presses and clicks, then checks the far ends: text arriving
 * from a pseudo terminal, and a settings file read by a second window. Both tests take the same
 * steps: write a settings file, load it, activate the window, open the dialog, change controls and
 * click OK. The waits between the steps matter, because activation, exposure and serial data come
 * through the event loop.
 */
#include "OptionsFixture.h"
#include "PtyPair.h"

#include "app/App.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "platform/Folders.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Runs the event loop until done() holds or the time is up. A condition that is already true
// returns without handling events, and the last call of done() still counts a change made by the
// final round.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Has to return void, since ASSERT_TRUE leaves its function without a value. A failed open ends
// this helper but not the test that called it.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class OptionsBlackBox : public OptionsFixture
{
};

} // namespace

// The road of a user: a window on a settings file, the options opened with their shortcut, the pty
// of "ports.ini" and a rate chosen, OK, Connect; what the device sends shows in the window.
TEST_F(OptionsBlackBox, AChosenPortConnectsAndShowsWhatArrives)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    // Written before the ports are read on the next line and before the dialog opens, so that the
    // pty can be among the rows of PopPort.
    writeFile(Platform::applicationDataFolder() + "/ports.ini", pty.slavePath().toUtf8());
    factory.app().GetSerialPorts(false, true);
    QTemporaryDir documents;
    const QString settings = documents.filePath("Device.BrenvaleSettings");
    writeFile(settings, "Port = NULL\nBaudRate = 9600\n");
    ASSERT_TRUE(window->LoadSettings(settings, false));
    // A shortcut reaches its action just in an active window, so the key press waits for
    // activation; the same holds again after the dialog closes.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    WinConnOptions *dialog = window->optionsHost().optionsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    choose(dialog->PopPort(), pty.slavePath());
    choose(dialog->PopBaudrate(), "115200");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, pty.slavePath());
    EXPECT_EQ(window->core().settings().connection.BaudRate, 115200);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Kept in a variable so that recorded dialogs are reported before a failed assertion ends the
    // test.
    const bool opened = waitFor([this] { return window->core().link().PortOpen; });
    for (const QJsonObject &line : factory.dialogs().entries())
        ADD_FAILURE() << QJsonDocument(line).toJson().toStdString();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(pty.writeMaster("hello from the device\r\n"));
    // EXPECT instead of ASSERT lets DoDisconnect run even when the text does not show in time.
    EXPECT_TRUE(waitFor([this] {
        return window->dataViews().txtData()->toPlainText().contains("hello from the device");
    }));
    window->connection().DoDisconnect();
}

// A new toolbar and a new text font chosen in the dialog reach the settings file, and a window
// opened on that file shows them.
TEST_F(OptionsBlackBox, ToolbarAndFontReachTheFileAndTheNextWindow)
{
    QTemporaryDir documents;
    const QString settings = documents.filePath("Look.BrenvaleSettings");
    writeFile(settings, "Port = NULL\nToolbarConfig = New,Open,Save,Help\nTextFontSize = 12\n");
    ASSERT_TRUE(window->LoadSettings(settings, false));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    WinConnOptions *dialog = window->optionsHost().optionsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTreeWidget *rows = dialog->lToolbarButtons();
    // Rows count from 0: New is 0 and Open is 1. Deleting Open leaves New,Save,Help, and adding
    // Print at the end gives the list expected below.
    rows->setCurrentItem(rows->topLevelItem(1)); // "Open"
    QTest::keyClick(rows, Qt::Key_Delete);
    rows->clearSelection();
    pickFromMenu(dialog->btnAdd(), "Print");
    choose(dialog->popTextSize(), "18");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().toolbar.ToolbarConfig, "New,Save,Help,Print");
    ASSERT_TRUE(window->SaveSettings(settings, false, false));

    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("ToolbarConfig = New,Save,Help,Print")) << text.toStdString();
    EXPECT_TRUE(text.contains("TextFontSize = 18")) << text.toStdString();

    winTerm *next = factory.open();
    ASSERT_TRUE(next->LoadSettings(settings, false));
    EXPECT_EQ(BetterToolBar::itemNames(next->mWinTermToolBar()),
              QStringList({"New", "Save", "Help", "Print"}));
    EXPECT_EQ(next->dataViews().txtData()->font().pointSize(), 18);
}
