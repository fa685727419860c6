// The application's own menu items as a user chooses them: File > Open, Open Recent, Quit, and
// the Help menu's web pages.
#include "ByteNames.h"
#include "FakeOpener.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "common/FileTypes.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "platform/LocalPath.h"
#include "stores/RecentFiles.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Gives each test an application from the factory, the menu handlers bound to it, a recent-files
// list and a temporary folder for settings files. File choosers are answered by a responder
// instead of a user, and shown dialogs are read back from factory.dialogs().
class ApplicationMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _InitFileTypes();
        _ApplicationAddMenuHandlers();
        App::installSettingsHooks();
        // Makes the list that RecentFiles::application() returns; the tests use it without
        // creating one themselves.
        App::recentFilesHook().create();
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must be gone before the fixture is destroyed.
        FileChooser::setResponder(nullptr);
        factory.app().SuppressDialogs = true;
        factory.app().CloseAllWindows(true);
        // Runs the deferred deletes of the closed windows while the factory and its application
        // still exist.
        TerminalFactory::flushDeletes();
    }

    // Writes a small settings file and returns its path. The rate 115200 lets a test see that the
    // file was really read into the opened window. The QFile closes on return, so the content is
    // on disk before anyone opens it.
    QString settingsFile(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Port = NULL\nBaudRate = 115200\n");
        return path;
    }

    // Answers the next file choosers with the path, recording what each was asked.
    void answerChoosers(const QString &path)
    {
        // Stays in place for all later choosers until replaced, giving each the same path; an
        // empty path acts as a cancel.
        FileChooser::setResponder(
            [this, path](FileChooser::Kind kind, const QString &title, const QString &start) {
                // Recorded as kind|title|start folder. The two-argument arg fills %2 and %3 in one
                // pass, so a percent sign in the title is not taken for a placeholder.
                asked << QStringLiteral("%1|%2|%3").arg(int(kind)).arg(title, start);
                return path;
            });
    }

    // Compares the whole title and returns the first match, or null when no window has it.
    static winTerm *windowTitled(const QString &title)
    {
        for (winTerm *window : App::TerminalWindows()) {
            if (window->windowTitle() == title)
                return window;
        }
        return nullptr;
    }

    TerminalFactory factory;
    QTemporaryDir folder;
    // Grows over the whole test and is not cleared by a second answerChoosers, so later checks
    // look at last().
    QStringList asked;
};

} // namespace

TEST_F(ApplicationMenus, FileOpenAndTheToolbarsOpenButtonOpenTheChosenSettingsFile)
{
    const QString path = settingsFile("Modem.BrenvaleSettings");
    answerChoosers(path);
    ASSERT_TRUE(Menu::instance()->runApplicationItem(QStringLiteral("FileOpen")));
    winTerm *opened = windowTitled("Modem.BrenvaleSettings");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->core().flags().Document, path);
    EXPECT_EQ(opened->core().settings().connection.BaudRate, 115200);
    // The entry ends with a bar because the first chooser gets no start folder. Opening the file
    // then sets LastSettingsFolder, which the second chooser must receive.
    EXPECT_EQ(
        asked,
        QStringList(
            {QStringLiteral("%1|Open Connection Options|").arg(int(FileChooser::Kind::Open))}));
    EXPECT_EQ(factory.app().LastSettingsFolder, folder.path());
    ASSERT_NE(RecentFiles::application(), nullptr);
    EXPECT_EQ(RecentFiles::application()->entries(), QStringList{path});

    // The toolbar's Open asks again, starting in the folder of the last file.
    const QString second = settingsFile("Second.stc");
    answerChoosers(second);
    opened->toolbar().mWinTermToolBar_Action(opened->mWinTermToolBar(),
                                             opened->toolbar().toolButton("Open"));
    EXPECT_NE(windowTitled("Second.stc"), nullptr);
    EXPECT_EQ(asked.last(), QStringLiteral("%1|Open Connection Options|%2")
                                .arg(int(FileChooser::Kind::Open))
                                .arg(folder.path()));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ApplicationMenus, FileOpenRefusesAForeignFileAndACancelOpensNothing)
{
    QFile foreign(folder.filePath("notes.txt"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    answerChoosers(foreign.fileName());
    Menu::instance()->runApplicationItem(QStringLiteral("FileOpen"));
    // The cancel runs before anything is checked, so the single dialog expected below proves both
    // that the foreign file was reported and that the cancel showed nothing.
    answerChoosers(QString());
    Menu::instance()->runApplicationItem(QStringLiteral("FileOpen"));
    EXPECT_TRUE(App::TerminalWindows().isEmpty());
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("message").toString(), "Error opening settings file.");
}

TEST_F(ApplicationMenus, OpenRecentListsTheFilesAndOpensTheChosenOne)
{
    const QString a = settingsFile("A.BrenvaleSettings");
    const QString b = settingsFile("B.BrenvaleSettings");
    RecentFiles::application()->Add(a);
    RecentFiles::application()->Add(b);
    Menu *bar = Menu::instance();
    bar->updateItems();
    EXPECT_TRUE(bar->item(QStringLiteral("FileOpenRecent"))->isEnabled());
    QStringList shown;
    for (QAction *item : bar->menu(QStringLiteral("FileOpenRecent"))->actions())
        shown << item->text();
    // The file added last comes first. The empty text is the separator between the files and
    // "Clear List".
    EXPECT_EQ(shown, QStringList({"B.BrenvaleSettings", "A.BrenvaleSettings", "", "Clear List"}));
    bar->menu(QStringLiteral("FileOpenRecent"))->actions().at(1)->trigger();
    EXPECT_NE(windowTitled("A.BrenvaleSettings"), nullptr);

    // A file gone since is reported, and "Clear List" empties the submenu.
    QFile::remove(b);
    // The submenu has not been updated since A was opened, so its first action still stands for B,
    // as the explanation checked below confirms.
    bar->menu(QStringLiteral("FileOpenRecent"))->actions().at(0)->trigger();
    const QList<QJsonObject> dialogs = factory.dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.at(0).value("explanation").toString(), b + " could not be located.");
    bar->menu(QStringLiteral("FileOpenRecent"))->actions().last()->trigger();
    bar->updateItems();
    EXPECT_TRUE(bar->menu(QStringLiteral("FileOpenRecent"))->isEmpty());
    EXPECT_FALSE(bar->item(QStringLiteral("FileOpenRecent"))->isEnabled());
}

// A settings file whose name holds bytes that are no UTF-8 is listed again after a restart and
// opens from the list.
TEST_F(ApplicationMenus, ARecentFileWhoseNameIsNoUtf8StaysListedAcrossARestartAndOpens)
{
    const ByteNames::TempFolder files;
    const QByteArray name = files.path() + '/' + ByteNames::settingsName();
    ASSERT_TRUE(ByteNames::write(name, "Port = NULL\nBaudRate = 115200\n"));
    // The path is a text form that leads back to the exact bytes of the name. The title shows
    // U+FFFD for what cannot be decoded, and since that loses the bytes, the list has to keep the
    // path and not the displayed name.
    const QString path = LocalPath::fromBytes(name);
    const QString title = QStringLiteral("Lab\uFFFD\uFFFD.BrenvaleSettings");
    factory.app().Event_OpenDocument(path); // as a start with the file on the command line
    ASSERT_NE(windowTitled(title), nullptr);
    // The first window has to go, or the search by title at the end would find it instead of the
    // one opened from the list.
    factory.app().SuppressDialogs = true;
    factory.app().CloseAllWindows(true);
    TerminalFactory::flushDeletes();
    // The order matters: save writes the list, create replaces it with a new one, and load fills
    // that from storage, so the entry found afterwards has survived the restart.
    App::recentFilesHook().save();   // quit
    App::recentFilesHook().create(); // the next run
    App::recentFilesHook().load();
    EXPECT_EQ(RecentFiles::application()->entries(), QStringList{path});

    Menu *bar = Menu::instance();
    bar->updateItems();
    QMenu *recent = bar->menu(QStringLiteral("FileOpenRecent"));
    // The file, the separator and "Clear List".
    ASSERT_EQ(recent->actions().size(), 3);
    EXPECT_EQ(recent->actions().at(0)->text(), title);
    recent->actions().at(0)->trigger();
    winTerm *opened = windowTitled(title);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->core().flags().Document, path);
    EXPECT_EQ(opened->core().settings().connection.BaudRate, 115200);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(ApplicationMenus, QuitClosesEveryWindowAsTheQuittingApplication)
{
    winTerm *first = factory.open();
    winTerm *second = factory.open();
    QList<bool> quitting;
    // Context object for the connections. It is declared after quitting and so destroyed first,
    // which ends the connections before the list they write to disappears.
    QObject listening;
    for (winTerm *window : {first, second}) {
        QObject::connect(window, &winTerm::handlerCalled, &listening,
                         [&quitting, window](const QString &name) {
                             // handlerCalled reports handlers by name; the state is noted just at
                             // "Disconnected", while the window is going away. One true per window
                             // is expected.
                             if (name == QLatin1String("Disconnected"))
                                 quitting << window->appQuitting();
                         });
    }
    Menu::instance()->runApplicationItem(QStringLiteral("FileQuit"));
    EXPECT_EQ(quitting, QList<bool>({true, true}));
    EXPECT_TRUE(App::TerminalWindows().isEmpty());
}

TEST_F(ApplicationMenus, DonateAndVisitWebsiteOpenTheirPagesInTheBrowser)
{
    FakeOpener browser(0);
    Menu *bar = Menu::instance();
    bar->updateItems();
    EXPECT_TRUE(bar->item(QStringLiteral("HelpDonate"))->isEnabled());
    EXPECT_TRUE(bar->item(QStringLiteral("HelpVisitWebsite"))->isEnabled());
    bar->item(QStringLiteral("HelpDonate"))->trigger();
    // The page is opened asynchronously. Waiting here before the second item is triggered fixes
    // the order, so opened.at(0) is the donation page and at(1) the website.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() == 1; }, 20000));
    bar->item(QStringLiteral("HelpVisitWebsite"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() == 2; }, 20000));
    const QStringList opened = browser.opened();
    EXPECT_EQ(QUrl(opened.at(0)), App::DonationAddress());
    EXPECT_EQ(QUrl(opened.at(1)), App::WebsiteAddress());
    const QUrlQuery donation{QUrl(opened.at(0))};
    // Read in encoded form to check that the space travels as %20; the decoded value would hide
    // how it was written.
    EXPECT_EQ(donation.queryItemValue("item_name", QUrl::FullyEncoded), "Brenvale%20Development");
    EXPECT_EQ(donation.queryItemValue("currency_code"), "USD");
    // Waits for the started openers to finish before the fake browser goes out of scope.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.allEnded(); }, 20000));
}

// The shared menu bar outlives the application object: an update after it has gone keeps the
// items the application does not decide.
TEST(ApplicationMenusWithoutTheApplication, AnUpdateLeavesTheApplicationsItemsAlone)
{
    {
        // The inner block destroys the application at its end, while the handlers bound here stay
        // on the shared menu bar. The update below therefore runs them with no application, which
        // the assertion on App::instance() makes sure of.
        TerminalFactory factory;
        _ApplicationAddMenuHandlers();
    }
    ASSERT_EQ(App::instance(), nullptr);
    Menu *bar = Menu::instance();
    bar->updateItems();
    EXPECT_FALSE(bar->item(QStringLiteral("SessionSaveSession"))->isEnabled());
    EXPECT_FALSE(bar->item(QStringLiteral("FileCloseAll"))->isEnabled());
    EXPECT_TRUE(bar->item(QStringLiteral("FileNewTerm"))->isEnabled());
}
