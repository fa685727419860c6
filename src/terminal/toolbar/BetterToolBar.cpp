/*
 * Turns a comma-separated configuration into toolbar items and refreshes their look. Spacers are
 * made anew for each fill and belong to the toolbar, while real buttons are picked from a list the
 * caller supplies and survive being taken off. Object names tie it together: they find a button
 * for an entry, and they keep the same button from being placed twice. Icons, captions and
 * tooltips are not set by the fill, but by the update functions.
 */
#include "terminal/toolbar/BetterToolBar.h"

#include "terminal/toolbar/BetterToolbarButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Configuration elements and button names compare without regard to letter case.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The spacer an element stands for, and its name's stem; an empty stem for any other element.
QString spacerStem(const QString &entry)
{
    for (const char *stem : {"Separator", "Space", "FlexSpace"}) {
        if (sameName(entry, QLatin1String(stem)))
            return QLatin1String(stem);
    }
    return QString();
}

BetterToolbarButton::Style spacingStyle(const QString &stem)
{
    if (stem == QLatin1String("Separator"))
        return BetterToolbarButton::Separator;
    if (stem == QLatin1String("Space"))
        return BetterToolbarButton::Space;
    return BetterToolbarButton::FlexSpace;
}

// The menu of a drop-down button takes the mouse while it is open, so the button never hears that
// the mouse left it: once the menu has closed away from it, it drops its highlight.
void leaveHover(QToolButton *widget)
{
    if (widget->rect().contains(widget->mapFromGlobal(QCursor::pos())))
        return;
    // Qt sends no Leave event here, so one is made by hand. The under-mouse attribute is cleared
    // as well, since styles read it when they draw the highlight.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
    widget->setAttribute(Qt::WA_UnderMouse, false);
    widget->update();
}

void place(QToolBar *toolBar, BetterToolbarButton *button)
{
    toolBar->addAction(button);
    if (button->style() != BetterToolbarButton::DropDownMenu)
        return;
    // The toolbar makes the widget while the action is added, so it can be looked up from here on.
    auto *widget = qobject_cast<QToolButton *>(toolBar->widgetForAction(button));
    if (!widget)
        return;
    widget->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu is looked at once, so it has to be set before the button is placed.
    if (button->menu())
        QObject::connect(button->menu(), &QMenu::aboutToHide, widget, [widget] {
            // aboutToHide comes before the menu is gone, so the check waits for the next turn of
            // the event loop. With the widget as context, the call is dropped if the widget is
            // destroyed first.
            QTimer::singleShot(0, widget, [widget] { leaveHover(widget); });
        });
}

} // namespace

void BetterToolBar::InitializeButtons(QToolBar *toolBar, const QString &config,
                                      const QList<BetterToolbarButton *> &buttons)
{
    const QList<QAction *> old = toolBar->actions();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        toolBar->removeAction(*it);
        // Spacers from an earlier fill have the toolbar as parent and go. Buttons with another
        // parent stay alive for the next fill.
        if ((*it)->parent() == toolBar)
            (*it)->deleteLater();
    }
    const QStringList entries = config.split(u',');
    for (int i = 0; i < entries.size(); ++i) {
        QString entry = entries.at(i);
        BetterToolbarButton *button = nullptr;
        if (const QString stem = spacerStem(entry); !stem.isEmpty()) {
            // The position makes the name unique, or HasButton would refuse a second spacer:
            // "New,Space,Open,Space" gives Space1 and Space3.
            button =
                new BetterToolbarButton(stem + QString::number(i), spacingStyle(stem), toolBar);
        } else {
            if (sameName(entry, QLatin1String("SendFile")))
                entry = QStringLiteral("SendFiles");
            button = BetterToolBarModule::GetToolButton(entry, buttons);
        }
        if (button && !HasButton(toolBar, button))
            place(toolBar, button);
    }
}

bool BetterToolBar::HasButton(const QToolBar *toolBar, const BetterToolbarButton *button)
{
    for (const QAction *item : toolBar->actions()) {
        if (sameName(item->objectName(), button->objectName()))
            return true;
    }
    return false;
}

void BetterToolBar::UpdateButtons(QToolBar *toolBar, bool showLabels)
{
    toolBar->setToolButtonStyle(showLabels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (QAction *item : toolBar->actions()) {
        // Items of another class are passed over.
        if (auto *button = qobject_cast<BetterToolbarButton *>(item))
            button->Update(showLabels);
    }
}

QStringList BetterToolBar::itemNames(const QToolBar *toolBar)
{
    QStringList names;
    for (const QAction *item : toolBar->actions())
        names << item->objectName();
    return names;
}

BetterToolbarButton *BetterToolBarModule::GetToolButton(const QString &name,
                                                        const QList<BetterToolbarButton *> &buttons)
{
    for (BetterToolbarButton *button : buttons) {
        if (sameName(button->objectName(), name))
            return button;
    }
    return nullptr;
}

void BetterToolBarModule::UpdateToolButtons(const QList<BetterToolbarButton *> &buttons,
                                            bool showLabels)
{
    // Works on the list, so buttons that are not on a toolbar are refreshed too.
    for (BetterToolbarButton *button : buttons)
        button->Update(showLabels);
}

void BetterToolBarModule::ShowToolTips(const QList<BetterToolbarButton *> &buttons, bool show)
{
    // Update sets the tooltip as well, so whichever of the two runs last decides.
    for (BetterToolbarButton *button : buttons)
        button->setToolTip(show ? button->Label : QString());
}
