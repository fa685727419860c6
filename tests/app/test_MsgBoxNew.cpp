/*
 * Checks how a flag word, a text and a set of buttons become one platform dialog request, and how
 * the pressed button becomes a result. Each test puts a Responder in place, calls
 * Globals::MsgBoxNew or shows a MyMessageDialog, and then compares the request that the Responder
 * kept. The hook is set through a free function and not per dialog, so a Responder has to be alive
 * while the dialog is shown.
 */
#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "platform/MessageDialog.h"

#include <gtest/gtest.h>

namespace {

// Answers every dialog by pressing the button with the given caption, and keeps the request.
class Responder
{
public:
    explicit Responder(QString press)
        : mPress(std::move(press))
    {
        // The lambda holds this, so the object must not be moved or die while the hook is set; the
        // destructor takes the hook out.
        Platform::setDialogResponder([this](const Platform::DialogRequest &request) {
            shown.append(request);
            // indexOf gives -1 when no button has the caption, which stands for a dialog closed
            // without a choice.
            return int(request.buttons.indexOf(mPress));
        });
    }
    ~Responder() { Platform::setDialogResponder(nullptr); }
    QList<Platform::DialogRequest> shown;

private:
    QString mPress;
};

QString defaultCaption(const Platform::DialogRequest &request)
{
    // value() gives an empty string for an index out of range, so a request without a default
    // button matches an empty caption.
    return request.buttons.value(request.defaultButton);
}

} // namespace

TEST(MsgBoxNew, FlagWordsTable)
{
    using Icon = Platform::DialogIcon;
    struct Case
    {
        int flags;
        QStringList buttons;
        QString defaultButton; // empty: none
        Icon icon;
        QString press;
        // The number goes with the caption and not with its place: Cancel gives 2 and No gives 7
        // in whichever set they appear.
        int result;
    };
    // Adding 0x100 moves the default on by one: 0x21 starts on OK, 0x121 on Cancel, and 0x221
    // finds no third button and has none. The count does not follow the order of the list: 0x02
    // defaults to Abort although Retry stands first.
    const QList<Case> cases = {
        {0x00, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x100, {"OK"}, "", Icon::None, "OK", 1},
        {0x21, {"OK", "Cancel"}, "OK", Icon::Question, "Cancel", 2},
        {0x121, {"OK", "Cancel"}, "Cancel", Icon::Question, "OK", 1},
        {0x221, {"OK", "Cancel"}, "", Icon::Question, "OK", 1},
        {0x24, {"Yes", "No"}, "Yes", Icon::Question, "No", 7},
        {0x02, {"Retry", "Abort", "Ignore"}, "Abort", Icon::None, "Ignore", 5},
        {0x102, {"Retry", "Abort", "Ignore"}, "Retry", Icon::None, "Abort", 3},
        {0x202, {"Retry", "Abort", "Ignore"}, "Ignore", Icon::None, "Retry", 4},
        {0x03, {"Yes", "Cancel", "No"}, "Yes", Icon::None, "Yes", 6},
        {0x203, {"Yes", "Cancel", "No"}, "No", Icon::None, "Cancel", 2},
        {0x303, {"Yes", "Cancel", "No"}, "", Icon::None, "No", 7},
        {0x05, {"Retry", "Cancel"}, "Retry", Icon::None, "Retry", 4},
        {0x205, {"Retry", "Cancel"}, "", Icon::None, "Cancel", 2},
        {0x10, {"OK"}, "OK", Icon::Stop, "OK", 1},
        {0x30, {"OK"}, "OK", Icon::Caution, "OK", 1},
        {0x48, {"OK"}, "OK", Icon::Note, "OK", 1},
        {0x408, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x50, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x60, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x70, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x06, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x07, {"OK"}, "OK", Icon::None, "OK", 1},
        {0x21, {"OK", "Cancel"}, "OK", Icon::Question, "(closed)", -1},
    };
    for (const Case &c : cases) {
        // The caption is part of the trace because 0x21 occurs twice, once with Cancel and once
        // closed.
        SCOPED_TRACE(QString::number(c.flags, 16).toStdString() + " " + c.press.toStdString());
        Responder responder(c.press);
        EXPECT_EQ(Globals::MsgBoxNew("text", c.flags, "title"), c.result);
        // This must stop the test on failure, since first() needs a list that is not empty.
        ASSERT_EQ(responder.shown.size(), 1);
        const Platform::DialogRequest &shown = responder.shown.first();
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(defaultCaption(shown), c.defaultButton);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.title, "title");
    }
}

TEST(MsgBoxNew, TextSplitsIntoMessageAndExplanation)
{
    struct Case
    {
        QString text;
        QString message;
        QString explanation;
    };
    // The text is cut at the first two line feeds in a row, and the explanation ends at the next
    // such pair, so C is dropped from the third row. With three line feeds the third one opens the
    // explanation.
    const QList<Case> cases = {
        {"A\n\nB", "A", "B"},     {"A\nB", "A\nB", ""}, {"A\n\nB\n\nC", "A", "B"},
        {"A\n\n\nB", "A", "\nB"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        Responder responder("OK");
        Globals::MsgBoxNew(c.text, 0, "t");
        ASSERT_EQ(responder.shown.size(), 1);
        EXPECT_EQ(responder.shown[0].message, c.message);
        EXPECT_EQ(responder.shown[0].explanation, c.explanation);
    }
}

TEST(MsgBoxNew, OneArgumentFormShowsTheWholeText)
{
    Responder responder("OK");
    // With flags and title left out, a blank line does not split the text.
    Globals::MsgBoxNew("A\n\nB");
    ASSERT_EQ(responder.shown.size(), 1);
    EXPECT_EQ(responder.shown[0].message, "A\n\nB");
    EXPECT_TRUE(responder.shown[0].explanation.isEmpty());
    EXPECT_TRUE(responder.shown[0].title.isEmpty());
}

TEST(MyMessageDialog, ResultIsTheSlotOfThePressedButton)
{
    MyMessageDialog dialog;
    dialog.ActionButton.Caption = "Set Preferences";
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = "Use Defaults";
    {
        // The inner scope removes this responder before the next one is set; otherwise its
        // destructor would clear the newer hook.
        Responder responder("Use Defaults");
        EXPECT_EQ(dialog.ShowModal(), MyMessageDialog::Pressed::Alternate);
        EXPECT_EQ(responder.shown[0].buttons, QStringList({"Set Preferences", "Use Defaults"}));
        EXPECT_EQ(responder.shown[0].escapeButton, -1);
    }
    {
        Responder responder("Set Preferences");
        EXPECT_EQ(dialog.ShowModalWithin(nullptr), MyMessageDialog::Pressed::Action);
    }
    // The caption is not set here, so "Cancel" is the button's own default. It goes between the
    // other two and moves Alternate from index 1 to 2, so the result must come from the slot and
    // not from the index.
    dialog.CancelButton.Visible = true;
    Responder responder("Cancel");
    EXPECT_EQ(dialog.ShowModal(), MyMessageDialog::Pressed::Cancel);
    EXPECT_EQ(responder.shown[0].buttons,
              QStringList({"Set Preferences", "Cancel", "Use Defaults"}));
    EXPECT_EQ(responder.shown[0].escapeButton, 1);
}
