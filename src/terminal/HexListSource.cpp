#include "terminal/HexListSource.h"

#include "terminal/HexView.h"

int HexListSource::rowCount() const
{
    return mView.rowCount();
}

// In points, the unit of the page: the screen's pixels are smaller.
double HexListSource::columnWidth(int column) const
{
    const int hex = mView.hexColumnWidth();
    const int pixels = column == 0 ? hex : mView.viewport()->width() - hex;
    return pixels * 72.0 / qMax(1, mView.logicalDpiX());
}

QString HexListSource::cell(int row, int column) const
{
    return column == 0 ? mView.rowHexText(row) : mView.rowCharText(row);
}

QFont HexListSource::font() const
{
    return mView.font();
}
