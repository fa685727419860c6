/*
 * Turns a dialog into a sheet of its chart terminal and makes the row of buttons it ends with. The
 * buttons are children of the dialog, while the row has no parent until the caller adds it to a
 * layout.
 */
#include "ChartDialogParts.h"

#include "charts/ChartClient.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton *button(QDialog *dialog, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), dialog);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(80, 20);
    return b;
}

} // namespace

void ChartDialogParts::makeSheet(QDialog *dialog, ChartClient *terminal, const QString &caption)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Asterisks are removed wherever they stand: "Plot 1*" with the caption "Axes" gives "Axes
    // (Plot 1)". Without a terminal the brackets stay empty.
    const QString title = terminal ? terminal->WindowTitle().remove(u'*').trimmed() : QString();
    dialog->setWindowTitle(caption + QStringLiteral(" (") + title + u')');
}

ChartDialogParts::Buttons ChartDialogParts::buttons(QDialog *dialog)
{
    Buttons b;
    b.cancel = button(dialog, "btnCancel", "Cancel");
    b.ok = button(dialog, "btnOK", "OK");
    b.ok->setDefault(true);
    b.help = button(dialog, "btnHelp", "Help...");
    b.row = new QHBoxLayout;
    b.row->setSpacing(12);
    b.row->addWidget(b.help);
    b.row->addStretch();
    b.row->addWidget(b.cancel);
    b.row->addWidget(b.ok);
    return b;
}
