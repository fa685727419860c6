#pragma once

#include "FilterField.h"

// A field that takes only a number as the user types: digits, a leading minus sign, at most
// one decimal point when allowed, optionally within a range.
class NumberField : public FilterField
{
    Q_OBJECT

public:
    explicit NumberField(QWidget *parent = nullptr);

    bool AllowDecimals = false;
    bool LimitRange = false;
    double MinVal = 0;
    double MaxVal = 0;

    bool IsDecimalSet() const;
    double Value() const;

protected:
    bool filterRefuses(const QString &key) const override;
    bool refusesPastedText(const QString &text) const override;
};
