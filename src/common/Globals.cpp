/*
 * Gives windows their message boxes, row deletion, window level and other small services. For a
 * message box, MsgBoxNew cuts the flags word into button set, icon and default field, fills a
 * MyMessageDialog from them, and turns the caption of the pressed button back into a number.
 * Captions therefore link the button table to the result codes. The badge text is the only state
 * kept here between calls.
 */
#include "common/Globals.h"

#include "common/MyMessageDialog.h"
#include "platform/LocalPath.h"
#include "platform/RevealFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>

namespace Globals {

namespace {

// One button set, stored by dialog slot and not by reading order. A -1 in defaults means that no
// button becomes the default.
struct ButtonSet
{
    const char *action;
    const char *cancel;    // nullptr: hidden
    const char *alternate; // nullptr: hidden
    // For the default field 0x000, 0x100, 0x200: which slot (0 action, 1 cancel, 2 alternate).
    int defaults[3];
};

// Sets 0 to 5; the default field counts the buttons in each set's own order.
const ButtonSet buttonSets[] = {
    {"OK", nullptr, nullptr, {0, -1, -1}},   {"OK", "Cancel", nullptr, {0, 1, -1}},
    {"Retry", "Abort", "Ignore", {1, 0, 2}}, {"Yes", "Cancel", "No", {0, 1, 2}},
    {"Yes", "No", nullptr, {0, 1, -1}},      {"Retry", "Cancel", nullptr, {0, 1, -1}},
};

// Takes the icon field still in its place in the flags word, not shifted down. Values without a
// case, such as 0 or 0x50, give no icon.
Platform::DialogIcon iconOf(int field)
{
    switch (field) {
    case 0x10:
        return Platform::DialogIcon::Stop;
    case 0x20:
        return Platform::DialogIcon::Question;
    case 0x30:
        return Platform::DialogIcon::Caution;
    case 0x40:
        return Platform::DialogIcon::Note;
    default:
        return Platform::DialogIcon::None;
    }
}

// Expects fields already cut out of the flags: set 0 to 7, defaultField 0 to 3. Sets 6 and 7 have
// no row in the table and keep the lone OK button from MyMessageDialog's constructor.
void setUpButtons(MyMessageDialog &dialog, int set, int defaultField)
{
    if (set > 5)
        return;
    const ButtonSet &buttons = buttonSets[set];
    dialog.ActionButton.Caption = QString::fromLatin1(buttons.action);
    if (buttons.cancel) {
        dialog.CancelButton.Caption = QString::fromLatin1(buttons.cancel);
        dialog.CancelButton.Visible = true;
    }
    if (buttons.alternate) {
        dialog.AlternateActionButton.Caption = QString::fromLatin1(buttons.alternate);
        dialog.AlternateActionButton.Visible = true;
    }
    // Field 3 lies beyond the three columns, so it must not index the table. Flags 0x102 give set
    // 2 and field 1, hence slot 0: Retry, the second of Abort, Retry, Ignore.
    const int slot = defaultField < 3 ? buttons.defaults[defaultField] : -1;
    dialog.ActionButton.Default = slot == 0;
    dialog.CancelButton.Default = slot == 1;
    dialog.AlternateActionButton.Default = slot == 2;
}

// The code is the caption's place in the list plus one, so "Retry" at index 3 gives 4. A caption
// in buttonSets must be spelled the same here, or its button returns -1.
int resultCode(const QString &caption)
{
    static const char *captions[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    for (int i = 0; i < 7; ++i) {
        if (caption == QLatin1String(captions[i]))
            return i + 1;
    }
    return -1;
}

QString &badgeLabel()
{
    static QString label;
    return label;
}

} // namespace

int MsgBoxNew(const QString &text, int flags, const QString &title)
{
    MyMessageDialog dialog;
    dialog.Icon = iconOf(flags & 0x70);
    setUpButtons(dialog, flags & 0x7, (flags & 0x300) >> 8);
    const QString paragraph = QStringLiteral("\n\n");
    const QStringList pieces = text.split(paragraph);
    dialog.Title = title;
    // value() gives an empty string when the text has no blank line, where a plain index would run
    // past the end of the list.
    dialog.Message = pieces.value(0);
    dialog.Explanation = pieces.value(1);
    const MyMessageDialog::Pressed pressed = dialog.ShowModal();
    if (pressed == MyMessageDialog::Pressed::None)
        return -1;
    return resultCode(dialog.button(pressed).Caption);
}

void MsgBoxNew(const QString &text)
{
    Platform::DialogRequest request;
    request.message = text;
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    Platform::showDialog(request);
}

void FlashWindowExWFS(QWidget *, int) {}
void Freeze(QWidget *) {}
void UnFreeze(QWidget *) {}

// A path that does not exist ends here, without a call to failed.
void Reveal(const QString &path, std::function<void()> failed)
{
    if (LocalPath::exists(path))
        Platform::revealFile(path, QDBusConnection::sessionBus(), std::move(failed));
}

void dockBadgeLabel(const QString &label)
{
    // Linux desktops have no dock badge; the text is only remembered.
    badgeLabel() = label;
}

QString currentDockBadgeLabel()
{
    return badgeLabel();
}

// Every byte value from 0 to 255 can occur, so the result is raw data, not text. A count of 0 or
// less gives an empty array.
QByteArray RndStr(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

double Max(const QList<double> &values)
{
    // An empty list has no largest element and the iterator returned for it must not be
    // dereferenced, hence the 0.
    return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Min(const QList<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void DeleteSelectedRows(QAbstractItemView *list, bool selectAfter)
{
    if (!list || !list->model() || !list->selectionModel())
        return;
    QAbstractItemModel *model = list->model();
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Row numbers are copied out first, because the model indexes may no longer be valid once rows
    // are removed.
    QList<int> rows;
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // Removing from the bottom up keeps the remaining numbers right: with rows 2 and 5, taking out
    // 2 first would move row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        model->removeRow(row);
    list->selectionModel()->clearSelection();
    if (!selectAfter || model->rowCount() == 0)
        return;
    // The last entry is the topmost deleted row, where the next remaining row has moved up. When
    // rows 2 and 3 of four are deleted, 2 is past the end and the clamp selects row 1.
    const int row = std::clamp(rows.last(), 0, model->rowCount() - 1);
    list->selectionModel()->select(model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool FontAvailable(const QString &name)
{
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&name](const QString &family) {
        return family.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void TopMost(QWidget *window, bool onTop)
{
    if (!window)
        return;
    // Changing a window flag hides a visible window in Qt, so the state is read before the change
    // and the window is shown again after it.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
}

bool TopMostWindowsExist()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return window->inherits("winTerm") && window->property("KeepOnTop").toBool();
    });
}

void BringToFront(QWidget *window)
{
    // Activates the application through the window without reordering its own windows.
    if (window)
        window->activateWindow();
}

void BringToFront(quintptr nativeHandle)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // internalWinId() is 0 for a widget without a native window; winId() would create one just
        // for the comparison.
        if (window->internalWinId() && quintptr(window->internalWinId()) == nativeHandle) {
            BringToFront(window);
            return;
        }
    }
}

} // namespace Globals
