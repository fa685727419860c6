// File > Save As Default, then "Open File Location..." in the message that follows: the folder
// goes to the desktop's opener, and an opener that finds no file browser is reported.
#include "FakeOpener.h"
#include "MenuBarClicks.h"
#include "TerminalFactory.h"

#include "platform/Folders.h"
#include "platform/MessageDialog.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// "Open File Location..." pressed in the message of the saved defaults; others get their default.
class OpenLocationAnswer
{
public:
    OpenLocationAnswer()
    {
        Platform::setDialogResponder([](const Platform::DialogRequest &request) {
            return request.message == QLatin1String("Default settings saved.")
                       ? int(request.buttons.indexOf(QStringLiteral("Open File Location...")))
                       : request.defaultButton;
        });
    }
    ~OpenLocationAnswer() { Platform::setDialogResponder({}); }
};

QStringList messages(const QList<QJsonObject> &entries)
{
    QStringList shown;
    for (const QJsonObject &entry : entries)
        shown << entry.value("message").toString();
    return shown;
}

} // namespace

TEST(OpenFileLocation, TheFolderGoesToTheOpenerAndAFailureIsReported)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    QApplication::setActiveWindow(window);
    const QString folder = Platform::applicationDataFolder();
    const QString address = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    OpenLocationAnswer answer;
    // A file browser that opens the folder, then openers that find none: each failure is
    // reported once, in turn, and the success in between says nothing.
    const int openerStatuses[] = {0, 4, 0, 3};
    QStringList expected;
    for (int status : openerStatuses) {
        SCOPED_TRACE(status);
        FakeOpener opener(status);
        QMenu *file = MenuBarClicks::open(window, QStringLiteral("FileMenu"));
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(MenuBarClicks::choose(file, QStringLiteral("FileSaveAsDefault")));
        expected << "Default settings saved.";
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 20000));
        EXPECT_EQ(opener.opened().first(), address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.allEnded(); }, 20000));
        if (status == 0)
            continue;
        expected << "Error opening file location";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return factory.dialogs().entries().size() == expected.size(); }, 20000));
        const QJsonObject warning = factory.dialogs().entries().last();
        EXPECT_EQ(warning.value("title").toString(), "Brenvale - Warning");
        EXPECT_EQ(warning.value("explanation").toString(),
                  QDir::toNativeSeparators(folder) + " could not be opened.");
    }
    EXPECT_EQ(messages(factory.dialogs().entries()), expected);
}
