#pragma once

#include "options/OptionsPage.h"

class BetterToolbarButton;
class QAction;
class QTreeWidgetItem;

// The "Toolbar" page: showing the toolbar and its labels, and its items as a list of rows that
// can be added, deleted and dragged; OK writes the rows' names joined by "," and rebuilds the
// toolbar from them.
class ToolbarPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    // Builds the menu of "Add...": the buttons not listed, in their fixed order, then the three
    // spacers.
    bool btnAdd_MouseDown();
    void btnAdd_MenuSelected(QAction *item);
    // The rows' texts joined by ",".
    QString configuration() const;

private:
    QTreeWidgetItem *row(const QString &text, BetterToolbarButton *tag) const;
    bool listed(const BetterToolbarButton *button) const;
};
