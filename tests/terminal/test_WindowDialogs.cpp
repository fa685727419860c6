/*
 * Checks that feature windows are opened through one installed set of dialogs, and that a terminal
 * window copes when there is none. The set is there while the application object made by the
 * factory lives. The second test takes it away, runs the commands that would open a window, and
 * compares the top-level widgets before and after.
 */
#include "TerminalFactory.h"

#include "core/TerminalCore.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"

#include <QAction>
#include <QApplication>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Takes the installed set away for one test and puts it back after.
class NoDialogs
{
public:
    // The installed set is remembered before it is replaced by null; the destructor needs it to
    // put things back.
    NoDialogs()
        : mSaved(WindowDialogs::installed())
    {
        WindowDialogs::install(nullptr);
    }
    ~NoDialogs() { WindowDialogs::install(mSaved); }
    // A copy's destructor would install the saved set again while the first object still has to
    // keep it away.
    NoDialogs(const NoDialogs &) = delete;
    NoDialogs &operator=(const NoDialogs &) = delete;

private:
    WindowDialogs *mSaved;
};

QSet<QWidget *> topLevels()
{
    // A set, because the comparison should not depend on the order in which Qt lists the widgets.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return QSet<QWidget *>(widgets.cbegin(), widgets.cend());
}

} // namespace

TEST(WindowDialogs, TheApplicationInstallsTheSetForAsLongAsItLives)
{
    {
        TerminalFactory factory;
        EXPECT_NE(WindowDialogs::installed(), nullptr);
    }
    EXPECT_EQ(WindowDialogs::installed(), nullptr);
}

// A window without the application's set opens nothing and goes on working.
TEST(WindowDialogs, WithoutASetTheWindowOpensNoFeatureWindow)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    ASSERT_NE(window, nullptr);
    // Declared after the factory and so destroyed before it: the set is back in place when the
    // factory takes the application down.
    const NoDialogs none;
    const QSet<QWidget *> before = topLevels();

    window->DoOptions(false);
    window->DoOptions(true);
    window->showOptionsPage(QStringLiteral("Terminal"));
    window->ShowCustomPortDialog();
    window->ShowTCPconfigDialog();
    window->capture().askCaptureFilename();
    for (int mode : {0, 1}) {
        window->core().settings().view.ViewerMode = mode;
        EXPECT_TRUE(window->printing()._FindFind_Action());
    }
    window->core().settings().view.ViewerMode = 0;
    window->macros().ShowMacroManager();
    window->transmit().ShowSendString();
    window->ApplyPreferences();
    for (const char *caption : {"Chart Properties...", "Trace Properties..."}) {
        QAction chosen(QString::fromLatin1(caption));
        EXPECT_TRUE(window->chart().figData_ContextualMenuAction(window->figData(), &chosen));
    }
    window->transfer().DoSendFiles(false);
    window->transfer().DoReceiveFiles(false);

    // Lets posted events run first, so that a window opened by one of them would be found as well.
    QApplication::processEvents();
    EXPECT_EQ(topLevels(), before);
    EXPECT_TRUE(window->optionsHost().optionsDialog().isNull());
    EXPECT_EQ(window->fileTransfer().progressWindow(), nullptr);
    EXPECT_TRUE(window->transmit().sendStringWindows().isEmpty());
    EXPECT_FALSE(window->transfer().transferActive());
}
