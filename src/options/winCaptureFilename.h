#pragma once

#include "options/ValueDialog.h"

class QLabel;
class QLineEdit;

// Asks for the name of an automatic capture file, prefilled with the name the terminal proposes
// (its CustomCaptureName). OK writes the text back as typed; there is no Cancel. A name that
// would leave the capture folder ("/" or "..") is refused with a message.
class winCaptureFilename : public ValueDialog
{
    Q_OBJECT

public:
    explicit winCaptureFilename(TerminalOptionsHost *terminal);
    explicit winCaptureFilename(DialogOwner *owner);

    QLabel *labFilename() const { return mLabel; }
    QLineEdit *txtFilename() const { return mField; }
    QPushButton *btnOK() const { return mOK; }

    void btnOK_Action();
    // No Cancel: Escape and the window's close do nothing.
    void reject() override {}

    // Whether a typed name stays a plain name inside the capture folder.
    static bool isPlainName(const QString &name);

private:
    void buildForm();
    void Event_Open();

    QLabel *mLabel = nullptr;
    QLineEdit *mField = nullptr;
    QPushButton *mOK = nullptr;
};
