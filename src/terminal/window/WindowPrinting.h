#pragma once

#include "capture/FindState.h"

class QPainter;
class QPrinter;
class winTerm;

// Printing and finding in the view the window shows: the plain text as styled text or as plain
// lines, the hex view through the list printer, the chart through its own drawing, with one page
// setup for the run; the two find dialogs, Find Next and the search step with its state.
class WindowPrinting
{
public:
    explicit WindowPrinting(winTerm &window);

    // Prints the view shown; with the dialog flag the page setup (when none is held yet) and
    // the print dialog are asked first. False when cancelled or no printer could be opened.
    bool DoPrint(bool showDialog);
    // Edits the page setup that every window of the run prints with.
    bool DoPageSetup();
    // Page graphics (a painter on a paged device) and the page setup, which may be absent.
    void PrintPlain(QPainter *g, QPrinter *setup);
    void PrintPlain_New(QPainter *g, QPrinter *setup);
    void PrintHex(QPainter *g, QPrinter *setup);
    // Find opens the find dialog of the view shown; Find Next repeats the search one further.
    bool _FindFind_Action();
    bool _FindFindNext_Action();
    // One search step in the view shown: selects the match, or beeps.
    void DoFind();
    // The text looked for, how a hex view reads it and where the next step starts.
    FindState &findState() { return mFind; }

private:
    void findBeep();
    void findInPlainView();
    void findInHexView();

    winTerm &w;
    FindState mFind;
};
