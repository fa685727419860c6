/*
 * Asks for one file name in a small form and hands it to the owner. Both constructors build the
 * form and then fill it from the owner; OK checks the text and either warns and stays open or
 * stores the name and closes.
 */
#include "options/winCaptureFilename.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

winCaptureFilename::winCaptureFilename(TerminalOptionsHost *terminal)
    : ValueDialog(terminal, QStringLiteral("Autocapture Filename"))
{
    buildForm();
    Event_Open();
}

winCaptureFilename::winCaptureFilename(DialogOwner *owner)
    : ValueDialog(owner, QStringLiteral("Autocapture Filename"))
{
    buildForm();
    Event_Open();
}

void winCaptureFilename::buildForm()
{
    mLabel = makeLabel(QStringLiteral("labFilename"),
                       QStringLiteral("Enter a name for the capture file:"), false);
    mField = new QLineEdit(this);
    mField->setObjectName(QStringLiteral("txtFilename"));
    mOK = addButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true);
    connect(mOK, &QPushButton::clicked, this, &winCaptureFilename::btnOK_Action);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 20);
    grid->setVerticalSpacing(12);
    grid->addWidget(mLabel, 0, 0);
    grid->addWidget(mField, 1, 0, 1, 2);
    grid->addWidget(mOK, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    setTabOrder(mField, mOK);
    fixSize(QSize(424, 120));
}

// Needs the controls from buildForm. The proposed name is selected whole, so typing replaces it at
// once.
void winCaptureFilename::Event_Open()
{
    appendTerminalTitle();
    mField->setText(owner()->CustomCaptureName());
    mField->setFocus();
    mField->selectAll();
    openAboveKeptOnTop();
}

// Two dots are refused anywhere, not just as a folder step: "log.txt" passes, "log..txt" and
// "a/log" do not. An empty name passes.
bool winCaptureFilename::isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."));
}

void winCaptureFilename::btnOK_Action()
{
    const QString name = mField->text();
    if (!isPlainName(name)) {
        warn(QStringLiteral("The capture file name must not contain \"/\" or \"..\"."),
             QStringLiteral("The capture file is made in the capture folder: enter a name "
                            "without a folder."));
        return;
    }
    // The owner gets the name before accept(), so it is in place when finished() is emitted.
    owner()->setCustomCaptureName(name);
    accept();
}
