/*
 * Drives the error window from a filled-in report to the mail link it opens, without a mail
 * program: MailCatcher takes over the mailto scheme and keeps the URLs, and decode() takes a link
 * apart again. The window offers three choices: 0 sends nothing, 1 mails the report with an
 * address, and 2 adds a comment. The fixture's window() puts a fixed report and stack into the
 * single winErr instance, which has to be closed and deleted before a fresh one can appear. The
 * last tests cover the length limit of the link and the answer given when dialogs are only logged.
 */
#include "app/App.h"
#include "diagnostics/SystemModule.h"
#include "windows/winErr.h"

#include "DialogLog.h"
#include "FakeKeyring.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The URL handler is called by its name through the meta-object system, so open must stay a slot
// with this name. Q_OBJECT in a .cpp file also needs the .moc include at the end.
class MailCatcher : public QObject
{
    Q_OBJECT

public:
    MailCatcher() { QDesktopServices::setUrlHandler("mailto", this, "open"); }
    // The handler is registered for the whole process, so it is taken out again when the test
    // ends.
    ~MailCatcher() override { QDesktopServices::unsetUrlHandler("mailto"); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

struct Mail
{
    QString to, subject, body;
};

// The recipient, subject and body as a mail program decodes the link.
Mail decode(const QUrl &url)
{
    // The link stays encoded while it is split, so an ampersand or equals sign inside a value
    // can't be taken for a separator. Values are decoded one by one afterwards.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    const qsizetype query = encoded.indexOf('?');
    Mail mail;
    // "mailto:" is seven characters long. In "mailto:a@b?Subject=S" the question mark is at 10, so
    // mid(7, 3) gives "a@b".
    mail.to = encoded.mid(7, query - 7);
    for (const QString &pair : encoded.mid(query + 1).split('&')) {
        // section('=', 1) keeps everything after the first equals sign. Percent decoding leaves a
        // plus sign as it is, so a space sent as a plus would show up in the comparison.
        const QString value = QUrl::fromPercentEncoding(pair.section('=', 1).toLatin1());
        if (pair.startsWith("Subject="))
            mail.subject = value;
        else if (pair.startsWith("body="))
            mail.body = value;
    }
    return mail;
}

void flushDeletes()
{
    // Deferred deletions wait for an event loop, and a test body runs none. Until they are sent,
    // winErr::exists() could still find the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ErrorWindow : public ::testing::Test
{
protected:
    void SetUp() override { app.Pref = std::make_unique<PreferencesNew>("Brenvale"); }
    void TearDown() override
    {
        // Asking for the instance would create a window, hence the check. TearDown runs before the
        // members are destroyed, so a window left open goes while App still exists.
        if (winErr::exists())
            winErr::instance()->close();
        flushDeletes();
    }

    // Reuses an open window or makes a new one, then fills it directly, without the dialog
    // handling of ShowError().
    winErr *window()
    {
        winErr *shown = winErr::instance();
        shown->mSystemInfo = report;
        shown->mCallStack = stack;
        return shown;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home and the
    // keyring are in place before App is made and outlive it.
    TempConfigHome home;
    FakeKeyring keyring;
    DialogLog dialogs;
    App app;
    MailCatcher mail;
    // The empty entry is a line of its own and has to come out as an empty line in the mail.
    const QStringList report = {"Date: 2024-03-05 07:08:09", "Exception Type: std::bad_alloc", "",
                                "Open Terminals:"};
    const QStringList stack = {"Call Stack:", "winTerm::Tick()"};
};

} // namespace

TEST_F(ErrorWindow, TheChoiceEnablesTheContactFields)
{
    struct Case
    {
        int choice;
        bool email, comment;
    };
    winErr *shown = window();
    EXPECT_TRUE(shown->radioAction(2)->isChecked());
    // The window starts at choice 2, so going through 0, 1 and 2 makes each step a real change of
    // the buttons.
    for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        shown->radioAction(c.choice)->setChecked(true);
        for (const char *name : {"labEmail", "labEmail2", "txtEmail"})
            EXPECT_EQ(shown->findChild<QWidget *>(name)->isEnabled(), c.email) << name;
        for (const char *name : {"labComment", "txtComment"})
            EXPECT_EQ(shown->findChild<QWidget *>(name)->isEnabled(), c.comment) << name;
    }
    EXPECT_TRUE(shown->btnOK()->isDefault());
}

TEST_F(ErrorWindow, TheMailOfEachChoiceAndTheAddressKeptOnlyWhenSent)
{
    struct Case
    {
        int choice;
        QString bodyStart; // lines before the report
        bool mailed, stored;
    };
    // An address is typed in all three cases, but choice 0 must neither mail nor store it. In the
    // other two, the lines before the report end with two empty lines.
    const Case cases[] = {
        {0, "", false, false},
        {1, "Email: me@example.org\r\n\r\n\r\n", true, true},
        {2, "Email: me@example.org\r\nComments: I was\r\nsending a file\r\n\r\n\r\n", true, true},
    };
    for (const Case &c : cases) {
        // The address stored by the case before is cleared; otherwise a case that failed to store
        // its own would still pass.
        app.Pref_UserEmail.clear();
        mail.opened.clear();
        winErr *shown = window();
        shown->txtEmail()->setText("me@example.org");
        // The line break typed here is a bare newline, and the mail body must carry it as a
        // carriage return and newline.
        shown->txtComment()->setPlainText("I was\nsending a file");
        shown->radioAction(c.choice)->setChecked(true);
        shown->btnOK()->click();
        // Deletes the closed window, so the next round's window() builds a new one with the
        // default choice.
        flushDeletes();
        EXPECT_FALSE(winErr::exists());
        EXPECT_EQ(app.Pref_UserEmail, c.stored ? "me@example.org" : "") << c.choice;
        ASSERT_EQ(mail.opened.size(), c.mailed ? 1 : 0);
        if (!c.mailed)
            continue;
        const Mail sent = decode(mail.opened[0]);
        EXPECT_EQ(sent.to, SystemModule::FeedbackAddress);
        EXPECT_EQ(sent.subject, "Brenvale Crash Report");
        // One empty line separates report and stack, and no line break follows the last stack
        // line.
        EXPECT_EQ(sent.body, c.bodyStart +
                                 "Date: 2024-03-05 07:08:09\r\nException Type: std::bad_alloc\r\n"
                                 "\r\nOpen Terminals:\r\n\r\nCall Stack:\r\nwinTerm::Tick()");
    }
    // The stored address comes back in the next window.
    EXPECT_EQ(window()->txtEmail()->text(), "me@example.org");
}

TEST_F(ErrorWindow, AnEmptyAddressAndTheSecondChoiceWithAComment)
{
    winErr *shown = window();
    // The text is entered while choice 2 allows a comment. Switching to choice 1 disables the
    // field but doesn't have to empty it, so the mail must go by the choice and not by the field's
    // content.
    shown->txtComment()->setPlainText("typed before the switch");
    shown->radioAction(1)->setChecked(true);
    shown->btnOK()->click();
    ASSERT_EQ(mail.opened.size(), 1);
    const QString body = decode(mail.opened[0]).body;
    // Without an address the "Email: " line stays, with nothing after the space.
    EXPECT_TRUE(body.startsWith("Email: \r\n\r\n\r\nDate: ")) << body.toStdString();
    EXPECT_FALSE(body.contains("Comments"));
}

TEST_F(ErrorWindow, ALongReportIsCutWithANoteThatNamesTheFile)
{
    // 600 lines of at least 40 characters make some 24,000 before encoding, far more than the link
    // is expected to hold.
    QStringList longStack = {"Call Stack:"};
    for (int i = 0; i < 600; ++i)
        longStack << QString("Frame%1::function( const QString &, int )").arg(i);
    const QString link = SystemModule::MailLink("Brenvale Crash Report", {"Email: a@b.c", ""},
                                                report, longStack, "/home/u/crash_report.txt");
    EXPECT_LE(link.size(), SystemModule::longestMailLink);
    // The limit counts encoded characters, where a line break takes six and a space three. The
    // lower bound makes sure the cut uses the room: fewer than 200 characters may stay unused.
    EXPECT_GT(link.size(), SystemModule::longestMailLink - 200);
    // The link is percent-encoded already, so it is parsed as such and not as readable text.
    const Mail sent = decode(QUrl::fromEncoded(link.toLatin1()));
    EXPECT_EQ(sent.subject, "Brenvale Crash Report");
    EXPECT_TRUE(sent.body.startsWith("Email: a@b.c\r\n\r\n\r\nDate: 2024-03-05 07:08:09"));
    EXPECT_TRUE(sent.body.endsWith("\r\n\r\n[The report is cut here. The whole report is in "
                                   "/home/u/crash_report.txt]"))
        << sent.body.right(200).toStdString();
    // The cut takes from the end: the first frame stays and the last is gone.
    EXPECT_TRUE(sent.body.contains("Frame0::function"));
    EXPECT_FALSE(sent.body.contains("Frame599::function"));
    // A short report stays whole.
    const QString whole = SystemModule::MailLink("S", {}, report, stack, "file");
    EXPECT_FALSE(decode(QUrl::fromEncoded(whole.toLatin1())).body.contains("cut here"));
}

TEST_F(ErrorWindow, ShowErrorUnderTheDialogHookIsLoggedAndAnswered)
{
    // ShowError() gets the report and the stack itself, so the window is taken from instance() and
    // not from the fixture's window().
    winErr *shown = winErr::instance();
    shown->ShowError(report, stack);
    const QList<QJsonObject> logged = dialogs.entries();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0]["title"].toString(), "Brenvale - Exception");
    EXPECT_EQ(logged[0]["message"].toString(), winErr::headerText());
    // The logged explanation is the report followed by the stack, joined with plain newlines and
    // without the empty line the mail puts between them.
    EXPECT_EQ(logged[0]["explanation"].toString(), report.join('\n') + "\n" + stack.join('\n'));
    EXPECT_EQ(logged[0]["default"].toString(), "OK");
    EXPECT_EQ(mail.opened.size(), 1); // the default choice sends the report with feedback
    flushDeletes();
    EXPECT_FALSE(winErr::exists());
}

#include "test_ErrorWindow.moc"
