#pragma once

#include <QMenuBar>

class QAction;

// Stand-in for the main menu bar of the menu code: the items the start-up touches (the About
// item and the Remote menu), without the rest of the bar.
class Menu : public QMenuBar
{
    Q_OBJECT

public:
    // The shared menu bar, made on first use.
    static Menu *instance();

    QAction *AppleAbout() const { return mAppleAbout; }
    QAction *RemoteMenu() const { return mRemoteMenu; }

private:
    Menu();

    QAction *mAppleAbout = nullptr;
    QAction *mRemoteMenu = nullptr;
};

// Binds the application's menu items to its action handlers; the menu code fills it in.
void _ApplicationAddMenuHandlers();
