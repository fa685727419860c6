#pragma once

#include <QFont>
#include <QString>

// What the list printer reads of a list: its rows and columns of cell texts, the columns'
// widths on screen and alignments, its heading row and its font.
class ListSource
{
public:
    virtual ~ListSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual double columnWidth(int column) const = 0;
    // 2 centred, 3 right-aligned, anything else left-aligned.
    virtual int columnAlignment(int) const { return 0; }
    virtual bool hasHeading() const { return false; }
    virtual QString heading(int) const { return {}; }
    virtual QString cell(int row, int column) const = 0;
    virtual bool cellBold(int, int) const { return false; }
    virtual bool cellItalic(int, int) const { return false; }
    virtual bool cellUnderline(int, int) const { return false; }
    virtual QFont font() const = 0;
};
