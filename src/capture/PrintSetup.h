#pragma once

#include <QString>

class QPrinter;

// The page setup kept for the whole run as text, and the page geometry the printers work with.
class PrintSetup
{
public:
    // Printable width and height, and the paper's margins left and top, in points.
    struct Geometry
    {
        int W = 540;
        int H = 720;
        int L = 36;
        int T = 36;
    };

    // The printer's paper, orientation and margins as one line of text, and back. Text that
    // reads as nothing leaves the printer as it is.
    static QString setupString(const QPrinter &printer);
    static void applySetupString(QPrinter &printer, const QString &text);

    // The geometry of a printer limited to 72 dots per inch; the defaults without one.
    static Geometry geometry(const QPrinter *printer);
};
