#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class HexField;
class NewBevelButton;
class NumberField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;
class SmartColorWell;
class WinConnOptions;

// Builds the controls of the connection-options dialog: each is made under its parent, named and
// registered in the dialog (with its index for a control array), given its design rectangle, its
// place in the focus order among its siblings and its help text.
class OptionsForm
{
public:
    explicit OptionsForm(WinConnOptions &dialog);

    // Where a control goes: its parent, its design rectangle and its tab position.
    struct Place
    {
        QWidget *parent;
        QRect rect;
        int tab = 0;
    };

    QWidget *canvas(int page);
    QWidget *radioCanvas(const QString &name, const Place &place, const QString &help = {});
    QGroupBox *group(const QString &name, const QString &caption, const Place &place);
    QLabel *label(const QString &name, const QString &text, const Place &place,
                  const QString &help = {}, bool small = false);
    QCheckBox *check(const QString &name, const QString &caption, const Place &place,
                     const QString &help = {}, int index = -1);
    QRadioButton *radio(const QString &name, int index, const QString &caption, const Place &place,
                        const QString &help = {});
    QComboBox *popup(const QString &name, const QStringList &rows, int selected, const Place &place,
                     const QString &help = {});
    NumberField *number(const QString &name, const Place &place, const QString &help = {});
    HexField *hex(const QString &name, const Place &place, const QString &help = {});
    QLineEdit *text(const QString &name, const Place &place, const QString &help = {});
    QPushButton *button(const QString &name, const QString &caption, const Place &place,
                        const QString &help = {});
    NewBevelButton *bevel(const QString &name, const QString &caption, const Place &place,
                          const QString &help = {});
    QTreeWidget *list(const QString &name, int columns, const Place &place);
    // A read-only text area of several lines.
    QPlainTextEdit *textArea(const QString &name, const Place &place);
    SmartColorWell *colorWell(const QString &name, const Place &place, const QString &help = {});

    // The rows of a pop-up: an empty text is a divider and "-" a row that cannot be chosen.
    // Nothing is selected afterwards and no change is reported while the rows are replaced.
    static void setRows(QComboBox *popup, const QStringList &rows);
    // A pop-up whose rows come from outside (font names, macro labels) keeps the width of its
    // design instead of growing with its longest row.
    static void keepDesignWidth(QComboBox *popup);
    // The texts of a pop-up's rows, a divider as an empty text.
    static QStringList rows(const QComboBox *popup);

    // Lays out every container of the dialog from the design rectangles and chains the focus
    // order: siblings by their tab position, a container's children right after it.
    static void finish(WinConnOptions &dialog);

private:
    template<class T>
    T *place(T *control, const QString &name, const Place &where, const QString &help,
             int index = -1);

    WinConnOptions &mDialog;
};
