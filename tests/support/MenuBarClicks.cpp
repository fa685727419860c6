/*
 * Works menus through mouse and key events: open() clicks a title in the window's menu bar,
 * choose() clicks an entry of the menu it returned, and close() backs out with Escape. Click
 * positions come from the widgets' own layout, so an item without a place there is reported as a
 * failure.
 */
#include "MenuBarClicks.h"

#include "menus/Menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace MenuBarClicks {

QMenu *open(QWidget *window, const QString &menuName)
{
    auto *bar =
        window->findChild<QMenuBar *>(QStringLiteral("MenuBar"), Qt::FindDirectChildrenOnly);
    QMenu *menu = Menu::instance()->menu(menuName);
    if (!bar || !menu)
        return nullptr;
    // A menu that is registered but not shown in this bar has no valid rectangle.
    const QRect place = bar->actionGeometry(menu->menuAction());
    if (!place.isValid())
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
    return QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000) ? menu : nullptr;
}

bool choose(QMenu *menu, const QString &itemName)
{
    for (QAction *action : menu->actions()) {
        // Entries are matched by object name, so their visible text does not matter.
        if (action->objectName() != itemName)
            continue;
        const QRect place = menu->actionGeometry(action);
        if (!place.isValid())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
        // True says the click was sent, not that the action ran.
        return true;
    }
    return false;
}

void close(QMenu *menu)
{
    if (menu && menu->isVisible())
        QTest::keyClick(menu, Qt::Key_Escape);
    // A null menu passes at once, so a highlighted bar is still let go.
    if (!QTest::qWaitFor([menu] { return !menu || !menu->isVisible(); }, 5000))
        return;
    // Escape leaves the bar highlighted for the arrow keys; a second one lets it go.
    if (auto *bar = qobject_cast<QMenuBar *>(QApplication::focusWidget()))
        QTest::keyClick(bar, Qt::Key_Escape);
}

} // namespace MenuBarClicks
