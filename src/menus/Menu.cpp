#include "menus/Menu.h"

#include <QAction>
#include <QMenu>

Menu *Menu::instance()
{
    static Menu *bar = new Menu;
    return bar;
}

Menu::Menu()
{
    QMenu *application = addMenu(QStringLiteral("Brenvale"));
    mAppleAbout = application->addAction(QStringLiteral("About"));
    mAppleAbout->setObjectName(QStringLiteral("AppleAbout"));
    QMenu *remote = addMenu(QStringLiteral("Remote"));
    mRemoteMenu = remote->menuAction();
    mRemoteMenu->setObjectName(QStringLiteral("RemoteMenu"));
}

void _ApplicationAddMenuHandlers() {}
