/*
 * Checks two things: how credits markup becomes styled runs of text, and how the About box and the
 * preferences window behave when the application menu opens them. The parser is tested as a plain
 * function, with expected runs or a compact text form of their sizes. The window tests share a
 * fixture whose App lives for one test and whose teardown closes the box, so the next test starts
 * without it. They get the box through its shared instance, and Show has to run before labels,
 * sizes or positions are read.
 */
#include "app/App.h"
#include "menus/Menu.h"
#include "windows/AboutModule.h"
#include "windows/AboutWindow.h"
#include "windows/CreditsMarkup.h"
#include "windows/WinPrefs.h"

#include "DialogLog.h"
#include "FakeKeyring.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using MarkupRun = CreditsMarkup::Run;

namespace {

void flushDeletes()
{
    // No event loop runs in these tests, so deleteLater() requests would stay queued. The null
    // receiver takes in the pending deletions of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each character of the text with its size, as "text@size" runs of equal size.
QString sizes(const QList<MarkupRun> &runs)
{
    QStringList parts;
    // Bold and italic are left out here. A run "A" of size 12 followed by "B" of size 10 gives
    // "A@12|B@10".
    for (const MarkupRun &run : runs)
        parts << run.text + "@" + QString::number(run.size);
    return parts.join('|');
}

} // namespace

TEST(CreditsMarkup, TagsRestyleTheRestOfTheText)
{
    struct Case
    {
        QString markup;
        // The values of a run are its text, bold, italic and size, in that order.
        QList<MarkupRun> runs;
    };
    // An unknown tag disappears without splitting the text, so "x<unknown attr>y" is one run "xy".
    // A closing tag with nothing open changes nothing, and an empty markup gives no runs rather
    // than one empty run.
    const Case cases[] = {
        {"plain", {{"plain", false, false, 12}}},
        {"<b>Author:</b>\nname", {{"Author:", true, false, 12}, {"\nname", false, false, 12}}},
        {"<b x=\"1\">bold", {{"bold", true, false, 12}}},
        {"a<b>rest", {{"a", false, false, 12}, {"rest", true, false, 12}}},
        {"</b>a<i>b</i>c",
         {{"a", false, false, 12}, {"b", false, true, 12}, {"c", false, false, 12}}},
        {"x<unknown attr>y", {{"xy", false, false, 12}}},
        {"a > b", {{"a > b", false, false, 12}}},
        // A "<" that no ">" follows ends the reading; the rest stays as it stands.
        {"<b>a < b", {{"a < b", true, false, 12}}},
        {"tail<", {{"tail<", false, false, 12}}},
        {"<B>upper", {{"upper", true, false, 12}}},
        {"", {}},
    };
    // The 12 is the size the text starts with, so runs outside a font tag carry it.
    for (const Case &c : cases)
        EXPECT_EQ(CreditsMarkup::parse(c.markup, 12), c.runs) << c.markup.toStdString();
}

TEST(CreditsMarkup, FontSizesAreCutAndDoNotNest)
{
    // The first quoted value counts, so color="8" ahead of size="14" gives 8, and a size without
    // quotes gives 0. The results fit a single remembered size that starts at 0: in the last case
    // the inner closing tag goes from 8 back to 10, and the outer one finds 10 again, which leaves
    // D and E in one run.
    const QList<QPair<QString, QString>> cases = {
        {"A<font size=\"10\">B</font>C", "A@12|B@10|C@12"},
        {"A<font size=\"10.9\">B", "A@12|B@10"},
        {"A<font size=10>B", "A@12|B@0"},
        {"A<font color=\"8\" size=\"14\">B", "A@12|B@8"},
        {"A</font>B", "A@12|B@0"},
        {"A<font size=\"10\">B<font size=\"8\">C</font>D</font>E", "A@12|B@10|C@8|DE@10"},
    };
    for (const auto &[markup, expected] : cases)
        EXPECT_EQ(sizes(CreditsMarkup::parse(markup, 12)), expected) << markup.toStdString();
}

class AboutBox : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Asking exists() first matters because instance() is also how the tests get a box when
        // there is none yet.
        if (AboutWindow::exists())
            AboutWindow::instance()->close();
        flushDeletes();
    }
    // As a member it is destroyed after TearDown, so the box closes and is deleted while App still
    // exists.
    App app;
};

TEST_F(AboutBox, TitleLabelsAndTheTwoLayouts)
{
    AboutWindow *window = AboutWindow::instance();
    window->Show(true);
    EXPECT_EQ(window->windowTitle(), "About Brenvale");
    EXPECT_EQ(window->StatAppName()->text(), "Brenvale");
    EXPECT_EQ(window->StatAppVersion()->text(),
              "Version " + AboutModule::VersionString(AboutModule::CurrentVersion(), true));
    EXPECT_TRUE(window->StatAppVersion()->text().startsWith("Version 2.4.0 (Build 1425), Qt, "));
    EXPECT_EQ(window->StatAppCopyright()->text(), AboutModule::CopyrightString());
    EXPECT_FALSE(window->AppIconCanvas()->pixmap().isNull());
    EXPECT_EQ(window->size(), QSize(284, 366));
    EXPECT_TRUE(window->EditAppCredits()->isVisible());
    EXPECT_EQ(window->StatAppCopyright()->y(), 280);

    window->Show(false);
    EXPECT_EQ(window->size(), QSize(284, 218));
    EXPECT_FALSE(window->EditAppCredits()->isVisible());
    EXPECT_EQ(window->StatAppCopyright()->y(), 132);
}

TEST_F(AboutBox, TheCreditsShowTheirStyles)
{
    AboutWindow::instance()->Show(true);
    QTextEdit *credits = AboutWindow::instance()->EditAppCredits();
    const QString text = credits->toPlainText();
    // Neither sign belongs in the credits, so one left in the text would mean a tag was not
    // consumed.
    EXPECT_FALSE(text.contains('<'));
    EXPECT_FALSE(text.contains('>'));
    EXPECT_FALSE(credits->textCursor().hasSelection());
    EXPECT_EQ(credits->textCursor().position(), 0);
    QTextDocument *document = credits->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (line.isEmpty())
            continue;
        // The first fragment of a line stands for the whole line. An empty block has no fragment
        // to ask, which is why those are skipped above.
        const QTextCharFormat format = block.begin().fragment().charFormat();
        const bool heading = line == "Author:" || line == "Icon Design:" || line == "Disclaimer:";
        // Comparing with the flag checks both directions: headings are bold, and other lines do
        // not start bold.
        EXPECT_EQ(format.fontWeight() == QFont::Bold, heading) << line.toStdString();
        const bool disclaimer = line.startsWith("THIS SOFTWARE");
        EXPECT_EQ(format.fontPointSize(), disclaimer ? 10 : 12) << line.toStdString();
    }
}

TEST_F(AboutBox, TheMenuItemsReachTheirWindows)
{
    TempConfigHome home;
    FakeKeyring keyring;
    DialogLog dialogs;
    app.Pref = std::make_unique<PreferencesNew>("Brenvale");
    _ApplicationAddMenuHandlers();
    Menu::instance()->runApplicationItem("AppleAbout");
    AboutWindow *first = AboutWindow::instance();
    EXPECT_TRUE(first->isVisible());
    Menu::instance()->runApplicationItem("AppleAbout");
    EXPECT_EQ(AboutWindow::instance(), first);

    // Alt held while choosing Preferences... adds the Advanced page.
    for (const auto &[modifiers, rows] : {std::pair{Qt::KeyboardModifiers(Qt::AltModifier), 5},
                                          std::pair{Qt::KeyboardModifiers(), 4}}) {
        // The lambda holds its own copy of the modifiers, so it does not refer to the loop's
        // variable.
        App::setKeyboardModifiersQuery([m = modifiers] { return m; });
        Menu::instance()->runApplicationItem("FilePreferences");
        ASSERT_TRUE(WinPrefs::exists());
        EXPECT_TRUE(WinPrefs::instance()->isVisible());
        EXPECT_EQ(WinPrefs::instance()->lbPages()->count(), rows);
        WinPrefs::instance()->close();
        // The window has to be gone before the next pass. Otherwise the page list built with Alt
        // held could still be there when 4 rows are expected.
        flushDeletes();
    }
    // The query is set through a static function and would outlast this test, so it is emptied
    // again.
    App::setKeyboardModifiersQuery({});
}
