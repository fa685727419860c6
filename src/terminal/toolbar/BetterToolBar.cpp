#include "terminal/toolbar/BetterToolBar.h"

#include "terminal/toolbar/BetterToolbarButton.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace {

BetterToolbarButton::Style spacingStyle(const QString &entry)
{
    if (entry == QLatin1String("Separator"))
        return BetterToolbarButton::Separator;
    if (entry == QLatin1String("Space"))
        return BetterToolbarButton::Space;
    return BetterToolbarButton::FlexSpace;
}

void place(QToolBar *toolBar, BetterToolbarButton *button)
{
    toolBar->addAction(button);
    if (button->style() != BetterToolbarButton::DropDownMenu)
        return;
    if (auto *widget = qobject_cast<QToolButton *>(toolBar->widgetForAction(button)))
        widget->setPopupMode(QToolButton::MenuButtonPopup);
}

} // namespace

void BetterToolBar::InitializeButtons(QToolBar *toolBar, const QString &config,
                                      const QList<BetterToolbarButton *> &buttons)
{
    const QList<QAction *> old = toolBar->actions();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        toolBar->removeAction(*it);
        if ((*it)->parent() == toolBar)
            (*it)->deleteLater();
    }
    const QStringList entries = config.split(u',');
    for (int i = 0; i < entries.size(); ++i) {
        QString entry = entries.at(i);
        BetterToolbarButton *button = nullptr;
        if (entry == QLatin1String("Separator") || entry == QLatin1String("Space") ||
            entry == QLatin1String("FlexSpace")) {
            button =
                new BetterToolbarButton(entry + QString::number(i), spacingStyle(entry), toolBar);
        } else {
            if (entry == QLatin1String("SendFile"))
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
        if (item->objectName() == button->objectName())
            return true;
    }
    return false;
}

void BetterToolBar::UpdateButtons(QToolBar *toolBar, bool showLabels)
{
    toolBar->setToolButtonStyle(showLabels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (QAction *item : toolBar->actions()) {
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
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

void BetterToolBarModule::UpdateToolButtons(const QList<BetterToolbarButton *> &buttons,
                                            bool showLabels)
{
    for (BetterToolbarButton *button : buttons)
        button->Update(showLabels);
}

void BetterToolBarModule::ShowToolTips(const QList<BetterToolbarButton *> &buttons, bool show)
{
    for (BetterToolbarButton *button : buttons)
        button->setToolTip(show ? button->Label : QString());
}
