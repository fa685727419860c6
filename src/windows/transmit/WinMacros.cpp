/*
 * Lets the user edit a copy of a terminal's macro list and writes it back in one go. Opening the
 * dialog turns the terminal's entries into tree rows, and from then on the tree itself is the
 * working copy: adding, deleting, dragging and typing change just its items. An event filter on
 * the list and its viewport routes presses, double-clicks and keys to the handlers, which share
 * the column of the last press. OK first commits a cell still being edited, then reads the rows in
 * their present order, cleans them and replaces the terminal's list. Cancel drops the tree with
 * the dialog.
 */
#include "WinMacros.h"

#include "common/Globals.h"
#include "controls/NewBevelButton.h"
#include "settings/SettingsValue.h"
#include "stores/AppState.h"
#include "transmit/MacroListClient.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows a little taller than the style's, so that the macro text reads comfortably. The cell
// being edited shows a framed field with the caret at the end of its text, so that it stands out
// from the selected row it lies in.
class TallRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The product is cut to whole pixels: a height of 20 becomes 28, and 17 becomes 23.
        size.setHeight(int(size.height() * 1.4));
        return size;
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Editors of another kind keep their defaults. The field is also the timer's context
        // object, so the delayed call is dropped if the editor goes away first.
        if (auto *field = qobject_cast<QLineEdit *>(editor)) {
            field->setFrame(true);
            // Without its own background the field would let the highlighted row show through.
            field->setAutoFillBackground(true);
            // The view selects the whole text once the field is made; the caret goes after it.
            QTimer::singleShot(0, field, [field] { field->end(false); });
        }
        return editor;
    }
};

// The list draws its own thin grid under the rows: column separators down to the bottom of the
// view, row lines only under real rows. Selected rows are highlighted over it.
class GridList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class opens its own on the
            // viewport, since a widget takes one active painter at a time.
            QPainter painter(viewport());
            // The window colour decides between a light and a dark theme, so the lines stay faint
            // on both.
            const bool dark = palette().color(QPalette::Window).lightness() < 128;
            const int grey = dark ? 0x44 : 0xD9;
            painter.setPen(QColor(grey, grey, grey));
            const int bottom = viewport()->height() - 1;
            // The last column gets no separator because it stretches to the edge of the view. The
            // line sits on a column's last pixel: one that starts at 0 and is 420 wide gets it at
            // x = 419.
            for (int column = 0; column < columnCount() - 1; ++column) {
                const int x =
                    header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
                painter.drawLine(x, 0, x, bottom);
            }
            const int right = viewport()->width() - 1;
            for (int row = 0; row < topLevelItemCount(); ++row) {
                const QRect rect = visualItemRect(topLevelItem(row));
                if (rect.isValid())
                    painter.drawLine(0, rect.bottom(), right, rect.bottom());
            }
        }
        // The rows are painted last, so that text and selection lie over the grid.
        QTreeWidget::paintEvent(event);
    }
};

QPushButton *pushButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default and would take Return while they have the focus.
    // With that off, Return stays with the button made default explicitly, which is OK.
    button->setAutoDefault(false);
    return button;
}

// A TAB would start the label and a line break cannot stand in a settings line: pasted into a
// cell, both become spaces so that the entry keeps its macro and its label apart.
QString storable(const QString &cell)
{
    QString text = SettingsValue::withoutLineBreaks(cell);
    text.replace(u'\t', u' ');
    return text;
}

NewBevelButton *bevelButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new NewBevelButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    button->setFixedSize(64, 22);
    return button;
}

} // namespace

// Passing the same widget twice is what marks the dialog as opened from the terminal; the other
// constructor compares the two to decide on the title.
WinMacros::WinMacros(QWidget *terminal)
    : WinMacros(terminal, terminal)
{}

WinMacros::WinMacros(QWidget *parent, QWidget *terminal)
    : QDialog(parent,
              Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , mWin(parent)
    , mWinTerm(terminal)
    , mClient(dynamic_cast<MacroListClient *>(terminal))
{
    // The dialog deletes itself when it closes, so it has to be created with new, and a plain
    // pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Transmit Macros"));
    // The terminal's name goes into the title just when the dialog lies over that terminal; over
    // another window the plain title stays.
    if (mClient && parent == terminal)
        setWindowTitle(QStringLiteral("Transmit Macros (%1)").arg(mClient->WindowTitle()));
    buildForm();
    Event_Open();
}

void WinMacros::buildForm()
{
    resize(600, 400);
    setMinimumSize(400, 200);
    setMaximumSize(32000, 32000);

    mOK = pushButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    mOK->setDefault(true);
    mOK->setFixedSize(79, 20);
    mCancel = pushButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    mCancel->setFixedSize(79, 20);
    mLabel = new QLabel(QStringLiteral("Macros (double-click to edit, drag to reorder):"), this);
    mLabel->setObjectName(QStringLiteral("labMacros"));
    mLabel->setTextInteractionFlags(Qt::NoTextInteraction);

    mList = new GridList(this);
    mList->setObjectName(QStringLiteral("lMacros"));
    mList->setColumnCount(2);
    mList->setHeaderLabels({QStringLiteral("Macro"), QStringLiteral("Label")});
    mList->setRootIsDecorated(false);
    mList->setIndentation(0);
    mList->setItemsExpandable(false);
    mList->setUniformRowHeights(true);
    mList->setItemDelegate(new TallRowDelegate(mList));
    mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view starts no editing by itself. Cells are opened by lMacros_DoubleClick and
    // btnAdd_Action, which choose the row and column themselves.
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->setDragDropMode(QAbstractItemView::InternalMove);
    mList->setDefaultDropAction(Qt::MoveAction);
    // No sideways scrolling is needed, as the last column takes up whatever width is left.
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->header()->setSectionResizeMode(QHeaderView::Interactive);
    mList->header()->setStretchLastSection(true);
    // Two filters are needed because key presses go to the list widget while mouse events go to
    // its viewport.
    mList->installEventFilter(this);
    mList->viewport()->installEventFilter(this);

    mAdd = bevelButton(QStringLiteral("btnAdd"), QStringLiteral("Add..."), this);
    mDelete = bevelButton(QStringLiteral("btnDelete"), QStringLiteral("Delete"), this);
    // Nothing is selected at first; a press on a row enables it in lMacros_MouseDown.
    mDelete->setEnabled(false);
    mHelp = pushButton(QStringLiteral("btnHelp"), QStringLiteral("Help..."), this);
    mHelp->setFixedSize(80, 20);

    connect(mOK, &QPushButton::clicked, this, &WinMacros::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &WinMacros::btnCancel_Action);
    connect(mHelp, &QPushButton::clicked, this, &WinMacros::btnHelp_Action);
    connect(mAdd, &NewBevelButton::Action, this, &WinMacros::btnAdd_Action);
    connect(mDelete, &NewBevelButton::Action, this, &WinMacros::btnDelete_Action);

    auto *edit = new QHBoxLayout;
    edit->setSpacing(2);
    edit->addWidget(mAdd);
    edit->addWidget(mDelete);
    edit->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(mHelp);
    buttons->addStretch();
    buttons->addWidget(mCancel);
    buttons->addWidget(mOK);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(21, 7, 20, 20);
    column->setSpacing(4);
    column->addWidget(mLabel);
    column->addWidget(mList, 1);
    column->addLayout(edit);
    column->addSpacing(7);
    column->addLayout(buttons);
    setTabOrder(mOK, mCancel);
    setTabOrder(mCancel, mList);
    setTabOrder(mList, mHelp);
}

QTreeWidgetItem *WinMacros::makeRow(const MacroRow &row)
{
    auto *item = new QTreeWidgetItem({row.macro, row.label});
    // Leaving out the drop flag makes a dragged row land between rows and not inside one. The list
    // has to stay flat, since rows() reads top-level items and would miss a nested one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren);
    return item;
}

void WinMacros::Event_Open()
{
    // If the window is not a MacroListClient the list simply stays empty.
    if (MacroListClient *terminal = client()) {
        for (const MacroRow &row : MacroManagerRows::fromEntries(terminal->TxMacros()))
            mList->addTopLevelItem(makeRow(row));
    }
    // Above a terminal that is kept on top, so that it is not hidden behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void WinMacros::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The viewport has its laid-out width once the dialog is shown, so the split is made here and
    // not in buildForm. The flag limits it to the first show, which keeps a width the user has
    // dragged. A viewport of 560 gives the macro column 420 and leaves 140 for the label.
    if (!mColumnsSized) {
        mColumnsSized = true;
        mList->header()->resizeSection(0, mList->viewport()->width() * 3 / 4);
    }
}

// Reads the tree from top to bottom, so the result carries the order left by dragging. Text in an
// open editor is not in the items yet; commitOpenEditor() has to run first to include it.
QList<MacroRow> WinMacros::rows() const
{
    QList<MacroRow> rows;
    for (int i = 0; i < mList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = mList->topLevelItem(i);
        rows.append({item->text(0), item->text(1)});
    }
    return rows;
}

bool WinMacros::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A press returns false and so still reaches the list, while a handled double-click or
            // key returns true and stops here.
            return lMacros_MouseDown(at.x(), at.y());
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return lMacros_DoubleClick();
    } else if (watched == mList && event->type() == QEvent::KeyPress) {
        return lMacros_KeyDown(static_cast<QKeyEvent *>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

bool WinMacros::lMacros_MouseDown(int x, int y)
{
    QTreeWidgetItem *item = mList->itemAt(x, y);
    // A press below the last row finds no item and gives -1, which turns Delete off.
    const int row = item ? mList->indexOfTopLevelItem(item) : -1;
    mDelete->setEnabled(row >= 0 && row < mList->topLevelItemCount());
    // Remembered for the double-click, whose event follows a first press and takes its column from
    // here.
    clickedColumn = mList->header()->logicalIndexAt(x);
    return false; // the list goes on with its own selection and dragging
}

bool WinMacros::lMacros_DoubleClick()
{
    const QList<QTreeWidgetItem *> selected = mList->selectedItems();
    // A double-click beside the columns or with nothing selected is left to the list.
    if (clickedColumn < 0 || clickedColumn >= mList->columnCount() || selected.isEmpty())
        return false;
    // With several rows selected, the current one is edited if it belongs to the selection,
    // otherwise the first selected one.
    QTreeWidgetItem *item = mList->currentItem();
    if (!item || !item->isSelected())
        item = selected.first();
    mList->editItem(item, clickedColumn);
    return true;
}

bool WinMacros::lMacros_KeyDown(int key)
{
    // Both keys delete rows, as keyboards differ in which of the two they offer. While a cell is
    // being edited its editor has the focus and gets them first.
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return false;
    btnDelete_Action();
    return true;
}

void WinMacros::btnAdd_Action()
{
    int at = -1;
    // The selection comes in no promised order, so the topmost row is searched for. With rows 4
    // and 2 selected, the new row goes in at 2 and the old row 2 moves to 3; without a selection
    // it goes to the end.
    for (QTreeWidgetItem *item : mList->selectedItems()) {
        const int row = mList->indexOfTopLevelItem(item);
        if (at < 0 || row < at)
            at = row;
    }
    QTreeWidgetItem *item = makeRow(MacroRow());
    if (at < 0)
        mList->addTopLevelItem(item);
    else
        mList->insertTopLevelItem(at, item);
    // The new row becomes the sole selection, so that a following Delete or Add refers to it and
    // not to the rows selected before.
    mList->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mList->editItem(item, 0);
}

void WinMacros::btnDelete_Action()
{
    // Closes an open cell first, so that no editor is left on a row that is about to go.
    commitOpenEditor();
    Globals::DeleteSelectedRows(mList, true);
}

void WinMacros::btnHelp_Action()
{
    if (AppState *app = AppState::instance())
        app->DoHelp(QStringLiteral("TransmitMacros"));
}

// Text typed into a cell that is still being edited counts as entered.
void WinMacros::commitOpenEditor()
{
    // The editor is usually the focused widget inside the viewport. If the focus is elsewhere, for
    // instance on a button, the cells of the current row are asked for an open editor one by one.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !mList->viewport()->isAncestorOf(editor)) {
        editor = nullptr;
        const QModelIndex current = mList->currentIndex();
        for (int column = 0; column < mList->columnCount() && !editor; ++column)
            editor = mList->indexWidget(current.siblingAtColumn(column));
    }
    if (!editor)
        return;
    // Committing has to come before closing: the view finds the cell to write through its open
    // editor, and closing ends that link.
    emit mList->itemDelegate()->commitData(editor);
    emit mList->itemDelegate()->closeEditor(editor);
}

void WinMacros::btnOK_Action()
{
    // Must run before rows(), or the text of a cell still being edited would be missing from the
    // saved list.
    commitOpenEditor();
    // If the terminal window has gone in the meantime, nothing is written and the dialog just
    // closes.
    if (MacroListClient *terminal = client()) {
        QList<MacroRow> entered = rows();
        for (MacroRow &row : entered)
            row = {storable(row.macro), storable(row.label)};
        terminal->setTxMacros(MacroManagerRows::toEntries(entered));
        terminal->setContentsChanged(true);
        // Sent after the new list is in place, so a receiver that reads the terminal's macros sees
        // them, and before accept() closes the dialog.
        emit macrosApplied();
    }
    accept();
}

void WinMacros::btnCancel_Action()
{
    reject();
}
