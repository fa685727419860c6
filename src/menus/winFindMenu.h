#pragma once

#include <QHash>
#include <QMenuBar>

#include <functional>

class QAction;
class QMenu;

// The help window's own reduced menu bar: File, Edit, Window and Help. Its items carry the names
// of their namesakes in the main menu bar, so the application's handlers serve them here too.
// The shortcut switch of the main bar leaves these items alone, except the Window menu's entry.
class winFindMenu : public QMenuBar
{
    Q_OBJECT

public:
    using WindowHandler = std::function<bool(const QString &name)>;

    // The one shared bar, built on first use.
    static winFindMenu *instance();

    QAction *item(const QString &name) const;
    // Item names in build order, menus and separators included.
    QStringList itemNames() const;

    // The help window answers close, print and the two find items through this.
    void setWindowHandler(WindowHandler handler) { mWindowHandler = std::move(handler); }
    // Whether the help page's last search found its text (enables Find Next).
    void setLastSearchFound(bool found) { mLastSearchFound = found; }

    // The enabling pass run while the help window is in front, as before a menu shows.
    void updateItems();
    // Runs a chosen item as a click or its shortcut would.
    bool dispatch(const QString &name);
    // Sets up the Window menu's entry for the open windows.
    void BuildWinMenu();

private:
    winFindMenu();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    QMenu *addTopMenu(const char *name, const char *caption);
    QAction *addItem(QMenu *menu, const char *name, const char *caption, const char *shortcut,
                     bool autoEnabled);

    QHash<QString, QAction *> mItems;
    QHash<QString, bool> mAutoEnabled;
    QStringList mOrder;
    QMenu *mFindMenu = nullptr;
    WindowHandler mWindowHandler;
    bool mLastSearchFound = false;
};
