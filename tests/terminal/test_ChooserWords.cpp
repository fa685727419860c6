// Every file chooser the user meets outside a transfer says what it is for: its title, the caption
// of its action button and the prompt above the list.
#include "TerminalFactory.h"
#include "core/TerminalCore.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "controls/NewBevelButton.h"
#include "options/WinConnOptions.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One chooser request. Kind and words are stored by value, so a test can still compare them after
// the chooser call has returned.
struct Asked
{
    FileChooser::Kind kind;
    FileChooser::Words words;
};

// Records what each chooser was asked with and answers with `answer` (empty: cancelled).
struct RecordingChooser
{
    // The responder captures `this`, so the recorder must stay at one address and be alive for
    // every chooser call it answers. The answer is captured by value. The third responder argument
    // goes unnamed, so nothing here can check it.
    explicit RecordingChooser(QString answer = QString())
    {
        FileChooser::setResponder([this, answer](FileChooser::Kind kind,
                                                 const FileChooser::Words &words, const QString &) {
            asked.push_back({kind, words});
            return answer;
        });
    }
    // The responder is set for FileChooser as a whole, not for one window. It is taken out before
    // `asked` is destroyed, because members go only after the destructor body has run.
    ~RecordingChooser() { FileChooser::setResponder(nullptr); }
    std::vector<Asked> asked;
};

// One row of the table: `run` issues the command on the window, the fields after it are what the
// chooser must be asked with, and `command` only labels a failure.
struct Expected
{
    const char *command;
    std::function<void(winTerm *)> run;
    FileChooser::Kind kind;
    const char *title;
    const char *action;
    const char *prompt;
    // False only for Save Selection, whose text is added to the chosen file. The Open and Folder
    // rows carry true as well, because the field is compared for every kind.
    bool confirmOverwrite;
};

// The button sits in the options dialog, so the dialog is opened first, found as a child of the
// window and waited for until it is on screen. A failed ASSERT leaves only this helper; the caller
// goes on to its own check of the request count.
void pressCapturePath(winTerm *w)
{
    w->DoOptions(false);
    auto *dialog = w->findChild<WinConnOptions *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->btnCapturePath(), Qt::LeftButton);
    dialog->close();
}

} // namespace

TEST(ChooserWords, EveryChooserShowsItsTitleActionAndPrompt)
{
    using K = FileChooser::Kind;
    const Expected table[] = {
        {"Capture Start...", [](winTerm *w) { w->capture().DoStartCapture(); }, K::Save,
         "Capture to Text File", "", "Select a filename and destination for the capture data",
         true},
        {"Capture Append...", [](winTerm *w) { w->capture().DoAppendCapture(); }, K::Open,
         "Select Capture File", "Select Capture File", "Select an existing capture file", true},
        {"Save Selection...", [](winTerm *w) { w->dataViews().SaveText("data"); }, K::Save,
         "Capture to Text File", "", "Select a filename and destination for the data", false},
        {"Save As...", [](winTerm *w) { w->SaveSettings(QStringLiteral("Term"), true, false); },
         K::Save, "Save Connection Options", "",
         "Select a filename and destination for the connection options", true},
        {"Open...", [](winTerm *) { App::instance()->DoOpen(); }, K::Open,
         "Open Connection Options", "", "Select a file", true},
        {"Load Session...", [](winTerm *) { App::instance()->DoLoadSession(); }, K::Open,
         "Open Brenvale Session", "", "Select a file", true},
        {"Save Session As...", [](winTerm *) { App::instance()->DoSaveSession(true); }, K::Save,
         "Save Brenvale Session", "", "Select a filename and destination for the Brenvale session",
         true},
        {"Capture File Location ...", pressCapturePath, K::Folder, "Capture File Path", "Select",
         "Select a location", true},
    };
    TerminalFactory factory;
    winTerm *w = factory.open();
    // With the connection timer stopped, its ticks cannot act on the window between the steps.
    w->ConnectionTimer()->stop();
    QTemporaryDir folder;
    // A saved window, so that a session can be saved.
    w->core().flags().Document = folder.filePath(QStringLiteral("Term.BrenvaleSettings"));
    for (const Expected &e : table) {
        // One recorder for each row, so the count starts from zero. The old one is destroyed at
        // the end of its row, before the next is made; in the other order its destructor would
        // take out the new responder.
        RecordingChooser chooser;
        e.run(w);
        // ASSERT, because front() on an empty vector is undefined. More than one request would
        // mean that the command asked again after it was cancelled.
        ASSERT_EQ(chooser.asked.size(), 1u) << e.command;
        const Asked &a = chooser.asked.front();
        EXPECT_EQ(a.kind, e.kind) << e.command;
        EXPECT_EQ(a.words.title, QString::fromUtf8(e.title)) << e.command;
        EXPECT_EQ(a.words.action, QString::fromUtf8(e.action)) << e.command;
        EXPECT_EQ(a.words.prompt, QString::fromUtf8(e.prompt)) << e.command;
        EXPECT_EQ(a.words.confirmOverwrite, e.confirmOverwrite) << e.command;
    }
}

// Save Text adds to the file it is given; what the file held stays in front.
TEST(ChooserWords, SaveTextAppendsWithoutAReplaceQuestion)
{
    TerminalFactory factory;
    winTerm *w = factory.open();
    w->ConnectionTimer()->stop();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.txt"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old\n");
    // Closing writes the buffered bytes to disk before SaveText adds its own, and lets the same
    // QFile be opened again for reading below.
    existing.close();
    RecordingChooser chooser(path);
    w->dataViews().SaveText("new\n");
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_FALSE(chooser.asked.front().words.confirmOverwrite);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old\nnew\n"));
    // The words told the chooser not to ask about replacing; the empty dialog log shows that the
    // window did not ask by itself either.
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}
