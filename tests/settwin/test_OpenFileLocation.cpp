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
    const struct
    {
        int openerStatus;
        bool reported;
    } cases[] = {{4, true}, {3, true}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.openerStatus);
        factory.dialogs().clear();
        FakeOpener opener(c.openerStatus);
        QMenu *file = MenuBarClicks::open(window, QStringLiteral("FileMenu"));
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(MenuBarClicks::choose(file, QStringLiteral("FileSaveAsDefault")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 20000));
        EXPECT_EQ(opener.opened().first(), address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.allEnded(); }, 20000));
        if (c.reported) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return factory.dialogs().entries().size() == 2; }, 20000));
        } else {
            QTest::qWait(50); // a report would have come with the opener's end
        }
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_EQ(shown.size(), c.reported ? 2 : 1) << messages(shown).join('|').toStdString();
        EXPECT_EQ(shown.at(0).value("message").toString(), "Default settings saved.");
        if (!c.reported)
            continue;
        EXPECT_EQ(shown.at(1).value("title").toString(), "Brenvale - Warning");
        EXPECT_EQ(shown.at(1).value("message").toString(), "Error opening file location");
        EXPECT_EQ(shown.at(1).value("explanation").toString(),
                  QDir::toNativeSeparators(folder) + " could not be opened.");
    }
}
