/*
 * Edits the list of windows that data is forwarded to, each row with ticks for the data it takes
 * and for where that data arrives. fill turns three parallel lists of the edited settings into
 * rows, and apply turns the rows back into those lists in their shown order. Between the two, the
 * user adds windows from a menu that is rebuilt at every press of the add button, removes rows,
 * drags them into another order or changes ticks. Both fill and the menu create their rows through
 * addRow.
 */
#include "options/ForwardingPage.h"

#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "options/ListRows.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "stores/AppState.h"
#include "terminal/TerminalOptionsHost.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The values are the list's column numbers, so their order must match the header labels. Columns
// comes last and so equals their number, 5.
enum Column { SourceR, SourceT, Title, DestinationR, DestinationT, Columns };

QString letters(const QTreeWidgetItem *row, int r, int t)
{
    // The reverse of has: both boxes ticked give "RT", only the second "T", none an empty string.
    // The order is fixed, with R first.
    QString text;
    if (row->checkState(r) == Qt::Checked)
        text += QLatin1Char('R');
    if (row->checkState(t) == Qt::Checked)
        text += QLatin1Char('T');
    return text;
}

Qt::CheckState has(const QString &entry, QChar letter)
{
    // Case does not matter on reading, so "rt" ticks both boxes; letters writes capitals.
    return entry.contains(letter, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked;
}

} // namespace

void ForwardingPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(6);
    QGroupBox *g = form.group(QStringLiteral("grpForwarding"), QStringLiteral("Data Forwarding"),
                              {canvas, {5, 5, 327, 295}});
    const QString help = QStringLiteral(
        "Forward RX/TX data to other terminals\n\nBrenvale will send all received and/or "
        "transmitted raw data to the Brenvale windows listed in this list, provided that they are "
        "currently open and that their ports are connected.\nThe left 2 columns allow the "
        "selection of the data source (Receive or Transmit data (R or T)).\nThe right 2 columns "
        "allow the selection of the destination for the data at the other terminal (Receive or "
        "Transmit (R or T)).");
    form.label(QStringLiteral("labMode1"), QStringLiteral("Forward RX/TX data to other terminals:"),
               {g, {16, 29, 296, 20}, 4}, help);
    QTreeWidget *list =
        form.list(QStringLiteral("lTerminals"), Columns, {g, {16, 86, 305, 177}, 0});
    list->setToolTip(help);
    list->setHeaderHidden(false);
    list->setHeaderLabels({"R", "T", "Destination Terminal", "R", "T"});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView *header = list->header();
    // Turned off so that the title column, not the last tick column, takes the spare width: 305 -
    // 4 * 20 = 225 pixels, less the frame and scroll bar.
    header->setStretchLastSection(false);
    // A header does not make a section narrower than its minimum, so this has to allow the 20
    // pixels set below.
    header->setMinimumSectionSize(20);
    for (int column : {SourceR, SourceT, DestinationR, DestinationT}) {
        list->setColumnWidth(column, 20);
        list->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    header->setSectionResizeMode(Title, QHeaderView::Stretch);
    ListRows::spaceRows(list);
    // The order a drag leaves behind is kept, because apply reads the rows from top to bottom.
    ListRows::allowDragReorder(list);
    NewBevelButton *remove = form.bevel(
        QStringLiteral("btnDeleteTerm"), QStringLiteral("Delete"), {g, {85, 269, 64, 22}, 2},
        QStringLiteral("Delete\n\nDeletes the currently selected window from the list."));
    // Nothing is selected at first; the handler installed by bindDeletion enables the button when
    // a row is pressed.
    remove->setEnabled(false);
    NewBevelButton *add = form.bevel(
        QStringLiteral("btnAddTerm"), QStringLiteral("Add..."), {g, {16, 269, 64, 22}, 1},
        QStringLiteral("Add...\n\nOpens a popup menu with availlable Brenvale windows and adds the "
                       "selected window to the list. If a row in the list is currently selected, "
                       "the new window will be added above the selected row. If no row is "
                       "currently selected, the new window is added at the bottom of the list."));
    add->setMenuStyle(NewBevelButton::MenuArrowRight);
    form.check(QStringLiteral("chkOpenForwardPorts"), QStringLiteral("Open other ports"),
               {g, {161, 271, 160, 20}, 3},
               QStringLiteral("Open other ports\n\nIf checked, Brenvale will attempt to open the "
                              "port on the other terminals, should they be closed, before "
                              "forwarding any data to them.\nIf unchecked, Brenvale will not "
                              "forward any data to other terminals whose ports are not open."));
    form.label(QStringLiteral("labSource"), QStringLiteral("Source"), {g, {16, 61, 64, 20}, 5});
    form.label(QStringLiteral("labDestination"), QStringLiteral("Destination"),
               {g, {231, 61, 90, 20}, 6})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form.label(QStringLiteral("labDirection"), QStringLiteral("<->"), {g, {137, 61, 64, 20}, 7})
        ->setAlignment(Qt::AlignCenter);
    // The list's buttons take the focus like the dialog's other controls.
    for (NewBevelButton *button : {add, remove})
        button->setFocusPolicy(Qt::StrongFocus);
    // The menu is built at the press, so that it offers the windows reported at that moment and
    // leaves out those added since.
    add->setMouseDownHandler([this](int, int) { return btnAddTerm_MouseDown(); });
    QObject::connect(add, &NewBevelButton::MenuSelected, &d, [this](QAction *item) {
        if (item)
            btnAddTerm_MenuSelected(item->text());
    });
    ListRows::bindDeletion(&d, list, remove);
}

void ForwardingPage::addRow(const QString &title, const QString &sources,
                            const QString &destinations, bool append)
{
    auto *row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // A box appears only in columns that have a check state, so the title column shows none.
    row->setCheckState(SourceR, has(sources, QLatin1Char('R')));
    row->setCheckState(SourceT, has(sources, QLatin1Char('T')));
    row->setText(Title, title);
    row->setTextAlignment(Title, Qt::AlignLeft | Qt::AlignVCenter);
    row->setCheckState(DestinationR, has(destinations, QLatin1Char('R')));
    row->setCheckState(DestinationT, has(destinations, QLatin1Char('T')));
    QTreeWidget *list = d.lTerminals();
    // With the selection cleared, insertAboveSelection finds no row to go above and puts this one
    // at the end. That keeps the stored order while fill adds row after row.
    if (append)
        list->clearSelection();
    ListRows::insertAboveSelection(list, row);
}

bool ForwardingPage::btnAddTerm_MouseDown()
{
    NewBevelButton *add = d.btnAddTerm();
    if (QMenu *old = add->Menu())
        old->deleteLater();
    auto *menu = new QMenu(add);
    // Without a host there are no titles either, and the menu comes out empty.
    const QString own = d.host() ? d.host()->WindowTitle() : QString();
    QTreeWidget *list = d.lTerminals();
    const QStringList titles = d.host() ? d.host()->terminalTitles() : QStringList();
    for (const QString &title : titles) {
        // Leaves out this window itself and the windows already listed. MatchFixedString compares
        // the whole title without regard to case, as the comparison with the own title does.
        if (title.compare(own, Qt::CaseInsensitive) == 0 ||
            !list->findItems(title, Qt::MatchFixedString, Title).isEmpty())
            continue;
        menu->addAction(title);
    }
    add->setMenu(menu);
    // False lets the button handle the press as usual, now with the new menu set.
    return false;
}

void ForwardingPage::btnAddTerm_MenuSelected(const QString &title)
{
    // A new row starts with no box ticked, so the user has to choose source and destination. It
    // goes above the selected rows, or to the end if there are none.
    addRow(title, QString(), QString(), false);
}

void ForwardingPage::fill(TerminalOptionsHost &)
{
    // Cleared first, so that filling the page again does not double the rows.
    d.lTerminals()->clear();
    // The list of terminals sets the number of rows. value() gives an empty string past the end of
    // a shorter list: with three terminals and two sources, the third row has no source ticked.
    for (int i = 0; i < d.edited().forwarding.ForwardTerminals.size(); ++i)
        addRow(d.edited().forwarding.ForwardTerminals.at(i),
               d.edited().forwarding.ForwardSources.value(i),
               d.edited().forwarding.ForwardDestinations.value(i), true);
    d.chkOpenForwardPorts()->setChecked(d.edited().forwarding.OpenForwardPorts);
}

void ForwardingPage::apply(TerminalOptionsHost &)
{
    // All three lists are emptied and refilled together, so that index i means the same window in
    // each, as fill expects.
    d.edited().forwarding.ForwardTerminals.clear();
    d.edited().forwarding.ForwardSources.clear();
    d.edited().forwarding.ForwardDestinations.clear();
    const QTreeWidget *list = d.lTerminals();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        d.edited().forwarding.ForwardSources << letters(row, SourceR, SourceT);
        d.edited().forwarding.ForwardTerminals << row->text(Title);
        d.edited().forwarding.ForwardDestinations << letters(row, DestinationR, DestinationT);
    }
    d.edited().forwarding.OpenForwardPorts = d.chkOpenForwardPorts()->isChecked();
}
