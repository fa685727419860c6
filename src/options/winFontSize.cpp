#include "options/winFontSize.h"

#include "controls/FieldKeyFilter.h"

#include <cmath>

winFontSize::winFontSize(DialogOwner *owner, int size)
    : CustomValueDialog(owner, size,
                        {QStringLiteral("Font Size"), QSize(253, 86), QStringLiteral("labFontSize"),
                         QStringLiteral("Enter custom Font Size:"), QStringLiteral("txtFontSize"),
                         0, LargestSize, 58})
{}

void winFontSize::store(int value)
{
    owner()->setCustomFontSize(value);
}

// A size of 0 or less asks for nothing new; a pasted size past the largest is held to it.
std::optional<int> winFontSize::accepted(const QString &text)
{
    const double value = std::trunc(FieldKeyFilter::leadingNumber(text.trimmed()));
    return int(qBound(-1.0, value, double(LargestSize)));
}
