/*
 * Builds one shared set of menus from the menu table and keeps the items in step with the window
 * they act on. An opening top menu, or a key press that may be a shortcut, leads to
 * updateItemsFor, which resets enabling from the table, lets the application and then the window's
 * MenuClient adjust it, and settles doubled shortcuts. A chosen item goes through dispatch to that
 * same window, or else to the application's handler or the focused text field. The activation
 * list, fed by focus changes, supplies the front window when none is active and the order for
 * cycling.
 */
#include "menus/Menu.h"

#include "menus/MenuClient.h"
#include "menus/MenuShortcut.h"
#include "menus/MenuTable.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace {
// The Window menu's one item stays in mItems under this key, even while its object name is
// "wCycle".
const QString windowItemKey = QStringLiteral("wNon");

bool isWindowItemName(const QString &name)
{
    return name == QLatin1String("wNon") || name == QLatin1String("wCycle");
}

// The toolkit's own answer to an edit item that the front window leaves to the focused control.
template<class Field>
bool editField(QWidget *focus, bool selectAll)
{
    // A null focus widget or another type gives false, so the caller can try the next field type.
    auto *field = qobject_cast<Field *>(focus);
    if (!field)
        return false;
    selectAll ? field->selectAll() : field->undo();
    return true;
}

bool standardEditAction(const QString &name)
{
    const bool selectAll = name == QLatin1String("EditSelectAll");
    if (!selectAll && name != QLatin1String("EditUndo"))
        return false;
    QWidget *focus = QApplication::focusWidget();
    return editField<QLineEdit>(focus, selectAll) || editField<QTextEdit>(focus, selectAll) ||
           editField<QPlainTextEdit>(focus, selectAll);
}

// Popups, tooltips and menus are windows to Qt as well; leaving them out keeps an open menu from
// being taken for the window it acts on. Null gives false.
bool isOrdinaryWindow(QWidget *widget)
{
    return widget && widget->isWindow() && widget->isVisible() &&
           !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip ||
             qobject_cast<QMenu *>(widget));
}
} // namespace

namespace {

QPointer<Menu> theBar;

} // namespace

Menu *Menu::instance()
{
    if (!theBar)
        theBar = new Menu;
    return theBar;
}

bool Menu::holdsShortcut(const QKeySequence &keys)
{
    if (!theBar || keys.isEmpty())
        return false;
    const QList<QAction *> items = theBar->findChildren<QAction *>();
    return std::any_of(items.begin(), items.end(),
                       [&](const QAction *item) { return item->shortcuts().contains(keys); });
}

Menu::Menu()
{
    setObjectName(QStringLiteral("Menu"));
    buildFromTable();
    qApp->installEventFilter(this);
    // When the focus leaves the program the new widget is null; ignoring it keeps the order of
    // windows.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now)
            noteActivated(now->window());
    });
}

void Menu::buildFromTable()
{
    // A row's parent must stand earlier in the table: mMenus.value() gives null for a menu not yet
    // made, and the calls below dereference it.
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        QAction *action = nullptr;
        if (spec.kind == MenuItemSpec::TopMenu || spec.kind == MenuItemSpec::Submenu) {
            auto *menu = new QMenu(spec.caption, this);
            menu->setObjectName(spec.name);
            if (spec.kind == MenuItemSpec::TopMenu) {
                addMenu(menu);
                // Only top menus refresh the items; a submenu opens out of one that has already
                // done so.
                connect(menu, &QMenu::aboutToShow, this,
                        [this, menu] { updateItemsFor(windowOpening(menu)); });
            } else {
                mMenus.value(spec.parent)->addMenu(menu);
            }
            mMenus.insert(spec.name, menu);
            action = menu->menuAction();
        } else {
            // The table writes a separator's caption as "-"; a drawn separator has no text.
            const bool separator = spec.kind == MenuItemSpec::Separator;
            action = new QAction(separator ? QString() : spec.caption, this);
            action->setSeparator(separator);
            mMenus.value(spec.parent)->addAction(action);
            const QString name = spec.name;
            // The name is read when the item is triggered, since the window item changes between
            // "wNon" and "wCycle".
            connect(action, &QAction::triggered, this,
                    [this, action] { dispatch(action->objectName()); });
        }
        action->setObjectName(spec.name);
        action->setVisible(spec.visible);
        mItems.insert(spec.name, action);
        mShortcutText.insert(spec.name, spec.shortcut);
        applyShortcut(spec.name);
    }
}

QMenuBar *Menu::barFor(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar"));
    // Pointers to bars that were destroyed have turned null and are dropped here.
    mBars.removeAll(nullptr);
    mBars.append(bar);
    // The bars share the actions themselves, so a change to an item shows in all of them.
    for (QAction *top : actions())
        bar->addAction(top);
    return bar;
}

QAction *Menu::item(const QString &name) const
{
    // The window item answers only to its present name: while it is "wCycle", asking for "wNon"
    // gives null.
    if (isWindowItemName(name)) {
        QAction *windowItem = mItems.value(windowItemKey);
        return windowItem && windowItem->objectName() == name ? windowItem : nullptr;
    }
    return mItems.value(name);
}

QMenu *Menu::menu(const QString &name) const
{
    return mMenus.value(name);
}

QStringList Menu::itemNames() const
{
    QStringList names;
    for (const MenuItemSpec &spec : MenuTable::mainBar())
        names << spec.name;
    return names;
}

void Menu::setShortcutText(const QString &name, const QString &text)
{
    if (!mItems.contains(name))
        return;
    mShortcutText.insert(name, text);
    applyShortcut(name);
}

void Menu::setShortcutsDisabled(bool disabled)
{
    mShortcutsDisabled = disabled;
    for (auto it = mItems.cbegin(); it != mItems.cend(); ++it)
        applyShortcut(it.key());
    // The loop has just cleared the window item's key, as its table row has no shortcut text; this
    // puts the key back unless shortcuts are off or no window is open.
    BuildWinMenu();
}

void Menu::applyShortcut(const QString &name)
{
    QAction *action = mItems.value(name);
    if (!action || action->menu())
        return;
    const QString text = mShortcutsDisabled ? QString() : mShortcutText.value(name);
    const QKeySequence keys = MenuShortcut::toKeySequence(text);
    if (action->shortcut() != keys)
        action->setShortcut(keys);
}

// Two items that share a key would make Qt refuse the key as ambiguous: the key goes to the
// first enabled item of the group, the others show no shortcut meanwhile.
void Menu::shareDoubledShortcuts()
{
    // Groups go by written text, in table order. ConnectionToggleRTS and ConnectionReceiveAgain
    // both have "Cmd+Shift+Option+R": if only the second is enabled it gets the key; if both or
    // neither are, the first does.
    QHash<QString, QList<QAction *>> byText;
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        const QString text = mShortcutText.value(spec.name);
        if (!text.isEmpty() && !mShortcutsDisabled)
            byText[text] << mItems.value(spec.name);
    }
    for (const QList<QAction *> &group : std::as_const(byText)) {
        if (group.size() < 2)
            continue;
        QAction *owner = group.first();
        for (QAction *action : group) {
            if (action->isEnabled() && action->isVisible()) {
                owner = action;
                break;
            }
        }
        // For the owner, applyShortcut also restores a key that an earlier round took away.
        for (QAction *action : group) {
            if (action != owner)
                action->setShortcut({});
            else
                applyShortcut(action->objectName());
        }
    }
}

void Menu::setApplicationHandler(const QString &name, Handler handler)
{
    mAppHandlers.insert(name, std::move(handler));
}

bool Menu::hasApplicationHandler(const QString &name) const
{
    return mAppHandlers.contains(name);
}

void Menu::setApplicationEnabling(std::function<void(Menu &)> enabling)
{
    mAppEnabling = std::move(enabling);
}

QWidget *Menu::frontWindow() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QList<QWidget *> order = windowsFrontToBack();
    return order.isEmpty() ? nullptr : order.first();
}

// A menu opens from the bar of the window it acts on, which may not be the active window yet:
// the window manager activates a clicked window after the click has opened the menu.
QWidget *Menu::windowOpening(const QMenu *menu) const
{
    for (const QPointer<QMenuBar> &bar : mBars) {
        if (bar && bar->isVisible() && bar->activeAction() == menu->menuAction())
            return bar->window();
    }
    return frontWindow();
}

QWidget *Menu::itemsWindow() const
{
    // Null once the window is hidden or destroyed; dispatch then falls back to the front window.
    return isOrdinaryWindow(mItemsWindow) ? mItemsWindow.data() : nullptr;
}

bool Menu::menuShown() const
{
    for (const QMenu *menu : mMenus) {
        if (menu->isVisible())
            return true;
    }
    return false;
}

void Menu::windowChanged(QWidget *window)
{
    if (window && window == itemsWindow() && menuShown())
        updateItemsFor(window);
}

void Menu::updateItems()
{
    updateItemsFor(frontWindow());
}

void Menu::updateItemsFor(QWidget *window)
{
    // The enabling callbacks receive this menu and may ask for another update; without the guard
    // that would recurse.
    if (mUpdating)
        return;
    mUpdating = true;
    mItemsWindow = window;
    MenuClient *client = dynamic_cast<MenuClient *>(window);
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        QAction *action = mItems.value(spec.name);
        if (spec.kind == MenuItemSpec::TopMenu || spec.kind == MenuItemSpec::Separator)
            continue;
        // Auto-enabled items, such as EditPaste, need only someone to handle them. The others,
        // such as EditCopy, go off on each update and stay off until an enabling step below turns
        // them on.
        if (spec.autoEnabled) {
            action->setEnabled(mAppHandlers.contains(spec.name) ||
                               (client && client->HandlesMenuItem(spec.name)));
        } else if (!isWindowItemName(spec.name)) {
            action->setEnabled(false);
        }
    }
    if (mAppEnabling)
        mAppEnabling(*this);
    BuildWinMenu();
    // The client comes after the application, so the window's setting wins. Shortcuts are shared
    // last because their owner depends on the final enabling.
    if (client)
        client->EnableMenuItems(*this);
    shareDoubledShortcuts();
    mUpdating = false;
}

bool Menu::dispatch(const QString &name)
{
    if (name == QLatin1String("wCycle")) {
        cycleWindows();
        return false;
    }
    // The items show the state of the window they were brought up to date for: that one acts.
    QWidget *window = itemsWindow() ? itemsWindow() : frontWindow();
    // Once the window claims the item, the application's handler isn't asked; a false answer leads
    // only to the focused text field.
    if (auto *client = dynamic_cast<MenuClient *>(window)) {
        if (client->HandlesMenuItem(name))
            return client->MenuItemAction(name) || standardEditAction(name);
    }
    const Handler handler = mAppHandlers.value(name);
    return handler ? handler() : standardEditAction(name);
}

bool Menu::runApplicationItem(const QString &name)
{
    if (name == QLatin1String("wCycle")) {
        cycleWindows();
        return false;
    }
    const Handler handler = mAppHandlers.value(name);
    return handler ? handler() : false;
}

bool Menu::eventFilter(QObject *watched, QEvent *event)
{
    // The items must match the window that has the keys before a shortcut is looked up; in an
    // open menu they stay those of the window it was opened for.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget *window = static_cast<QWidget *>(watched)->window();
        // Only keys with Ctrl, Alt or Meta, and F1 to F35, cause an update, so plain typing
        // doesn't run the enabling code for each character.
        if (isOrdinaryWindow(window) &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
             (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35)))
            updateItemsFor(window);
    }
    return QMenuBar::eventFilter(watched, event);
}

void Menu::noteActivated(QWidget *window)
{
    if (!isOrdinaryWindow(window))
        return;
    // Removing before prepending keeps a window in the list only once.
    mActivation.removeAll(window);
    mActivation.prepend(window);
}

QList<QWidget *> Menu::windowsFrontToBack() const
{
    QList<QWidget *> order;
    for (const QPointer<QWidget> &window : mActivation) {
        if (isOrdinaryWindow(window))
            order << window;
    }
    // Visible windows that were never activated follow at the back, so cycling reaches them too.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isOrdinaryWindow(window) && !order.contains(window) && window != this)
            order << window;
    }
    return order;
}

void Menu::BuildWinMenu()
{
    ShowWindowItem(mItems.value(windowItemKey), !windowsFrontToBack().isEmpty(),
                   mShortcutsDisabled);
}

void Menu::ShowWindowItem(QAction *item, bool windowsOpen, bool shortcutsDisabled)
{
    if (!windowsOpen) {
        item->setObjectName(QStringLiteral("wNon"));
        item->setText(QStringLiteral("No open windows"));
        item->setShortcut({});
        item->setEnabled(false);
        return;
    }
    // dispatch goes by the object name, so this renaming is what makes the item cycle windows.
    item->setObjectName(QStringLiteral("wCycle"));
    item->setText(MenuTable::windowCycleCaption());
    item->setShortcut(shortcutsDisabled
                          ? QKeySequence()
                          : MenuShortcut::toKeySequence(MenuTable::windowCycleShortcut()));
    item->setEnabled(true);
}

void Menu::cycleWindows()
{
    const QList<QWidget *> order = windowsFrontToBack();
    if (order.size() <= 1)
        return;
    // The backmost window comes to the front: A, B, C becomes C, A, B, then B, C, A, and a third
    // step restores A, B, C. Noting it here updates the list without waiting for the focus change.
    QWidget *back = order.last();
    noteActivated(back);
    back->show();
    back->raise();
    back->activateWindow();
}
