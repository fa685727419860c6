#pragma once

#include <QList>

// Where the plain-lines printout puts each line: lines go down the page from the top margin with
// an eighth of it between them, and a line that would reach past the usable height starts the
// next page. A line is never split; a page never stays empty.
class PlainPageLayout
{
public:
    struct Place
    {
        int page = 0;
        double y = 0; // the first baseline of the line
    };

    // heights: each line's height wrapped at the printing width; H and T: the printable height
    // and the top margin.
    static QList<Place> place(const QList<double> &heights, double H, double T);
};
