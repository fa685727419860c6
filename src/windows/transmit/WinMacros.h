#pragma once

#include "transmit/MacroManagerRows.h"

#include <QDialog>
#include <QPointer>

class NewBevelButton;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class MacroListClient;

// The macro manager: a terminal window's macros as rows of macro text and label, edited in place,
// added, deleted and reordered by dragging. Nothing reaches the terminal before OK, which
// replaces its whole macro list.
class WinMacros : public QDialog
{
    Q_OBJECT

public:
    // Opened from the terminal window itself.
    explicit WinMacros(QWidget *terminal);
    // Opened from another window (the connection options) for that window's terminal.
    WinMacros(QWidget *parent, QWidget *terminal);

    QPushButton *btnOK() const { return mOK; }
    QPushButton *btnCancel() const { return mCancel; }
    QLabel *labMacros() const { return mLabel; }
    QTreeWidget *lMacros() const { return mList; }
    NewBevelButton *btnAdd() const { return mAdd; }
    NewBevelButton *btnDelete() const { return mDelete; }
    QPushButton *btnHelp() const { return mHelp; }

    // The rows as they stand, in order.
    QList<MacroRow> rows() const;

    // The column under the last press in the list; -1 when the press was beside the columns.
    int clickedColumn = -1;

    bool lMacros_MouseDown(int x, int y);
    bool lMacros_DoubleClick();
    bool lMacros_KeyDown(int key);
    void btnAdd_Action();
    void btnDelete_Action();
    void btnHelp_Action();
    void btnOK_Action();
    void btnCancel_Action();

signals:
    // OK wrote the terminal's macros.
    void macrosApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void Event_Open();
    QTreeWidgetItem *makeRow(const MacroRow &row);
    void commitOpenEditor();

    QPointer<QWidget> mWin;
    QPointer<QWidget> mWinTerm;
    MacroListClient *mClient; // the same window, while it lives
    MacroListClient *client() const { return mWinTerm ? mClient : nullptr; }
    QPushButton *mOK = nullptr;
    QPushButton *mCancel = nullptr;
    QLabel *mLabel = nullptr;
    QTreeWidget *mList = nullptr;
    NewBevelButton *mAdd = nullptr;
    NewBevelButton *mDelete = nullptr;
    QPushButton *mHelp = nullptr;
    bool mColumnsSized = false;
};
