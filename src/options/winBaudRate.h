#pragma once

#include "options/CustomValueDialog.h"

// Asks for a custom baud rate for the options dialog's baud-rate menu; the owner's
// CustomBaudRate gets the rate on OK and -1 on Cancel.
class winBaudRate : public CustomValueDialog
{
    Q_OBJECT

public:
    winBaudRate(DialogOwner *owner, int rate);

    QLabel *labBaudRate() const { return label(); }
    NumberField *txtBaudRate() const { return field(); }

protected:
    void store(int value) override;
    std::optional<int> accepted(const QString &text) override;
};
