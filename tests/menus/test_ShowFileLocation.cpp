// File > Show File Location for a window saved to a settings file: with no file manager on the
// bus the folder goes to the desktop's opener, and a folder nothing opens is reported as the
// "Open File Location..." button reports it; so is a file that is no longer there.
#include "ByteNames.h"
#include "FakeOpener.h"
#include "MenuBarClicks.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "common/FileTypes.h"
#include "core/TerminalCore.h"
#include "platform/LocalPath.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool chooseFileItem(winTerm *window, const char *item)
{
    QMenu *file = MenuBarClicks::open(window, QStringLiteral("FileMenu"));
    return file && MenuBarClicks::choose(file, QLatin1String(item));
}

winTerm *windowTitled(const QString &title)
{
    for (winTerm *window : App::TerminalWindows()) {
        if (window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

} // namespace

TEST(ShowFileLocation, AFolderNothingOpensIsReported)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    QApplication::setActiveWindow(window);
    QTemporaryDir folder;
    const QString path = folder.filePath("Lab.BrenvaleSettings");
    FileChooser::setResponder(
        [path](FileChooser::Kind, const auto &, const QString &) { return path; });
    const auto restore = qScopeGuard([] { FileChooser::setResponder(nullptr); });
    ASSERT_TRUE(chooseFileItem(window, "FileSaveAs"));
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(window->core().flags().Document, path);
    factory.dialogs().clear();

    const QString address = QUrl::fromLocalFile(folder.path()).toString(QUrl::FullyEncoded);
    // An opener that finds no file browser, then one that opens the folder: only the failure
    // says something.
    for (int status : {4, 0}) {
        SCOPED_TRACE(status);
        FakeOpener opener(status);
        ASSERT_TRUE(chooseFileItem(window, "FileOpenSettingsLocation"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 20000));
        EXPECT_EQ(opener.opened().first(), address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.allEnded(); }, 20000));
        if (status == 0)
            continue;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return factory.dialogs().entries().size() == 1; }, 20000));
        const QJsonObject warning = factory.dialogs().entries().first();
        EXPECT_EQ(warning.value("title").toString(), "Brenvale - Warning");
        EXPECT_EQ(warning.value("message").toString(), "Error opening file location");
        EXPECT_EQ(warning.value("explanation").toString(),
                  QDir::toNativeSeparators(folder.path()) + " could not be opened.");
    }
    EXPECT_EQ(factory.dialogs().entries().size(), 1);
}

TEST(ShowFileLocation, AFileMovedAwayIsReported)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    QApplication::setActiveWindow(window);
    QTemporaryDir folder;
    const QString path = folder.filePath("Lab.BrenvaleSettings");
    FileChooser::setResponder(
        [path](FileChooser::Kind, const auto &, const QString &) { return path; });
    const auto restore = qScopeGuard([] { FileChooser::setResponder(nullptr); });
    ASSERT_TRUE(chooseFileItem(window, "FileSaveAs"));
    ASSERT_EQ(window->core().flags().Document, path);
    ASSERT_TRUE(QFile::rename(path, folder.filePath("Moved.BrenvaleSettings")));
    factory.dialogs().clear();

    ASSERT_TRUE(chooseFileItem(window, "FileOpenSettingsLocation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !factory.dialogs().entries().isEmpty(); }, 20000));
    const QJsonObject warning = factory.dialogs().entries().first();
    EXPECT_EQ(warning.value("title").toString(), "Brenvale - Warning");
    EXPECT_EQ(warning.value("message").toString(), "Error opening file location");
    EXPECT_EQ(warning.value("explanation").toString(),
              QDir::toNativeSeparators(path) + " could not be located.");
    EXPECT_EQ(factory.dialogs().entries().size(), 1);
}

// A file whose name, and its folder's, hold bytes that are no UTF-8: the folder reaches the
// opener as those bytes.
TEST(ShowFileLocation, AFileWhoseNameIsNoUtf8IsShown)
{
    TerminalFactory factory;
    const ByteNames::TempFolder files;
    const QByteArray folder = files.path() + "/Bench\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray name = folder + '/' + ByteNames::settingsName();
    ASSERT_TRUE(ByteNames::write(name, "Port = NULL\n"));
    _InitFileTypes();
    // The window the application opens is the application's to close, before the next test.
    const auto closeAll = qScopeGuard([&factory] {
        factory.app().SuppressDialogs = true;
        factory.app().CloseAllWindows(true);
        TerminalFactory::flushDeletes();
    });
    factory.app().Event_OpenDocument(LocalPath::fromBytes(name)); // as from the command line
    winTerm *window = windowTitled(QStringLiteral("Lab\uFFFD\uFFFD.BrenvaleSettings"));
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    factory.dialogs().clear();

    FakeOpener opener(0);
    ASSERT_TRUE(chooseFileItem(window, "FileOpenSettingsLocation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 20000));
    EXPECT_EQ(opener.opened().first(), "file://" + folder.toPercentEncoding("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.allEnded(); }, 20000));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}
