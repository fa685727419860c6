/*
 * Edits the toolbar's contents as a list of rows. Each row pairs a name with a pointer to its
 * toolbar item: fill makes the rows from the window's current toolbar actions, the add menu brings
 * in further ones, and apply stores the rows' texts in list order together with the two check
 * boxes. The pointers serve the icons and the check that keeps a listed button out of the menu;
 * they are not saved. build has to run first, since fill and apply use the controls it makes.
 */
#include "options/ToolbarPage.h"

#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/ListRows.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Pixels; the icons get 4 less, so they are 28 by 28 in a row 32 high.
const int RowHeight = 32;
// These names serve as menu entry, row text and saved name alike. btnAdd_MenuSelected pairs them
// by position with its array of styles, so both must keep the same order and length.
const QStringList SpacerNames{"Separator", "Space", "FlexSpace"};

// A spacer's text follows from its style, not from its object name, so it is saved under one of
// the SpacerNames. Other items give their object name, by which the add menu finds them again.
QString rowText(const BetterToolbarButton *item)
{
    switch (item->style()) {
    case BetterToolbarButton::Separator:
        return QStringLiteral("Separator");
    case BetterToolbarButton::Space:
        return QStringLiteral("Space");
    case BetterToolbarButton::FlexSpace:
        return QStringLiteral("FlexSpace");
    default:
        return item->objectName();
    }
}

// Null when the row holds no object or one of another type, because qobject_cast checks it.
BetterToolbarButton *tagOf(const QTreeWidgetItem *row)
{
    return qobject_cast<BetterToolbarButton *>(row->data(0, Qt::UserRole).value<QObject *>());
}

} // namespace

void ToolbarPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(9);
    QGroupBox *g = form.group(QStringLiteral("groupToolbar"), QStringLiteral("Toolbar Options"),
                              {canvas, {5, 6, 326, 467}});
    QTreeWidget *list = form.list(QStringLiteral("lToolbarButtons"), 1, {g, {8, 112, 305, 315}, 0});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setIconSize(QSize(RowHeight - 4, RowHeight - 4));
    ListRows::allowDragReorder(list);
    NewBevelButton *add = form.bevel(
        QStringLiteral("btnAdd"), QStringLiteral("Add..."), {g, {8, 433, 64, 22}, 1},
        QStringLiteral("Add...\n\nOpens a popup menu with availlable buttons and adds the selected "
                       "button to the list. If a row in the list is currently selected, the new "
                       "button will be added above the selected row. If no row is currently "
                       "selected, the new button is added at the bottom of the list."));
    add->setMenuStyle(NewBevelButton::MenuArrowRight);
    NewBevelButton *remove = form.bevel(
        QStringLiteral("btnDelete"), QStringLiteral("Delete"), {g, {77, 433, 64, 22}, 2},
        QStringLiteral("Delete\n\nDeletes the currently selected toolbutton from the list."));
    // The new list has no selection yet, so there is nothing to delete.
    remove->setEnabled(false);
    form.label(QStringLiteral("labToolbarButtons"),
               QStringLiteral("Toolbar Buttons (drag to reorder):"), {g, {8, 88, 252, 20}, 4});
    form.check(QStringLiteral("chkShowToolbar"), QStringLiteral("Show Toolbar"),
               {g, {8, 24, 200, 20}, 5},
               QStringLiteral("Show Toolbar\n\nShows the toolbar in the terminal window."));
    form.check(QStringLiteral("chkShowToolbarButtonLabels"), QStringLiteral("Show Button Labels"),
               {g, {8, 56, 200, 20}, 6},
               QStringLiteral("Show Button Labels\n\nIf checked, the toolbar buttons show their "
                              "labels below their icons."));
    // The list's buttons take the focus like the dialog's other controls.
    for (NewBevelButton *button : {add, remove})
        button->setFocusPolicy(Qt::StrongFocus);
    // The menu is rebuilt at each press, so it leaves out just what the list holds at that moment.
    add->setMouseDownHandler([this](int, int) { return btnAdd_MouseDown(); });
    QObject::connect(add, &NewBevelButton::MenuSelected, &d,
                     [this](QAction *item) { btnAdd_MenuSelected(item); });
    ListRows::bindDeletion(&d, list, remove);
}

// The caller owns the new row until a list takes it. The tag is stored as a QObject pointer, the
// type tagOf reads back, and the row does not own it.
QTreeWidgetItem *ToolbarPage::row(const QString &text, BetterToolbarButton *tag) const
{
    auto *item = new QTreeWidgetItem({text});
    item->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(tag));
    item->setSizeHint(0, QSize(0, RowHeight));
    if (tag && tag->isButton() && tag->shownIcon())
        item->setIcon(0, tag->shownIcon()->toIcon());
    return item;
}

// Compares the objects themselves, not their names.
bool ToolbarPage::listed(const BetterToolbarButton *button) const
{
    const QTreeWidget *list = d.lToolbarButtons();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (tagOf(list->topLevelItem(i)) == button)
            return true;
    }
    return false;
}

bool ToolbarPage::btnAdd_MouseDown()
{
    NewBevelButton *add = d.btnAdd();
    // deleteLater keeps the previous menu alive until the event loop runs again, so it is not
    // destroyed in the middle of this press.
    if (QMenu *old = add->Menu())
        old->deleteLater();
    auto *menu = new QMenu(add);
    for (BetterToolbarButton *button : d.mWinTerm->toolBarButtons()) {
        if (listed(button))
            continue;
        QAction *item = menu->addAction(button->objectName());
        if (button->shownIcon())
            item->setIcon(button->shownIcon()->toIcon());
    }
    // Spacers are offered whatever the list holds, so the same kind can be added several times.
    for (const QString &spacer : SpacerNames)
        menu->addAction(spacer);
    add->setMenu(menu);
    return false;
}

void ToolbarPage::btnAdd_MenuSelected(QAction *item)
{
    if (!item || !d.mWinTerm)
        return;
    const QString text = item->text();
    BetterToolbarButton *tag = nullptr;
    const BetterToolbarButton::Style styles[] = {
        BetterToolbarButton::Separator, BetterToolbarButton::Space, BetterToolbarButton::FlexSpace};
    // Each choice of a spacer makes a new object owned by the dialog: "Space" matches at n = 1 and
    // takes styles[1].
    for (int n = 0; n < SpacerNames.size(); ++n) {
        if (text.compare(SpacerNames.at(n), Qt::CaseInsensitive) == 0)
            tag = new BetterToolbarButton(SpacerNames.at(n), styles[n], &d);
    }
    if (!tag)
        tag = BetterToolBarModule::GetToolButton(text, d.mWinTerm->toolBarButtons());
    if (!tag)
        return;
    ListRows::insertAboveSelection(d.lToolbarButtons(), row(rowText(tag), tag));
}

// Rows "Space" and "Separator" give "Space,Separator"; an empty list gives an empty string. A
// comma inside a name could not be told from the separator.
QString ToolbarPage::configuration() const
{
    QStringList names;
    const QTreeWidget *list = d.lToolbarButtons();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names.join(QLatin1Char(','));
}

void ToolbarPage::fill(winTerm &w)
{
    BetterToolBarModule::ShowToolTips(w.toolBarButtons(), false);
    d.chkShowToolbar()->setChecked(d.editedAccess().flag(SettingId::ShowToolbar));
    d.chkShowToolbarButtonLabels()->setChecked(d.edited().toolbar.ShowToolbarButtonLabels);
    QTreeWidget *list = d.lToolbarButtons();
    // Clearing also drops the selection, so the inserts below go to the bottom and the rows keep
    // the toolbar's order.
    list->clear();
    for (QAction *action : w.mWinTermToolBar()->actions()) {
        if (auto *item = qobject_cast<BetterToolbarButton *>(action))
            ListRows::insertAboveSelection(list, row(rowText(item), item));
    }
}

void ToolbarPage::apply(winTerm &)
{
    d.editedAccess().setSettingValue(SettingId::ShowToolbar, d.chkShowToolbar()->isChecked());
    d.edited().toolbar.ShowToolbarButtonLabels = d.chkShowToolbarButtonLabels()->isChecked();
    d.edited().toolbar.ToolbarConfig = configuration();
}
