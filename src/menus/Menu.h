#pragma once

#include <QHash>
#include <QList>
#include <QMenuBar>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The main menu bar: built once from the menu table. Its menus and items are shared by every
// window, each of which shows them in a menu bar of its own (barFor). Items are found by name.
// Captions and enabling are those of the window the menus act on: the one whose bar opened the
// menu, or that has the keys of a shortcut; a chosen item goes to that window's MenuClient, else
// to the application's handler.
class Menu : public QMenuBar
{
    Q_OBJECT

public:
    using Handler = std::function<bool()>;

    // The shared menu bar, made on first use.
    static Menu *instance();
    // Whether keys are the shortcut of an item of the menu bar, enabled or not (none without a
    // menu bar).
    static bool holdsShortcut(const QKeySequence &keys);

    QAction *AppleAbout() const { return item(QStringLiteral("AppleAbout")); }
    QAction *RemoteMenu() const { return item(QStringLiteral("RemoteMenu")); }

    // A new menu bar for a window, holding the shared menus.
    QMenuBar *barFor(QWidget *window);

    // The item of a name at any depth (a menu's own action for menus); nullptr when none.
    QAction *item(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QStringList itemNames() const;

    // The item's shortcut in its written form; shown unless shortcuts are switched off.
    QString shortcutText(const QString &name) const { return mShortcutText.value(name); }
    void setShortcutText(const QString &name, const QString &text);
    bool shortcutsDisabled() const { return mShortcutsDisabled; }
    void setShortcutsDisabled(bool disabled);

    void setApplicationHandler(const QString &name, Handler handler);
    bool hasApplicationHandler(const QString &name) const;
    void setApplicationEnabling(std::function<void(Menu &)> enabling);

    // Brings every item up to date for the front window, as before a menu shows.
    void updateItems();
    // The window's state changed: while one of its menus is open, the items follow at once.
    void windowChanged(QWidget *window);
    // Runs a chosen item as a click or its shortcut would.
    bool dispatch(const QString &name);
    // Runs the application's own answer to an item (window cycling included), whatever window
    // is in front; false when it has none.
    bool runApplicationItem(const QString &name);

    // Windows front to back, in the order they were last activated.
    QList<QWidget *> windowsFrontToBack() const;
    // Sets up the Window menu's item for the open windows.
    void BuildWinMenu();
    // The Window menu's one item: "Cycle through windows" while any window is open, else
    // "No open windows"; every menu bar shows it the same way.
    static void ShowWindowItem(QAction *item, bool windowsOpen, bool shortcutsDisabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Menu();
    void buildFromTable();
    void applyShortcut(const QString &name);
    void shareDoubledShortcuts();
    void noteActivated(QWidget *window);
    void cycleWindows();
    QWidget *frontWindow() const;
    QWidget *windowOpening(const QMenu *menu) const;
    void updateItemsFor(QWidget *window);
    // The window the items were last brought up to date for, while it is still shown.
    QWidget *itemsWindow() const;
    bool menuShown() const;

    QHash<QString, QAction *> mItems;
    QHash<QString, QMenu *> mMenus;
    QHash<QString, QString> mShortcutText;
    QHash<QString, Handler> mAppHandlers;
    std::function<void(Menu &)> mAppEnabling;
    QList<QPointer<QWidget>> mActivation;
    QList<QPointer<QMenuBar>> mBars;
    QPointer<QWidget> mItemsWindow;
    bool mShortcutsDisabled = false;
    bool mUpdating = false;
};

// Binds the application's menu items to its action handlers.
void _ApplicationAddMenuHandlers();
// Sets the Remote menu's status item and Disconnect from the remote-control server's state.
void RefreshRemoteMenu();
