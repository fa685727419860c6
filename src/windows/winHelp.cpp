#include "windows/winHelp.h"

#include "common/Globals.h"
#include "common/WindowPlacement.h"
#include "menus/winFindMenu.h"
#include "stores/AppState.h"
#include "windows/HelpPage.h"
#include "windows/find/WinFind.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

namespace {

const QString pageResource = HelpPage::resourcePath();

// The viewer takes the help page as HelpPage makes it (with its shortcut lists) and every
// other resource as it stands.
class PageViewer : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::HtmlResource &&
            name.adjusted(QUrl::RemoveFragment) == QUrl(QStringLiteral("qrc") + pageResource))
            return HelpPage::html();
        return QTextBrowser::loadResource(type, name);
    }
};

bool topLeftOnAScreen(const PreferencesNew::WindowSettings &settings)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.left() <= settings.Left && settings.Left <= area.right() &&
            area.top() <= settings.Top && settings.Top <= area.bottom())
            return true;
    }
    return false;
}

} // namespace

void winHelp::Show(const QString &anchor)
{
    winHelp *window = instance();
    window->show();
    window->raise();
    window->activateWindow();
    window->mAnchor = anchor;
    window->goToAnchor();
    // Again once the window manager has given the window its final size.
    QTimer::singleShot(0, window, &winHelp::goToAnchor);
}

winHelp::winHelp()
{
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

void winHelp::CreateControls()
{
    setObjectName(QStringLiteral("winHelp"));
    winFindMenu *bar = winFindMenu::instance();
    setMenuBar(bar);
    bar->setWindowHandler([this](const QString &name) {
        if (name == QLatin1String("FileCloseWindow"))
            return _FileCloseWindow_Action();
        if (name == QLatin1String("FilePrint"))
            return _FilePrint_Action();
        if (name == QLatin1String("FindFind"))
            return _FindFind_Action();
        return _FindFindNext_Action();
    });
    setWindowTitle(QStringLiteral("Help"));
    resize(640, 480);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    mViewer = new PageViewer(this);
    mViewer->setObjectName(QStringLiteral("HelpViewer"));
    // Links to other sites open in the desktop's browser; the page's own anchors stay here.
    mViewer->setOpenExternalLinks(true);
    setCentralWidget(mViewer);
    // A page has loaded (the help page, or another one through a link): its title, then the
    // topic.
    connect(mViewer, &QTextBrowser::sourceChanged, this, &winHelp::HelpViewer_DocumentComplete);
}

void winHelp::Event_Open()
{
    applySavedGeometry();
    if (QFile::exists(pageResource))
        mViewer->setSource(QUrl(QStringLiteral("qrc") + pageResource));
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winHelp::applySavedGeometry()
{
    const AppState *app = AppState::instance();
    if (!app)
        return;
    const PreferencesNew::WindowSettings saved = app->Pref_WinHelp;
    // Nothing stored, or a place no screen shows: the designed size over the window in front.
    if (saved.Width <= 0 || saved.Height <= 0 || !topLeftOnAScreen(saved)) {
        WindowPlacement::centreOver(this, QApplication::activeWindow());
        return;
    }
    PreferencesNew::ApplyWindowSettings(saved, this, true);
}

void winHelp::HelpViewer_TitleChanged(const QString &title)
{
    if (!title.isEmpty())
        setWindowTitle(title);
}

void winHelp::HelpViewer_DocumentComplete(const QUrl &url)
{
    // A link within the page only scrolls: the stored topic must not pull the view back.
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    if (page == mLoadedPage)
        return;
    mLoadedPage = page;
    HelpViewer_TitleChanged(mViewer->documentTitle());
    goToAnchor();
}

void winHelp::goToAnchor()
{
    if (!mAnchor.isEmpty())
        mViewer->scrollToAnchor(mAnchor);
}

void winHelp::beep()
{
    QApplication::beep();
    emit beeped();
}

void winHelp::DoFind()
{
    if (SearchString().isEmpty()) {
        beep();
        return;
    }
    bool found = mViewer->find(SearchString());
    if (!found) {
        // Wrap: the search goes on from the top of the page.
        QTextCursor top = mViewer->textCursor();
        top.movePosition(QTextCursor::Start);
        mViewer->setTextCursor(top);
        found = mViewer->find(SearchString());
    }
    SearchSuccessful = found;
    winFindMenu::instance()->setLastSearchFound(found);
    if (!found)
        beep();
}

bool winHelp::_FileCloseWindow_Action()
{
    close();
    return true;
}

bool winHelp::_FilePrint_Action()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        mViewer->print(&printer);
    return true;
}

bool winHelp::_FindFind_Action()
{
    openFindDialog();
    return true;
}

void winHelp::openFindDialog()
{
    // Modal within this window; its Find hands the text back and runs DoFind.
    (new WinFind(this))->open();
}

bool winHelp::_FindFindNext_Action()
{
    if (SearchSuccessful && !SearchString().isEmpty())
        DoFind();
    return true;
}

void winHelp::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        winFindMenu::instance()->setLastSearchFound(SearchSuccessful);
    QMainWindow::changeEvent(event);
}

void winHelp::closeEvent(QCloseEvent *event)
{
    if (!mClosed) {
        mClosed = true;
        Event_Close();
    }
    QMainWindow::closeEvent(event);
}

void winHelp::Event_Close()
{
    if (isMinimized() || isMaximized() || isFullScreen())
        showNormal();
    if (AppState *app = AppState::instance())
        app->Pref_WinHelp = PreferencesNew::CreateWindowSettings(this);
    winFindMenu::instance()->setWindowHandler({});
    winFindMenu::instance()->setLastSearchFound(false);
}

QString winHelp::helpFileOnDisk()
{
    const AppState *app = AppState::instance();
    if (!app || !app->Pref || app->Pref->Dir().isEmpty())
        return QString();
    const QString folder = app->Pref->Dir() + QStringLiteral("/Help");
    const QString page = HelpPage::html();
    if (!QDir().mkpath(folder) || page.isEmpty())
        return QString();
    // Written afresh every time, so the browser always shows this build's help.
    QSaveFile file(folder + QStringLiteral("/index.html"));
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0 || !file.commit())
        return QString();
    return file.fileName();
}
