#include "DialogLog.h"
#include "TempConfigHome.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "app/Startup.h"
#include "common/FileTypes.h"
#include "terminal/window/winTerm.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// The program's start as its entry runs it, short of the event loop: the application object with
// its menu bar and one blank terminal window; Quit closes that window again.
TEST(Smoke, StartShowsOneBlankTerminalWindowAndQuitClosesIt)
{
    TempConfigHome home;
    DialogLog dialogs;
    qputenv("BRENVALE_TEST_SERIAL_DEVICES", "");
    _InitFileTypes();
    std::unique_ptr<App> app(Startup::_NewAppInstance());
    App::installSettingsHooks();
    app->Event_Open();
    app->OpenStartupDocuments({});
    const QList<winTerm *> windows = App::TerminalWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.at(0)->windowTitle(), "Untitled_0");
    EXPECT_TRUE(windows.at(0)->isVisible());
    EXPECT_NE(windows.at(0)->menuWidget(), nullptr);
    EXPECT_EQ(app->FirstInstance, static_cast<QWidget *>(windows.at(0)));
    app->Quit();
    TerminalFactory::flushDeletes();
    EXPECT_TRUE(App::TerminalWindows().isEmpty());
    qunsetenv("BRENVALE_TEST_SERIAL_DEVICES");
}
