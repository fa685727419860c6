#pragma once

#include "FilterField.h"

// A field for bytes typed as hexadecimal text such as "0D 0A": hexadecimal digits in either
// case and spaces, optionally capped in its number of digits.
class HexField : public FilterField
{
    Q_OBJECT

public:
    explicit HexField(QWidget *parent = nullptr);

    bool LimitDigits = false;
    qint64 MaxDigits = 0;

protected:
    bool filterRefuses(const QString &key) const override;
    bool refusesPastedText(const QString &text) const override;
};
