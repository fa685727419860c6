// The application's own menu items: those that work with no terminal window in front.
#include "app/App.h"
#include "common/AppPictures.h"
#include "common/Globals.h"
#include "menus/Menu.h"
#include "platform/WebPage.h"
#include "stores/RecentFiles.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"
#include "windows/AboutModule.h"
#include "windows/AboutWindow.h"
#include "windows/WinPrefs.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

namespace {

// A desktop without a usable browser refuses the address: say so, and give the address.
void openWebPage(const QUrl &address)
{
    // The address is captured by value, so the failure callback does not depend on the caller's
    // reference. App is looked up when the callback runs, and without one no message is shown.
    Platform::openWebPage(address, [address] {
        if (App *app = App::instance())
            app->ErrorMessage(
                QStringLiteral("Brenvale - Warning"),
                QStringLiteral("The web page could not be opened."),
                QStringLiteral("No web browser could be started for %1").arg(address.toString()),
                nullptr, false, 2);
    });
}

// Closes from the back window to the front one. Unlike App::CloseAllWindows, it ignores the result
// of close, so a window that refuses stays open while the others are still closed.
bool closeAll()
{
    const QList<QWidget *> windows = Menu::instance()->windowsFrontToBack();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        if (QWidget *window = windows.at(i))
            window->close();
    }
    return true;
}

// Shows one of three states: Connected, Disconnected or Disabled. It sets text, icon and enabling
// together, since it also runs outside the menu's own enabling pass, through RefreshRemoteMenu.
void enableRemote(Menu &bar, const App &app)
{
    QAction *status = bar.item(QStringLiteral("RemoteStatus"));
    QAction *disconnect = bar.item(QStringLiteral("RemoteDisconnect"));
    if (app.mRemoteSocket && app.Pref_RemoteSocketEnable) {
        status->setEnabled(true);
        disconnect->setEnabled(true);
        // The state is asked for by property name. Qt gives an invalid value for an unknown name,
        // which toBool turns into false, so the socket class must keep a property with this name
        // or the menu would stay at Disconnected.
        const bool connected = app.mRemoteSocket->property("connected").toBool();
        status->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        status->setIcon((connected ? LEDblueON() : LEDblueOFF())->toIcon());
        // Disconnect is enabled whenever the server is on, but it is seen only while a client is
        // connected.
        disconnect->setVisible(connected);
        return;
    }
    status->setText(QStringLiteral("Disabled"));
    status->setEnabled(false);
    // Without a picture the item keeps the icon it had.
    if (const PictureRef off = LEDdisabled())
        status->setIcon(off->toIcon());
    disconnect->setEnabled(false);
}

// Installed as the application's enabling function. Apart from the recent-files and remote items,
// it only switches items on and never greys one.
void enableApplicationItems(Menu &bar)
{
    const App *app = App::instance();
    // The submenu must be filled before the next statement, which enables its item by whether the
    // submenu is empty.
    if (RecentFiles *recent = RecentFiles::application())
        recent->GenerateMenu(bar.menu(QStringLiteral("FileOpenRecent")));
    bar.item(QStringLiteral("FileOpenRecent"))
        ->setEnabled(!bar.menu(QStringLiteral("FileOpenRecent"))->isEmpty());
    if (!bar.windowsFrontToBack().isEmpty())
        bar.item(QStringLiteral("FileCloseAll"))->setEnabled(true);
    // The shared menu bar outlives the application object at the end of a run.
    if (!app)
        return;
    enableRemote(bar, *app);
    bar.item(QStringLiteral("SessionSaveSession"))->setEnabled(true);
    if (!app->SessionDocument.isEmpty())
        bar.item(QStringLiteral("SessionShowSessionLocation"))->setEnabled(true);
}

// The macro menus follow the shortcut preferences: rebuilt for every terminal window.
void refreshMacroMenus(bool shortcuts)
{
    Menu *bar = Menu::instance();
    for (QWidget *window : bar->windowsFrontToBack()) {
        if (auto *terminal = qobject_cast<winTerm *>(window)) {
            terminal->macros().BuildMacrosMenu(bar->menu(QStringLiteral("MacrosMenu")), shortcuts);
            terminal->toolbar().UpdateMacroButton();
        }
    }
}

} // namespace

// The written shortcuts stay in the menu table, so switching them off and on any number of times
// always restores the originals.
void App::DisableShortCuts()
{
    // Only the table's shortcuts are switched off here. The macro menus are built separately, so
    // they are refreshed afterwards with the macro preference as their own flag.
    Menu::instance()->setShortcutsDisabled(true);
    refreshMacroMenus(Pref_TxMacroUseFkeys);
}

void App::EnableShortCuts()
{
    Menu::instance()->setShortcutsDisabled(false);
    refreshMacroMenus(true);
}

// Lets the remote-control code update its two items as soon as a client connects or leaves,
// without waiting for the menu to be opened again. Does nothing when there is no App.
void RefreshRemoteMenu()
{
    if (const App *app = App::instance())
        enableRemote(*Menu::instance(), *app);
}

// Registers the handlers by menu item name, so each name must match the menu table. The handlers
// look up App::instance() when an item is chosen, not when it is registered.
void _ApplicationAddMenuHandlers()
{
    Menu *bar = Menu::instance();
    // Gives plain void actions the true result that a handler returns. The action is copied into
    // the handler, because the handler is called after this function has ended.
    const auto bind = [bar](const char *name, std::function<void()> run) {
        bar->setApplicationHandler(QLatin1String(name), [run] {
            run();
            return true;
        });
    };
    bind("FileNewTerm", [] { App::instance()->DoNew(); });
    bind("FileOpen", [] { App::instance()->DoOpen(); });
    // Calls Quit directly, not through QuitApp, so dialogs are not suppressed and windows may
    // still ask their questions.
    bind("FileQuit", [] { App::instance()->Quit(); });
    bind("HelpHelp", [] { App::instance()->DoHelp(QString()); });
    bind("HelpDonate", [] { openWebPage(App::DonationAddress()); });
    bind("HelpVisitWebsite", [] { openWebPage(App::WebsiteAddress()); });
    bind("SessionOpenSession", [] { App::instance()->DoLoadSession(); });
    // False writes to the current session file if there is one; true, in the next item, always
    // asks for a path.
    bind("SessionSaveSession", [] { App::instance()->DoSaveSession(false); });
    bind("SessionSaveSessionAs", [] { App::instance()->DoSaveSession(true); });
    bind("HelpCheckforUpdate", [] { AboutModule::CheckUpdate(false); });
    bind("AppleAbout", [] { AboutWindow::instance()->Show(true); });
    // ExpertMode is written at each choice, so choosing the item without Alt clears what an
    // earlier choice with Alt had set.
    bind("FilePreferences", [] {
        // Alt (the Option key elsewhere) held while choosing the item adds the Advanced page.
        App::instance()->ExpertMode = App::keyboardModifiers().testFlag(Qt::AltModifier);
        WinPrefs::instance()->ShowWindow();
    });
    bind("FileCloseAll", [] { closeAll(); });
    bind("RemoteStatus", [] { App::instance()->_RemoteStatus_Action(); });
    bind("RemoteDisconnect", [] { App::instance()->_RemoteDisconnect_Action(); });
    bind("SessionShowSessionLocation", [] {
        // Tested here as well as in the enabling function, so Reveal is never given an empty path
        // even if the item is triggered while no session is current.
        if (!App::instance()->SessionDocument.isEmpty())
            Globals::Reveal(App::instance()->SessionDocument);
    });
    bar->setApplicationEnabling(enableApplicationItems);
}
