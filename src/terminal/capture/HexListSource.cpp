/*
 * Presents the rows of a HexView as a two-column list: column 0 is the hex text, the other the
 * characters, filling the remaining viewport width.
 */
#include "terminal/capture/HexListSource.h"

#include "terminal/HexView.h"

int HexListSource::rowCount() const
{
    return mView.rowCount();
}

double HexListSource::columnWidth(int column) const
{
    const int hex = mView.hexColumnWidth();
    return column == 0 ? hex : mView.viewport()->width() - hex;
}

QString HexListSource::cell(int row, int column) const
{
    return column == 0 ? mView.rowHexText(row) : mView.rowCharText(row);
}

QFont HexListSource::font() const
{
    return mView.font();
}
