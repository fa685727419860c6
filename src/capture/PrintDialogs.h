#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The page-setup and print dialogs behind one seam. A test answers them in-process through a
// responder, which may also point the printer at a PDF file; with the test dialog hook set and no
// responder they count as cancelled, and printing without a dialog finds no printer.
class PrintDialogs
{
public:
    enum class Kind { PageSetup, Print, OpenPrinter };
    // Returns true for a confirmed dialog (or, for OpenPrinter, a printer that can be used).
    using Responder = std::function<bool(Kind kind, QPrinter &printer)>;

    static bool pageSetup(QPrinter &printer);
    static bool print(QPrinter &printer);
    // The printer as set up, without any dialog.
    static bool openPrinter(QPrinter &printer);
    static void setResponder(Responder responder);
};
