#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class ChartClient;

// What the two chart dialogs share: the sheet they open as and the button row they end with.
namespace ChartDialogParts {

// A window-modal sheet of the terminal that deletes itself when closed, titled with the caption
// and the terminal's title without its modified mark.
void makeSheet(QDialog *dialog, ChartClient *terminal, const QString &caption);

struct Buttons
{
    QPushButton *help = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *ok = nullptr;
    QHBoxLayout *row = nullptr; // Help at the left, Cancel and the default OK at the right
};
Buttons buttons(QDialog *dialog);

} // namespace ChartDialogParts
