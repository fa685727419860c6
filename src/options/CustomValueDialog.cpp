/*
 * Runs a small modal-style form for one whole number: the constructor builds it from the
 * subclass's description and prefills the field, and each way out stores a result before the
 * dialog closes.
 */
#include "options/CustomValueDialog.h"

#include "controls/NumberField.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CustomValueDialog::CustomValueDialog(DialogOwner *owner, int value, const Form &form)
    : ValueDialog(owner, form.title)
{
    buildForm(form);
    // The field exists only after buildForm(). Selecting its text lets the first key typed replace
    // the old value.
    mField->setText(QString::number(value));
    mField->setFocus();
    mField->selectAll();
    openAboveKeptOnTop();
}

void CustomValueDialog::buildForm(const Form &form)
{
    mLabel = makeLabel(form.labelName, form.labelText, true);
    mField = new NumberField(this);
    mField->setObjectName(form.fieldName);
    mField->AllowDecimals = false;
    mField->LimitRange = true;
    mField->MinVal = form.minVal;
    mField->MaxVal = form.maxVal;
    mField->setFixedWidth(form.fieldWidth);
    mOK = addButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true);
    mCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), false);
    connect(mOK, &QPushButton::clicked, this, &CustomValueDialog::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &CustomValueDialog::btnCancel_Action);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 12, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(mLabel, 0, 0, 1, 2);
    grid->addWidget(mField, 0, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->addWidget(mCancel, 1, 1, Qt::AlignRight);
    grid->addWidget(mOK, 1, 2, Qt::AlignRight);
    // Tab goes from the field to OK and then Cancel, although Cancel stands to the left of OK.
    setTabOrder(mField, mOK);
    setTabOrder(mOK, mCancel);
    fixSize(form.size);
}

void CustomValueDialog::btnOK_Action()
{
    // A refused value stores nothing and leaves the dialog open for another try.
    const std::optional<int> value = accepted(mField->text());
    if (!value)
        return;
    store(*value);
    accept();
}

void CustomValueDialog::btnCancel_Action()
{
    store(-1);
    // The qualified call is needed: this class's reject() calls back into this method and would
    // recurse without end.
    QDialog::reject();
}
