/*
 * Checks the editor for one keyword rule: what it shows, how its preview follows the controls, and
 * when the rule itself changes. The fixture and the editor hold the same KeywordFormatSet through
 * a shared_ptr, so the tests see a write by looking at their own rule. Edits stay in the controls
 * and the preview until OK, which writes the fields and has the owner update its keyword list.
 * While the colour picker is open, OK and Cancel merely log a message.
 */
#include "DialogLog.h"
#include "Gone.h"
#include "StandInOwner.h"
#include "TabOrder.h"

#include "controls/SmartColorWell.h"
#include "options/winKeywordFormats.h"
#include "receive/KeywordFormatSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Gathers what the preview label shows, so that one comparison covers text, colour and styles. The
// member order matters, because the braces in previewOf() and in the tests fill the members by
// position.
struct Preview
{
    QString text;
    QColor color;
    bool bold, italic, underline;
    bool operator==(const Preview &) const = default;
};

// Reads the label's own font and palette, not the editor's controls, so a control that failed to
// update the preview is noticed.
Preview previewOf(winKeywordFormats *editor)
{
    const QLabel *label = editor->labPreview();
    const QFont font = label->font();
    return {label->text(), label->palette().color(QPalette::WindowText), font.bold(), font.italic(),
            font.underline()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Preview. Without it a failed comparison would print raw bytes.
void PrintTo(const Preview &p, std::ostream *os)
{
    *os << p.text.toStdString() << ' ' << p.color.name().toStdString() << ' ' << p.bold << p.italic
        << p.underline;
}

class KeywordEditor : public ::testing::Test
{
protected:
    // Bold and FormatLine are on and the other switches off, so the form test sees both states of
    // a box. The two blanks in the owner's name must reach the window title unchanged.
    KeywordEditor()
        : owner(DialogOwner::Kind::Options, "Modem  Port")
    {
        rule = std::make_shared<KeywordFormatSet>();
        rule->Text = "ERROR";
        rule->TextColor = QColor(200, 0, 0);
        rule->Bold = true;
        rule->FormatLine = true;
    }

    winKeywordFormats *open()
    {
        auto *editor = new winKeywordFormats(&owner, rule);
        editor->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        return editor;
    }

    DialogLog dialogs;
    StandInOwner owner;
    std::shared_ptr<KeywordFormatSet> rule;
};

} // namespace

TEST_F(KeywordEditor, FormShowsTheRule)
{
    QPointer<winKeywordFormats> editor = open();
    EXPECT_EQ(editor->windowTitle(), "Keyword Format (Modem  Port)");
    EXPECT_GE(editor->width(), 280);
    EXPECT_GE(editor->height(), 260);
    EXPECT_EQ(editor->labText()->text(), "Text:");
    EXPECT_EQ(editor->labColor()->text(), "Color:");
    EXPECT_EQ(editor->chkFormatLine()->text(), "Apply format to line ending");
    EXPECT_EQ(editor->chkFormatLine()->toolTip(),
              "Apply format to line ending\n\nIf checked, the keyword formatting will be applied "
              "to not only the keyword as well as the following text until the end of the line.");
    EXPECT_EQ(editor->chkCaseSensitive()->text(), "Case Sensitive");
    EXPECT_EQ(editor->cColor()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(editor->cColor()->EnableColorDrag);
    EXPECT_TRUE(editor->btnOK()->isDefault());
    EXPECT_EQ(editor->txtText()->text(), "ERROR");
    EXPECT_EQ(editor->cColor()->ColorSelected, QColor(200, 0, 0));
    EXPECT_TRUE(editor->chkBold()->isChecked());
    EXPECT_FALSE(editor->chkItalic()->isChecked());
    EXPECT_FALSE(editor->chkUnderline()->isChecked());
    EXPECT_FALSE(editor->chkCaseSensitive()->isChecked());
    EXPECT_TRUE(editor->chkFormatLine()->isChecked());
    EXPECT_EQ(previewOf(editor), (Preview{"ERROR", QColor(200, 0, 0), true, false, false}));
    // Cancel, OK, the text, the three styles, then the two switches; the well takes no focus.
    EXPECT_EQ(tabOrder(editor->btnCancel(), 8),
              QList<QWidget *>({editor->btnCancel(), editor->btnOK(), editor->txtText(),
                                editor->chkBold(), editor->chkItalic(), editor->chkUnderline(),
                                editor->chkFormatLine(), editor->chkCaseSensitive()}));
    editor->btnCancel_Action();
}

TEST_F(KeywordEditor, PreviewFollowsTextColourAndStyles)
{
    QPointer<winKeywordFormats> editor = open();
    // Moves the cursor to the end without selecting, so the typed "!" is added to "ERROR" and does
    // not replace a selection.
    editor->txtText()->end(false);
    QTest::keyClicks(editor->txtText(), "!");
    EXPECT_EQ(previewOf(editor).text, "ERROR!");
    editor->cColor()->setColor(QColor(0, 128, 0));
    EXPECT_EQ(previewOf(editor).color, QColor(0, 128, 0));
    // The click goes near the left edge, where the box sits. QTest would otherwise click the
    // widget's centre, which in a wide check box can lie beyond the label and toggle nothing.
    QTest::mouseClick(editor->chkItalic(), Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(editor->chkUnderline(), Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(editor->chkBold(), Qt::LeftButton, {}, QPoint(4, 8));
    // Bold was on in the rule, so its click turned it off, while italic and underline went on.
    // That gives false, true, true.
    const Preview styled{"ERROR!", QColor(0, 128, 0), false, true, true};
    EXPECT_EQ(previewOf(editor), styled);
    // These two switches say where and how a keyword matches, not how it looks, so the preview
    // must stay the same.
    QTest::mouseClick(editor->chkCaseSensitive(), Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(editor->chkFormatLine(), Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(previewOf(editor), styled);
    editor->txtText()->selectAll();
    QTest::keyClick(editor->txtText(), Qt::Key_Backspace);
    EXPECT_EQ(previewOf(editor).text, "");
    // Nothing reached the rule before OK.
    EXPECT_EQ(rule->Text, "ERROR");
    EXPECT_TRUE(rule->Bold);
    QTest::keyClick(editor->txtText(), Qt::Key_Escape);
    EXPECT_TRUE(gone(editor));
    EXPECT_EQ(rule->TextColor, QColor(200, 0, 0));
    EXPECT_FALSE(rule->Italic);
    // After Escape the owner has received no call at all, so a cancelled edit does not refresh its
    // keyword list.
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(KeywordEditor, OkWritesEveryFieldIntoTheSharedRule)
{
    QPointer<winKeywordFormats> editor = open();
    editor->txtText()->setText(" warn = x ");
    editor->cColor()->setColor(QColor(1, 2, 3));
    editor->chkBold()->setChecked(false);
    editor->chkItalic()->setChecked(true);
    editor->chkUnderline()->setChecked(true);
    editor->chkCaseSensitive()->setChecked(true);
    editor->chkFormatLine()->setChecked(false);
    QTest::keyClick(editor->txtText(), Qt::Key_Return);
    // Bold and FormatLine keep their default values here, which must equal the two boxes cleared
    // above. The comparison covers the whole rule, including the outer blanks of the text, which
    // are not trimmed.
    KeywordFormatSet expected;
    expected.Text = " warn = x ";
    expected.TextColor = QColor(1, 2, 3);
    expected.Italic = expected.Underline = expected.CaseSensitive = true;
    EXPECT_EQ(*rule, expected);
    EXPECT_EQ(owner.calls, QStringList{"UpdateKeywordsList"});
    EXPECT_TRUE(gone(editor));

    editor = open();
    editor->txtText()->clear();
    editor->btnOK_Action(); // an empty keyword is kept
    EXPECT_EQ(rule->Text, "");
}

// While the well's colour picker is open, OK and Cancel only say so; once it has returned with a
// colour, OK writes it.
TEST_F(KeywordEditor, NothingClosesWhileThePickerIsOpen)
{
    QPointer<winKeywordFormats> editor = open();
    bool checked = false;
    // The click on the well below does not return until the picker closes, so the checks are
    // queued beforehand and run from the picker's own event loop.
    QTimer::singleShot(0, editor, [&] {
        auto *picker = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda. The flag then stays false, and the
        // ASSERT_TRUE(checked) after the click stops the test itself.
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(editor->cColor()->pickingColor);
        // Each of the two calls logs one message and leaves the editor open, which accounts for
        // the two entries counted later.
        editor->btnOK_Action();
        editor->btnCancel_Action();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(rule->TextColor, QColor(200, 0, 0));
        picker->setCurrentColor(QColor(0, 0, 255));
        picker->accept();
        checked = true;
    });
    QTest::mouseClick(editor->cColor(), Qt::LeftButton, {}, QPoint(20, 11));
    ASSERT_TRUE(checked);
    const QList<QJsonObject> messages = dialogs.entries();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0)["message"].toString(), "Please close ColorPicker window first");
    EXPECT_EQ(messages.at(1)["message"].toString(), "Please close ColorPicker window first");
    EXPECT_FALSE(editor->cColor()->pickingColor);
    EXPECT_EQ(previewOf(editor).color, QColor(0, 0, 255));
    // The picked blue was only in the well and the preview until now; with the picker closed, this
    // OK goes through and writes it.
    editor->btnOK_Action();
    EXPECT_EQ(rule->TextColor, QColor(0, 0, 255));
}
