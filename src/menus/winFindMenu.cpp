/*
 * Builds a reduced menu bar for the help window and keeps it up to date. The constructor creates
 * the menus in order and registers every item by name with its automatic enabling state. Whenever
 * a top-level menu is about to show, that state is restored and then overridden for the items the
 * help window can serve. A chosen item is dispatched by name, either to the window's own handler
 * or to the main menu bar, which also supplies the state of the Window menu's entry.
 */
#include "menus/winFindMenu.h"

#include "menus/Menu.h"
#include "menus/MenuShortcut.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The window entry stays registered under this key even while its object name is the cycling one.
const QString windowItemKey = QStringLiteral("wNon");

// Items the help window answers itself; the others go to the application's handlers.
bool answeredByWindow(const QString &name)
{
    return name == QLatin1String("FileCloseWindow") || name == QLatin1String("FilePrint") ||
           name == QLatin1String("FindFind") || name == QLatin1String("FindFindNext");
}

} // namespace

winFindMenu *winFindMenu::instance()
{
    // The guarded pointer turns null if the bar is deleted, and the next call then builds a new
    // one. That one starts without a window handler and with no search found.
    static QPointer<winFindMenu> bar;
    if (!bar)
        bar = new winFindMenu;
    return bar;
}

winFindMenu::winFindMenu()
{
    setObjectName(QStringLiteral("winFindMenu"));
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

QMenu *winFindMenu::addTopMenu(const char *name, const char *caption)
{
    auto *menu = new QMenu(QString::fromUtf8(caption), this);
    menu->setObjectName(QLatin1String(name));
    // The registry holds actions, so the menu's own action needs the name as well as the menu.
    menu->menuAction()->setObjectName(QLatin1String(name));
    addMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &winFindMenu::updateItems);
    // Top-level menus get no entry in mAutoEnabled, so updateItems() never disables them.
    mItems.insert(menu->objectName(), menu->menuAction());
    mOrder << menu->objectName();
    return menu;
}

QAction *winFindMenu::addItem(QMenu *menu, const char *name, const char *caption,
                              const char *shortcut, bool autoEnabled)
{
    // A caption of "-" marks a separator. It is registered by name like the rest but not
    // connected, so it never dispatches.
    const bool separator = qstrcmp(caption, "-") == 0;
    auto *action = new QAction(separator ? QString() : QString::fromUtf8(caption), this);
    action->setObjectName(QLatin1String(name));
    action->setSeparator(separator);
    if (shortcut)
        action->setShortcut(MenuShortcut::toKeySequence(QLatin1String(shortcut)));
    menu->addAction(action);
    if (!separator) {
        // The name is read when the item is chosen, not when it is built, so an item renamed in
        // between dispatches under its current name.
        connect(action, &QAction::triggered, this,
                [this, action] { dispatch(action->objectName()); });
    }
    mItems.insert(action->objectName(), action);
    mAutoEnabled.insert(action->objectName(), autoEnabled);
    mOrder << action->objectName();
    return action;
}

void winFindMenu::Untitled0()
{
    QMenu *file = addTopMenu("FileMenu", "&File");
    addItem(file, "FileCloseWindow", "&Close Window", "Cmd+W", false);
    addItem(file, "FileCloseAll", "Close &All", "Cmd+Option+W", false);
    addItem(file, "UntitledMenu4", "-", nullptr, false);
    addItem(file, "FilePrint", "&Print...", "Cmd+P", true);
    addItem(file, "FilePageSetup", "Page Set&up...", "Cmd+Shift+P", false);
    addItem(file, "UntitledSeparator1", "-", nullptr, true);
    addItem(file, "FileQuit", "&Quit", "Cmd+Q", true);
}

void winFindMenu::Untitled1()
{
    QMenu *edit = addTopMenu("EditMenu", "&Edit");
    addItem(edit, "EditCopy", "&Copy", "Cmd+C", false);
    addItem(edit, "UntitledMenu1", "-", nullptr, false);
    addItem(edit, "EditSelectAll", "Select &All", "Cmd+A", true);
    addItem(edit, "UntitledSeparator9", "-", nullptr, true);
    // addItem() makes plain actions only, so this submenu is registered by hand in the same three
    // containers.
    mFindMenu = new QMenu(QStringLiteral("Find"), this);
    mFindMenu->setObjectName(QStringLiteral("EditFind"));
    mFindMenu->menuAction()->setObjectName(QStringLiteral("EditFind"));
    edit->addMenu(mFindMenu);
    mItems.insert(QStringLiteral("EditFind"), mFindMenu->menuAction());
    mAutoEnabled.insert(QStringLiteral("EditFind"), false);
    mOrder << QStringLiteral("EditFind");
    addItem(mFindMenu, "FindFind", "Find...", "Cmd+F", false);
    addItem(mFindMenu, "FindFindNext", "Find Next", "Cmd+G", false);
}

void winFindMenu::Untitled2()
{
    QMenu *window = addTopMenu("WindowMenu", "&Window");
    addItem(window, "wNon", "No open windows", "", false);
}

void winFindMenu::Untitled3()
{
    QMenu *help = addTopMenu("HelpMenu", "&Help");
    addItem(help, "HelpHelp", "&Help...", "", true);
    addItem(help, "UntitledSeparator2", "-", nullptr, true);
    addItem(help, "HelpCheckforUpdate", "&Check for Update...", "", true);
    addItem(help, "HelpDonate", "&Donate...", "", true);
    addItem(help, "HelpVisitWebsite", "&Visit Website...", "", true);
    addItem(help, "UntitledSeparator3", "-", nullptr, true);
    addItem(help, "AppleAbout", "&About Brenvale...", "", true);
}

QAction *winFindMenu::item(const QString &name) const
{
    // Both names stand for one action, so only the name it carries at the moment finds it; the
    // other gives nullptr.
    if (name == QLatin1String("wNon") || name == QLatin1String("wCycle")) {
        QAction *windowItem = mItems.value(windowItemKey);
        return windowItem->objectName() == name ? windowItem : nullptr;
    }
    return mItems.value(name);
}

QStringList winFindMenu::itemNames() const
{
    return mOrder;
}

void winFindMenu::updateItems()
{
    // The reset has to come first, because it disables the window entry and the items enabled
    // below. EditCopy and FilePageSetup are not enabled again and stay disabled.
    for (auto it = mAutoEnabled.cbegin(); it != mAutoEnabled.cend(); ++it)
        mItems.value(it.key())->setEnabled(it.value());
    BuildWinMenu();
    for (const char *name : {"FileCloseAll", "FileCloseWindow", "EditFind", "FindFind"})
        mItems.value(QLatin1String(name))->setEnabled(true);
    mItems.value(QStringLiteral("FindFindNext"))->setEnabled(mLastSearchFound);
}

bool winFindMenu::dispatch(const QString &name)
{
    if (answeredByWindow(name))
        return mWindowHandler ? mWindowHandler(name) : false;
    // Cycling, quitting and the application's items are the main bar's own.
    return Menu::instance()->runApplicationItem(name);
}

void winFindMenu::BuildWinMenu()
{
    // The open windows and the shortcut switch are the main bar's, so both bars show the same
    // state.
    const Menu *mainBar = Menu::instance();
    Menu::ShowWindowItem(mItems.value(windowItemKey), !mainBar->windowsFrontToBack().isEmpty(),
                         mainBar->shortcutsDisabled());
}
