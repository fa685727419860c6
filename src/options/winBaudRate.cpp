#include "options/winBaudRate.h"

#include "controls/FieldKeyFilter.h"

#include <cmath>

namespace {

constexpr double MaxRate = 100000000;

} // namespace

winBaudRate::winBaudRate(DialogOwner *owner, int rate)
    : CustomValueDialog(owner, rate,
                        {QStringLiteral("Baudrate"), QSize(294, 86), QStringLiteral("labBaudRate"),
                         QStringLiteral("Enter custom Baudrate:"), QStringLiteral("txtBaudRate"), 1,
                         MaxRate, 99})
{}

void winBaudRate::store(int value)
{
    owner()->setCustomBaudRate(value);
}

// Typing cannot leave the limits, but a paste can: a rate that is no whole number within them is
// refused here rather than cut to one.
std::optional<int> winBaudRate::accepted(const QString &text)
{
    const QString trimmed = text.trimmed();
    const double value = FieldKeyFilter::leadingNumber(trimmed);
    const bool whole = FieldKeyFilter::isNumericText(trimmed) && value == std::trunc(value);
    if (whole && value >= 1 && value <= MaxRate)
        return int(value);
    warn(QStringLiteral("The baud rate must be a whole number from 1 to 100000000."),
         QStringLiteral("\"%1\" cannot be used as a baud rate.").arg(trimmed));
    return std::nullopt;
}
