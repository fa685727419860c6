#include "windows/AboutWindow.h"

#include "common/AppPictures.h"
#include "common/Globals.h"
#include "common/WindowPlacement.h"
#include "menus/MenuShortcut.h"
#include "windows/AboutModule.h"
#include "windows/CreditsMarkup.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

namespace {

constexpr int windowWidth = 284;
constexpr int heightWithCredits = 366;
constexpr int heightCompact = 218;
constexpr int creditsSize = 12;

// Sizes are those of the design, where a point is one pixel: the texts fit the fixed layout.
QLabel *makeLabel(const char *name, const char *text, int size, bool bold, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QTextCharFormat formatOf(const CreditsMarkup::Run &run)
{
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    // A size of 0 comes only from a malformed font tag: shown as small as text can be.
    format.setFontPointSize(qMax(1, run.size));
    return format;
}

} // namespace

AboutWindow::AboutWindow()
{
    // An accepted close deletes the window, so a pointer to it must not be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

void AboutWindow::CreateControls()
{
    setObjectName(QStringLiteral("AboutWindow"));
    // CustomizeWindowHint drops the default decorations; only the title and the close button are
    // asked for again, as the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    mIcon = new QLabel(this);
    mIcon->setObjectName(QStringLiteral("AppIconCanvas"));
    mIcon->setGeometry(110, 8, 64, 64);
    mIcon->setFocusPolicy(Qt::NoFocus);
    // The texts given to the labels here are placeholders; SetupWindow replaces them before the
    // window is first shown.
    mName = makeLabel("StatAppName", "kAppName", 16, true, this);
    mName->setGeometry(20, 84, 244, 20);
    mVersion = makeLabel("StatAppVersion", "kAppVersion", 11, false, this);
    mVersion->setGeometry(0, 112, windowWidth, 14);
    mCredits = new QTextEdit(this);
    mCredits->setObjectName(QStringLiteral("EditAppCredits"));
    mCredits->setGeometry(0, 132, windowWidth, 140);
    mCredits->setReadOnly(true);
    mCredits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always present keeps the line width, and so the wrapping, the same for
    // short and long credits.
    mCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The run formats set no colour, so both colours are fixed here together; a dark theme could
    // otherwise leave light text on white.
    mCredits->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: black; }"));
    mCredits->setPlainText(QStringLiteral("Credits\n"));
    mCopyright = makeLabel("StatAppCopyright", "kAppCopyright", 11, false, this);
    mCopyright->setWordWrap(true);
    mCopyright->setGeometry(20, 280, 244, 32);
    auto *close = new QAction(QStringLiteral("&Close Window"), this);
    close->setObjectName(QStringLiteral("FileCloseWindow"));
    close->setShortcut(MenuShortcut::toKeySequence(QStringLiteral("Cmd+W")));
    connect(close, &QAction::triggered, this, &AboutWindow::_FileCloseWindow_Action);
    // The window has no menu to hold the action; its shortcut works only because the action is
    // attached to the window itself.
    addAction(close);
    setFixedSize(windowWidth, heightWithCredits);
}

void AboutWindow::Event_Open()
{
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
    WindowPlacement::centreOver(this, nullptr);
}

bool AboutWindow::_FileCloseWindow_Action()
{
    close();
    return true;
}

void AboutWindow::Show(bool useCredits)
{
    // SetupWindow reads UseCredits, so it is set first; filling comes before show() so that the
    // placeholders are not seen.
    UseCredits = useCredits;
    SetupWindow();
    show();
    raise();
    activateWindow();
}

void AboutWindow::SetupWindow()
{
    setWindowTitle(QStringLiteral("About Brenvale"));
    mIcon->setPixmap(AppPictures::applicationIcon());
    mName->setText(QStringLiteral("Brenvale"));
    mVersion->setText(QStringLiteral("Version ") +
                      AboutModule::VersionString(AboutModule::CurrentVersion(), true));
    mCopyright->setText(AboutModule::CopyrightString());
    // Both branches set visibility, position and size in full, because the same window can be
    // shown again with the other choice.
    if (UseCredits) {
        SetCreditsFieldText(creditsText(), true);
        mCopyright->move(20, 280);
        mCredits->show();
        setFixedSize(windowWidth, heightWithCredits);
    } else {
        mCredits->hide();
        mCopyright->move(20, 132);
        setFixedSize(windowWidth, heightCompact);
    }
}

void AboutWindow::SetCreditsFieldText(const QString &text, bool interpret)
{
    mCredits->clear();
    // The cursor starts at the beginning of the emptied document and moves on with each insertion,
    // so the runs land in their order.
    QTextCursor cursor(mCredits->document());
    if (!interpret) {
        QTextCharFormat plain;
        plain.setFontPointSize(creditsSize);
        cursor.insertText(text, plain);
        return;
    }
    for (const CreditsMarkup::Run &run : CreditsMarkup::parse(text, creditsSize))
        cursor.insertText(run.text, formatOf(run));
    // Inserting can leave the view's own cursor behind the new text; the credits are to open at
    // their first line.
    mCredits->moveCursor(QTextCursor::Start);
    mCredits->verticalScrollBar()->setValue(0);
}

QString AboutWindow::creditsText()
{
    // The text is inserted as plain characters, not as HTML, so line breaks and leading spaces
    // count. Text outside the font tag has the base size of 12; the disclaimer is set to 10.
    return QStringLiteral(
        "<b>Author:</b>\n"
        "      Brenvale Developers\n"
        "      support@brenvale.org\n"
        "      https://www.brenvale.org\n"
        "\n"
        "<b>Icon Design:</b>\n"
        "      Brenvale Developers\n"
        "\n"
        "<b>Disclaimer:</b>\n"
        "<font size=\"10\">THIS SOFTWARE IS PROVIDED BY THE AUTHORS AS IS, WITHOUT WARRANTY OF ANY "
        "KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF "
        "MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL "
        "THE AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR "
        "IN CONNECTION WITH THE SOFTWARE OR ITS USE, INCLUDING THE LOSS OF DATA SENT OR RECEIVED "
        "THROUGH IT.</font>");
}
