/*
 * Creates the dialog's controls from design data and, once they are there, lays them out and links
 * their focus order. The makers set up a widget of their kind and pass it to place, which stores
 * its name, tab number and design rectangle and registers it with the dialog. finish reads those
 * marks back through the widget tree, so it has to run after the pages are built; a widget added
 * without place is left out of both the layout and the focus chain.
 */
#include "options/OptionsForm.h"

#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "options/DesignLayout.h"
#include "options/WinConnOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Holds the tab number and also marks a widget as made by the form, since placedChildren skips
// those without it.
const char *TabProperty = "optionsTab";

void setSmallFont(QWidget *control)
{
    QFont font = control->font();
    font.setPointSizeF(font.pointSizeF() * 11 / 13);
    control->setFont(font);
}

// Qt's own inner widgets, such as a list's viewport and scroll bars, carry no tab number and so
// drop out.
QList<QWidget *> placedChildren(QWidget *container)
{
    QList<QWidget *> children;
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && child->property(TabProperty).isValid())
            children << child;
    }
    // Stable, so that controls with equal tab numbers stay in the order of creation.
    std::stable_sort(children.begin(), children.end(), [](QWidget *a, QWidget *b) {
        return a->property(TabProperty).toInt() < b->property(TabProperty).toInt();
    });
    return children;
}

// Goes depth first: the controls inside a container come before the container's next sibling, so a
// tab number needs to be in order within its own parent only.
void collectFocusChain(QWidget *container, QList<QWidget *> &chain)
{
    for (QWidget *child : placedChildren(container)) {
        if (child->focusPolicy() & Qt::TabFocus)
            chain << child;
        collectFocusChain(child, chain);
    }
}

void layOut(QWidget *container)
{
    const QList<QWidget *> children = placedChildren(container);
    for (QWidget *child : children)
        layOut(child);
    // A control without placed children has nothing to arrange, and a container that already has a
    // layout keeps it.
    if (children.isEmpty() || container->layout())
        return;
    const QRect rect = DesignLayout::design(container);
    const int title = qobject_cast<QGroupBox *>(container) ? 16 : 0;
    DesignLayout::apply(container, rect.size(), title);
}

} // namespace

OptionsForm::OptionsForm(WinConnOptions &dialog)
    : mDialog(dialog)
{}

template<class T>
T *OptionsForm::place(T *control, const QString &name, const Place &where, const QString &help,
                      int index)
{
    control->setObjectName(name);
    control->setProperty(TabProperty, where.tab);
    DesignLayout::setDesign(control, where.rect);
    if (!help.isEmpty())
        control->setToolTip(help);
    mDialog.registerControl(control, name, index);
    return control;
}

QWidget *OptionsForm::canvas(int page)
{
    // Tab number by page number, so the focus order of the pages is free of their numbering: page
    // 7 gets 16 and page 10 gets 9. Valid pages are 0 to 11, and a further page needs an entry
    // here.
    static const int tabs[] = {3, 4, 15, 6, 13, 7, 17, 16, 11, 12, 9, 18};
    auto *canvas = new QWidget(&mDialog);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setProperty("Index", page);
    // The canvases share one name and one rectangle; the page number passed as index tells them
    // apart.
    return place(canvas, QStringLiteral("cvSettings"), {&mDialog, {159, 9, 336, 484}, tabs[page]},
                 {}, page);
}

QWidget *OptionsForm::radioCanvas(const QString &name, const Place &where, const QString &help)
{
    auto *canvas = new QWidget(where.parent);
    canvas->setFocusPolicy(Qt::NoFocus);
    return place(canvas, name, where, help);
}

QGroupBox *OptionsForm::group(const QString &name, const QString &caption, const Place &where)
{
    return place(new QGroupBox(caption, where.parent), name, where, {});
}

QLabel *OptionsForm::label(const QString &name, const QString &text, const Place &where,
                           const QString &help, bool small)
{
    auto *label = new QLabel(text, where.parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Keeps a text with markup characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    if (small)
        setSmallFont(label);
    return place(label, name, where, help);
}

QCheckBox *OptionsForm::check(const QString &name, const QString &caption, const Place &where,
                              const QString &help, int index)
{
    auto *box = new QCheckBox(caption, where.parent);
    if (index >= 0)
        box->setProperty("Index", index);
    return place(box, name, where, help, index);
}

QRadioButton *OptionsForm::radio(const QString &name, int index, const QString &caption,
                                 const Place &where, const QString &help)
{
    auto *button = new QRadioButton(caption, where.parent);
    button->setProperty("Index", index);
    return place(button, name, where, help, index);
}

QComboBox *OptionsForm::popup(const QString &name, const QStringList &rows, int selected,
                              const Place &where, const QString &help)
{
    auto *popup = new QComboBox(where.parent);
    popup->setMinimumWidth(where.rect.width());
    popup->setMaxVisibleItems(24);
    setRows(popup, rows);
    // Without rows there is nothing to select; the rows can be supplied later through setRows.
    popup->setCurrentIndex(rows.isEmpty() ? -1 : selected);
    return place(popup, name, where, help);
}

NumberField *OptionsForm::number(const QString &name, const Place &where, const QString &help)
{
    auto *field = new NumberField(where.parent);
    field->setFixedWidth(std::max(where.rect.width(), 40));
    return place(field, name, where, help);
}

HexField *OptionsForm::hex(const QString &name, const Place &where, const QString &help)
{
    auto *field = new HexField(where.parent);
    field->setFixedWidth(where.rect.width());
    return place(field, name, where, help);
}

QLineEdit *OptionsForm::text(const QString &name, const Place &where, const QString &help)
{
    auto *field = new QLineEdit(where.parent);
    field->setFixedWidth(where.rect.width());
    return place(field, name, where, help);
}

QPushButton *OptionsForm::button(const QString &name, const QString &caption, const Place &where,
                                 const QString &help)
{
    auto *button = new QPushButton(caption, where.parent);
    // In a QDialog a push button is otherwise an auto-default one, which Enter could press.
    button->setAutoDefault(false);
    button->setMinimumSize(where.rect.size());
    return place(button, name, where, help);
}

NewBevelButton *OptionsForm::bevel(const QString &name, const QString &caption, const Place &where,
                                   const QString &help)
{
    auto *button = new NewBevelButton(where.parent);
    button->setCaption(caption);
    button->setCaptionAlignment(NewBevelButton::AlignCentre);
    button->setFixedSize(where.rect.size());
    return place(button, name, where, help);
}

QTreeWidget *OptionsForm::list(const QString &name, int columns, const Place &where)
{
    auto *list = new QTreeWidget(where.parent);
    list->setColumnCount(columns);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setItemsExpandable(false);
    // Lets the view measure one row for all of them, so the rows of these lists must have equal
    // heights.
    list->setUniformRowHeights(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumSize(where.rect.size());
    return place(list, name, where, {});
}

QPlainTextEdit *OptionsForm::textArea(const QString &name, const Place &where)
{
    auto *area = new QPlainTextEdit(where.parent);
    area->setReadOnly(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(where.rect.size());
    return place(area, name, where, {});
}

SmartColorWell *OptionsForm::colorWell(const QString &name, const Place &where, const QString &help)
{
    auto *well = new SmartColorWell(where.parent);
    well->setFixedSize(where.rect.size());
    well->setFocusPolicy(Qt::NoFocus);
    well->EnableColorDrag = false;
    return place(well, name, where, help);
}

void OptionsForm::setRows(QComboBox *popup, const QStringList &rows)
{
    // Clearing and adding rows would otherwise send currentIndexChanged, as if a choice had been
    // made.
    const QSignalBlocker quiet(popup);
    popup->clear();
    for (const QString &row : rows) {
        if (row.isEmpty()) {
            // The separator takes an index of its own, so row numbers in the pop-up match those in
            // rows.
            popup->insertSeparator(popup->count());
            continue;
        }
        popup->addItem(row);
        // Unlike an empty row, "-" stays an item with text; disabling it keeps the user from
        // picking it.
        if (row == QLatin1String("-")) {
            if (auto *model = qobject_cast<QStandardItemModel *>(popup->model()))
                model->item(popup->count() - 1)->setEnabled(false);
        }
    }
    // Adding the first item to an empty pop-up selects it. This undoes that, and the caller sets
    // its own row.
    popup->setCurrentIndex(-1);
}

void OptionsForm::keepDesignWidth(QComboBox *popup)
{
    // The width then follows the minimum contents length below and no longer the longest row.
    popup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popup->setMinimumContentsLength(4);
}

// Separators come back as empty texts, the form in which setRows took them.
QStringList OptionsForm::rows(const QComboBox *popup)
{
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

void OptionsForm::finish(WinConnOptions &dialog)
{
    for (QWidget *top : placedChildren(&dialog))
        layOut(top);
    QList<QWidget *> chain;
    collectFocusChain(&dialog, chain);
    // setTabOrder links two widgets at a time, so the chain is joined from the front: A to B, then
    // B to C.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
