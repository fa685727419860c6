/*
 * Each question goes to the responder if one is set, then counts as refused when the test variable
 * is set, and only then reaches Qt's dialog or the printer itself.
 */
#include "capture/PrintDialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

PrintDialogs::Responder &responder()
{
    // Empty until setResponder() fills it; setting an empty one brings the dialogs back.
    static PrintDialogs::Responder answer;
    return answer;
}

bool headless()
{
    // Being set is enough, whatever the value.
    return qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS");
}

} // namespace

bool PrintDialogs::pageSetup(QPrinter &printer)
{
    if (responder())
        return responder()(Kind::PageSetup, printer);
    if (headless())
        return false;
    QPageSetupDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintDialogs::print(QPrinter &printer)
{
    if (responder())
        return responder()(Kind::Print, printer);
    if (headless())
        return false;
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintDialogs::openPrinter(QPrinter &printer)
{
    if (responder())
        return responder()(Kind::OpenPrinter, printer);
    return printer.isValid() && !headless();
}

void PrintDialogs::setResponder(Responder answer)
{
    responder() = std::move(answer);
}
