#pragma once

#include "capture/ListSource.h"

class HexView;

// The hex view as the list printer reads it: two columns (hex pairs, characters), no headings.
class HexListSource : public ListSource
{
public:
    explicit HexListSource(const HexView &view)
        : mView(view)
    {}
    int rowCount() const override;
    int columnCount() const override { return 2; }
    double columnWidth(int column) const override;
    QString cell(int row, int column) const override;
    QFont font() const override;

private:
    const HexView &mView;
};
