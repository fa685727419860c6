/*
 * Builds the crash report window and carries the user's choice through to sending. The constructor
 * lays out the controls and then fills in the stored address; ShowError supplies the report and
 * runs the window, or puts the same text to the dialog hook when dialogs are headless. OK leads to
 * btnOK_Action, which reads the selected radio button, calls SendReport unless the choice is 0,
 * and closes. The report lists set in ShowError are what SendReport later passes on, so ShowError
 * has to come first.
 */
#include "windows/winErr.h"

#include "common/AppPictures.h"
#include "diagnostics/SystemModule.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "terminal/ProgressWheel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The object name lets a label be looked up later, as ShowError does for the icon. Small text is
// 85% of the inherited size, so 10 points become 8.5.
QLabel *makeLabel(const char *name, const QString &text, bool small, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (small) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

} // namespace

// The controls must exist before Event_Open writes the address into mEmail.
winErr::winErr()
{
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

QString winErr::headerText()
{
    return QStringLiteral("Brenvale encountered a problem and needs to close.\nWe are sorry for "
                          "the Inconvenience.");
}

QWidget *winErr::headerRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("AppIconCanvas"));
    icon->setFixedSize(64, 64);
    auto *header = makeLabel("cvText1", headerText(), false, row);
    // The design's 14 points, where a point is a pixel; long lines wrap at the width.
    QFont font = header->font();
    font.setPixelSize(16);
    font.setBold(true);
    header->setFont(font);
    header->setWordWrap(true);
    layout->addWidget(icon);
    layout->addSpacing(12);
    // The stretch factor gives the text all the width the icon leaves, which sets where it wraps.
    layout->addWidget(header, 1);
    return row;
}

QWidget *winErr::bottomRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    mStatus = makeLabel("labStatus", QStringLiteral("Sending report..."), true, row);
    mStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The status text and the wheel stay hidden until SendReport shows them.
    mStatus->hide();
    mWheel = new ProgressWheel(row);
    mWheel->setObjectName(QStringLiteral("pwStatus"));
    mWheel->hide();
    mOK = new QPushButton(QStringLiteral("OK"), row);
    mOK->setObjectName(QStringLiteral("btnOK"));
    mOK->setDefault(true);
    mOK->setMinimumWidth(80);
    connect(mOK, &QPushButton::clicked, this, &winErr::btnOK_Action);
    layout->addStretch(1);
    layout->addWidget(mStatus);
    layout->addWidget(mWheel);
    layout->addWidget(mOK);
    return row;
}

void winErr::CreateControls()
{
    setObjectName(QStringLiteral("winErr"));
    setWindowTitle(QStringLiteral("Exception"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 16);
    layout->addWidget(headerRow());
    layout->addWidget(
        makeLabel("labTellUs", QStringLiteral("Please tell us about this problem."), false, this));
    // The order matters: a caption's position is the number selectedAction returns and the other
    // methods test.
    const char *captions[] = {"Don't send an error report",
                              "Send an error report (prepared automatically)",
                              "Send the report and add your own feedback"};
    for (int i = 0; i < 3; ++i) {
        // The window itself is the parent of all three buttons, although each sits in its own
        // layout. Radio buttons exclude one another among siblings, so separate parent widgets
        // would let several be checked at once.
        mRadio[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        mRadio[i]->setObjectName(QStringLiteral("radioAction(%1)").arg(i));
        // A change of choice emits toggled twice, for the button going off and the one coming on.
        // Acting on the second alone refreshes the contact fields once.
        connect(mRadio[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radioAction_Action();
        });
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(10, 0, 0, 0);
        indent->addWidget(mRadio[i]);
        layout->addLayout(indent);
    }
    auto *contact = new QGridLayout;
    contact->setContentsMargins(20, 6, 0, 0);
    QLabel *labEmail = makeLabel("labEmail",
                                 QStringLiteral("(Optional) Your contact e-mail "
                                                "address:"),
                                 true, this);
    mEmail = new QLineEdit(this);
    mEmail->setObjectName(QStringLiteral("txtEmail"));
    mEmail->setMinimumWidth(259);
    QLabel *labEmail2 =
        makeLabel("labEmail2", QStringLiteral("We will only e-mail you if we need more details."),
                  true, this);
    QLabel *labComment = makeLabel(
        "labComment", QStringLiteral("(Optional) Describe what you were doing at the time:"), true,
        this);
    mComment = new QTextEdit(this);
    mComment->setObjectName(QStringLiteral("txtComment"));
    mComment->setAcceptRichText(false);
    mComment->setFixedHeight(65);
    auto *labReport = makeLabel("labReport", QStringLiteral("Report:"), true, this);
    mReport = new QTextEdit(this);
    mReport->setObjectName(QStringLiteral("txtReport"));
    mReport->setReadOnly(true);
    mReport->setAcceptRichText(false);
    contact->addWidget(labEmail, 0, 0, 1, 2);
    contact->addWidget(mEmail, 1, 0);
    contact->addWidget(labEmail2, 1, 1);
    contact->addWidget(labComment, 2, 0, 1, 2);
    contact->addWidget(mComment, 3, 0, 1, 2);
    contact->addWidget(labReport, 4, 0, 1, 2);
    contact->addWidget(mReport, 5, 0, 1, 2);
    // The report's row takes the spare height, so enlarging the window enlarges the report while
    // the comment box keeps its 65 pixels.
    contact->setRowStretch(5, 1);
    contact->setColumnStretch(1, 1);
    layout->addLayout(contact, 1);
    layout->addWidget(bottomRow());
    // radioAction_Action goes by position here: the first three entries belong to the address,
    // those from index 3 on to the comment. The list is filled before the button is checked
    // because that check already runs radioAction_Action.
    mContactControls = {labEmail, labEmail2, mEmail, labComment, mComment};
    mRadio[2]->setChecked(true);
    setTabOrder(mRadio[0], mRadio[1]);
    setTabOrder(mRadio[1], mRadio[2]);
    setTabOrder(mRadio[2], mEmail);
    setTabOrder(mEmail, mComment);
    // OK comes straight after the comment in the tab order, ahead of the long read-only report.
    setTabOrder(mComment, mOK);
    setTabOrder(mOK, mReport);
    resize(600, 548);
    setMinimumSize(64, 64);
}

// A crash can come when there is no AppState; the address field then stays empty.
void winErr::Event_Open()
{
    if (const AppState *app = AppState::instance())
        mEmail->setText(app->Pref_UserEmail);
}

// Falls back to 0, sending nothing, if no button is checked.
int winErr::selectedAction() const
{
    for (int i = 2; i >= 0; --i) {
        if (mRadio[i]->isChecked())
            return i;
    }
    return 0;
}

void winErr::radioAction_Action()
{
    const int choice = selectedAction();
    for (int i = 0; i < mContactControls.size(); ++i) {
        // The address goes with both ways of sending, the comment only with feedback.
        const bool comment = i >= 3;
        // With choice 1, entries 0 to 2 are enabled and 3 and 4 are not; choice 2 enables all five
        // and choice 0 none.
        mContactControls.at(i)->setEnabled(choice == 2 || (choice == 1 && !comment));
    }
}

void winErr::ShowError(const QStringList &systemInfo, const QStringList &callStack)
{
    mSystemInfo = systemInfo;
    mCallStack = callStack;
    setWindowTitle(QStringLiteral("Brenvale - Exception"));
    findChild<QLabel *>(QStringLiteral("AppIconCanvas"))->setPixmap(AppPictures::applicationIcon());
    // Lists {a, b} and {c} show as three lines, a, b and c.
    mReport->setPlainText(systemInfo.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                          callStack.join(QLatin1Char('\n')));
    if (!Platform::dialogsHeadless()) {
        // With delete-on-close set, QDialog deletes the window before exec returns. No member may
        // be touched after this call, hence the immediate return.
        exec();
        return;
    }
    Platform::DialogRequest request;
    request.title = windowTitle();
    request.message = headerText();
    request.explanation = mReport->toPlainText();
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.icon = Platform::DialogIcon::Stop;
    // Index 0 is the single OK button, which takes the same path as a click. With another answer
    // nothing is sent and the window just closes.
    if (Platform::showDialog(request) == 0)
        btnOK_Action();
    close();
}

void winErr::btnOK_Action()
{
    const int choice = selectedAction();
    if (choice != 0) {
        // The report goes out before the preferences are touched, so trouble in saving the address
        // cannot hold it back.
        SendReport();
        // The address is kept only by someone who chose to send it.
        try {
            if (AppState *app = AppState::instance()) {
                // Whatever the field holds replaces the stored address, so an emptied field clears
                // it.
                app->Pref_UserEmail = mEmail->text();
                app->WritePrefs();
            }
        } catch (...) {
        }
    }
    close();
}

void winErr::SendReport()
{
    // Disabled first so that a second click cannot send the report again; nothing in this class
    // enables it afterwards.
    mOK->setEnabled(false);
    mWheel->show();
    // repaint draws at once. An ordinary update would wait for the event loop, which is not
    // reached again before SendFeedback is called.
    mWheel->repaint();
    mStatus->show();
    mStatus->repaint();
    mContactInfo.clear();
    // Choice 2 gives three entries (address, comment, an empty string) and choice 1 gives two
    // (address, an empty string). The labels are added even when the fields are blank.
    if (selectedAction() == 2) {
        mContactInfo << QStringLiteral("Email: ") + mEmail->text()
                     << QStringLiteral("Comments: ") + mComment->toPlainText() << QString();
    } else if (selectedAction() == 1) {
        mContactInfo << QStringLiteral("Email: ") + mEmail->text() << QString();
    }
    // mReportFile is not set in this class, so it is passed on as the code that opened the window
    // left it.
    SystemModule::SendFeedback(QStringLiteral("Brenvale Crash Report"), mContactInfo, mSystemInfo,
                               mCallStack, mReportFile);
}
