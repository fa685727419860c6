#pragma once

#include "options/ValueDialog.h"

#include <QSize>

#include <optional>

class NumberField;
class QLabel;

// The twin dialogs that ask for one whole number the options dialog's menus do not offer (a baud
// rate, a font size): a prompt, a number field prefilled and selected, OK and Cancel. Cancel
// hands back -1; OK hands back the number, or refuses it with a message where the subclass says.
class CustomValueDialog : public ValueDialog
{
    Q_OBJECT

public:
    QLabel *label() const { return mLabel; }
    NumberField *field() const { return mField; }
    QPushButton *btnOK() const { return mOK; }
    QPushButton *btnCancel() const { return mCancel; }

    void btnOK_Action();
    void btnCancel_Action();
    // Escape and the window's own close count as Cancel.
    void reject() override { btnCancel_Action(); }

protected:
    struct Form
    {
        QString title;
        QSize size;
        QString labelName, labelText, fieldName;
        double minVal = 0, maxVal = 0;
        int fieldWidth = 0;
    };
    CustomValueDialog(DialogOwner *owner, int value, const Form &form);

    // The owner's result property.
    virtual void store(int value) = 0;
    // The value OK hands back, or nothing after a message when it cannot be used.
    virtual std::optional<int> accepted(const QString &text) = 0;

private:
    void buildForm(const Form &form);

    QLabel *mLabel = nullptr;
    NumberField *mField = nullptr;
    QPushButton *mOK = nullptr;
    QPushButton *mCancel = nullptr;
};
