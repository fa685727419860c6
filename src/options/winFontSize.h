#pragma once

#include "options/CustomValueDialog.h"

// Asks for a custom font size for one of the options dialog's size menus; the owner's
// CustomFontSize gets the size (at most 999) on OK and -1 on Cancel.
class winFontSize : public CustomValueDialog
{
    Q_OBJECT

public:
    winFontSize(DialogOwner *owner, int size);

    QLabel *labFontSize() const { return label(); }
    NumberField *txtFontSize() const { return field(); }

    static constexpr int LargestSize = 999;

protected:
    void store(int value) override;
    std::optional<int> accepted(const QString &text) override;
};
