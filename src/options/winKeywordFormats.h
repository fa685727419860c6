#pragma once

#include "options/ValueDialog.h"

#include <memory>

class KeywordFormatSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class SmartColorWell;

// Edits one keyword highlighting rule of the options dialog's list: its text, colour, styles,
// case sensitivity and whether the style runs to the line's end, with a live preview. OK writes
// the rule (the object the list row holds) and asks the owner to rewrite its rows; Cancel writes
// nothing. Neither works while the colour well's picker is open.
class winKeywordFormats : public ValueDialog
{
    Q_OBJECT

public:
    winKeywordFormats(DialogOwner *owner, std::shared_ptr<KeywordFormatSet> rule);

    QPushButton *btnCancel() const { return mCancel; }
    QPushButton *btnOK() const { return mOK; }
    QLabel *labText() const { return mLabText; }
    QLineEdit *txtText() const { return mText; }
    QLabel *labColor() const { return mLabColor; }
    SmartColorWell *cColor() const { return mColor; }
    QCheckBox *chkBold() const { return mBold; }
    QLabel *labPreview() const { return mPreview; }
    QCheckBox *chkItalic() const { return mItalic; }
    QCheckBox *chkUnderline() const { return mUnderline; }
    QCheckBox *chkFormatLine() const { return mFormatLine; }
    QCheckBox *chkCaseSensitive() const { return mCaseSensitive; }

    void UpdatePreview();
    void btnOK_Action();
    void btnCancel_Action();
    void reject() override { btnCancel_Action(); }

private:
    void buildForm();
    void buildLayout();
    void Event_Open();
    // The colour picker is still open: says so and returns true.
    bool pickerStillOpen();

    std::shared_ptr<KeywordFormatSet> mKeywordFormat;
    QPushButton *mCancel = nullptr;
    QPushButton *mOK = nullptr;
    QLabel *mLabText = nullptr;
    QLineEdit *mText = nullptr;
    QLabel *mLabColor = nullptr;
    SmartColorWell *mColor = nullptr;
    QCheckBox *mBold = nullptr;
    QLabel *mPreview = nullptr;
    QCheckBox *mItalic = nullptr;
    QCheckBox *mUnderline = nullptr;
    QCheckBox *mFormatLine = nullptr;
    QCheckBox *mCaseSensitive = nullptr;
};
