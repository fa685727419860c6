#pragma once

#include <QList>
#include <QString>

class BetterToolbarButton;
class QToolBar;

// Fills a window's toolbar from its configuration string and brings its items up to date.
namespace BetterToolBar {

// The buttons the configuration names, in order: "Separator", "Space" and "FlexSpace" make new
// items (owned by the toolbar), "SendFile" stands for "SendFiles", unknown names and a name
// given twice place nothing.
void InitializeButtons(QToolBar *toolBar, const QString &config,
                       const QList<BetterToolbarButton *> &buttons);
bool HasButton(const QToolBar *toolBar, const BetterToolbarButton *button);
void UpdateButtons(QToolBar *toolBar, bool showLabels);
// The toolbar's items, left to right, by name.
QStringList itemNames(const QToolBar *toolBar);

} // namespace BetterToolBar

namespace BetterToolBarModule {
BetterToolbarButton *GetToolButton(const QString &name,
                                   const QList<BetterToolbarButton *> &buttons);
void UpdateToolButtons(const QList<BetterToolbarButton *> &buttons, bool showLabels);
void ShowToolTips(const QList<BetterToolbarButton *> &buttons, bool show);
} // namespace BetterToolBarModule
