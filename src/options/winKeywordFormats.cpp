/*
 * Runs the form that edits one keyword rule, from building its widgets to writing the rule back.
 * The constructor builds and connects the widgets, then Event_Open() copies the rule into them.
 * From there edits live in the widgets alone: UpdatePreview() restyles the sample from what they
 * show, and the rule is untouched until btnOK_Action() copies the values back. The rule is shared
 * through its pointer, so that write reaches whoever else holds it.
 */
#include "options/winKeywordFormats.h"

#include "common/Globals.h"
#include "controls/SmartColorWell.h"
#include "receive/KeywordFormatSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QCheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// The rule must not be null, because Event_Open() dereferences it unchecked. buildForm() has to
// run before Event_Open(), which fills the widgets it creates.
winKeywordFormats::winKeywordFormats(DialogOwner *owner, std::shared_ptr<KeywordFormatSet> rule)
    : ValueDialog(owner, QStringLiteral("Keyword Format"))
    , mKeywordFormat(std::move(rule))
{
    appendOwnerTerminalTitle();
    buildForm();
    Event_Open();
}

void winKeywordFormats::buildForm()
{
    mCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), false);
    mOK = addButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true);
    mLabText = makeLabel(QStringLiteral("labText"), QStringLiteral("Text:"), false);
    mText = new QLineEdit(this);
    mText->setObjectName(QStringLiteral("txtText"));
    mLabColor = makeLabel(QStringLiteral("labColor"), QStringLiteral("Color:"), false);
    mColor = new SmartColorWell(this);
    mColor->setObjectName(QStringLiteral("cColor"));
    // Keeps the well out of the Tab order, which goes from the text field straight to Bold.
    mColor->setFocusPolicy(Qt::NoFocus);
    mColor->EnableColorDrag = false;
    mColor->setFixedSize(64, 22);
    mBold = checkBox(QStringLiteral("chkBold"), QStringLiteral("Bold"), this);
    mPreview = makeLabel(QStringLiteral("labPreview"), QStringLiteral("Preview"), false);
    mPreview->setAlignment(Qt::AlignCenter);
    mItalic = checkBox(QStringLiteral("chkItalic"), QStringLiteral("Italic"), this);
    mUnderline = checkBox(QStringLiteral("chkUnderline"), QStringLiteral("Underline"), this);
    mFormatLine = checkBox(QStringLiteral("chkFormatLine"),
                           QStringLiteral("Apply format to line ending"), this);
    mFormatLine->setToolTip(QStringLiteral(
        "Apply format to line ending\n\nIf checked, the keyword formatting will be applied to not "
        "only the keyword as well as the following text until the end of the line."));
    mCaseSensitive =
        checkBox(QStringLiteral("chkCaseSensitive"), QStringLiteral("Case Sensitive"), this);

    connect(mOK, &QPushButton::clicked, this, &winKeywordFormats::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &winKeywordFormats::btnCancel_Action);
    connect(mText, &QLineEdit::textChanged, this, &winKeywordFormats::UpdatePreview);
    connect(mColor, &SmartColorWell::ColorChange, this, &winKeywordFormats::UpdatePreview);
    // clicked comes from the user and not from setChecked(), so loading the boxes in Event_Open()
    // does not redraw the preview. textChanged does fire on setText(), before the boxes are
    // loaded, which is why Event_Open() calls UpdatePreview() itself afterwards.
    for (QCheckBox *box : {mBold, mItalic, mUnderline})
        connect(box, &QCheckBox::clicked, this, &winKeywordFormats::UpdatePreview);
    buildLayout();
}

void winKeywordFormats::buildLayout()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(13);
    grid->setVerticalSpacing(8);
    grid->addWidget(mPreview, 0, 0, 1, 3);
    grid->setRowMinimumHeight(1, 11);
    grid->addWidget(mLabText, 2, 0);
    grid->addWidget(mText, 2, 1, 1, 2);
    grid->addWidget(mLabColor, 3, 0);
    grid->addWidget(mColor, 3, 1, Qt::AlignLeft);
    grid->addWidget(mBold, 4, 0);
    grid->addWidget(mItalic, 4, 1);
    grid->addWidget(mUnderline, 4, 2);
    grid->addWidget(mCaseSensitive, 5, 0, 1, 3);
    grid->addWidget(mFormatLine, 6, 0, 1, 3);
    // Row 7 is empty and takes the spare height, which holds the buttons in row 8 at the bottom.
    grid->setRowStretch(7, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(mCancel);
    buttons->addWidget(mOK);
    grid->addLayout(buttons, 8, 0, 1, 3);
    setTabOrder(mCancel, mOK);
    setTabOrder(mOK, mText);
    setTabOrder(mText, mBold);
    setTabOrder(mBold, mItalic);
    setTabOrder(mItalic, mUnderline);
    setTabOrder(mUnderline, mFormatLine);
    setTabOrder(mFormatLine, mCaseSensitive);
    fixSize(QSize(280, 260));
}

void winKeywordFormats::Event_Open()
{
    const KeywordFormatSet &rule = *mKeywordFormat;
    mText->setText(rule.Text);
    mColor->ColorSelected = rule.TextColor;
    mColor->update();
    mBold->setChecked(rule.Bold);
    mItalic->setChecked(rule.Italic);
    mUnderline->setChecked(rule.Underline);
    mCaseSensitive->setChecked(rule.CaseSensitive);
    mFormatLine->setChecked(rule.FormatLine);
    // The preview starts in the rule's own style; a rule without text keeps the word "Preview".
    UpdatePreview();
    // Must follow UpdatePreview(), which has just copied the empty text into the label. The word
    // lasts until the next preview update: ticking Bold with the field still empty blanks it.
    if (rule.Text.isEmpty())
        mPreview->setText(QStringLiteral("Preview"));
    mText->setFocus();
    openAboveKeptOnTop();
}

void winKeywordFormats::UpdatePreview()
{
    mPreview->setText(mText->text());
    // The palette and font are copied, altered and set back, so the label keeps its other colours
    // and its font family and size.
    QPalette palette = mPreview->palette();
    palette.setColor(QPalette::WindowText, mColor->ColorSelected);
    mPreview->setPalette(palette);
    QFont font = mPreview->font();
    font.setBold(mBold->isChecked());
    font.setItalic(mItalic->isChecked());
    font.setUnderline(mUnderline->isChecked());
    mPreview->setFont(font);
}

bool winKeywordFormats::pickerStillOpen()
{
    if (!mColor->pickingColor)
        return false;
    Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
    return true;
}

void winKeywordFormats::btnOK_Action()
{
    if (pickerStillOpen())
        return;
    // All fields are stored before the owner is told, since its rows are rewritten from the rule.
    // The text goes in as typed, neither trimmed nor checked for being empty.
    KeywordFormatSet &rule = *mKeywordFormat;
    rule.Text = mText->text();
    rule.TextColor = mColor->ColorSelected;
    rule.Bold = mBold->isChecked();
    rule.Italic = mItalic->isChecked();
    rule.Underline = mUnderline->isChecked();
    rule.CaseSensitive = mCaseSensitive->isChecked();
    rule.FormatLine = mFormatLine->isChecked();
    owner()->UpdateKeywordsList();
    accept();
}

void winKeywordFormats::btnCancel_Action()
{
    if (pickerStillOpen())
        return;
    // The qualified call is needed: this class's reject() leads back here, so a plain reject()
    // would recurse without end.
    QDialog::reject();
}
