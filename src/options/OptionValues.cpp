/*
 * Turns the text of number fields into values fit to store, and sets the range for typing. The
 * readers start from leadingNumber on the trimmed text; those that return integers cut the
 * fraction and bring the value into range before converting it.
 */
#include "options/OptionValues.h"

#include "controls/FieldKeyFilter.h"
#include "controls/NumberField.h"
#include "stores/AppState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OptionValues {

double number(const QString &text)
{
    return FieldKeyFilter::leadingNumber(text.trimmed());
}

qint64 correctedSize(const QString &text, double maximum, const QString &tooSmall,
                     const QString &tooLarge)
{
    const qint64 size = whole(text);
    const QString problem = size <= 0 ? tooSmall : double(size) > maximum ? tooLarge : QString();
    if (!problem.isEmpty()) {
        if (AppState *app = AppState::instance())
            app->ErrorMessage(QStringLiteral("Brenvale - Warning"), problem,
                              QStringLiteral("Please select a different size."), nullptr, false, 3);
    }
    // The value is corrected even when there is no AppState to show the warning. With a maximum of
    // 100, "0.5" is cut to 0 and gives 1, and "250" gives 100.
    return size <= 0 ? 1 : double(size) > maximum ? qint64(maximum) : size;
}

void limit(NumberField *field, SettingId id, double unit)
{
    const SettingLimits &limits = settingLimits(id);
    field->LimitRange = true;
    field->MinVal = std::min(0.0, limits.min / unit);
    field->MaxVal = limits.max / unit;
}

qint64 clamped(const QString &text, SettingId id)
{
    const SettingLimits &limits = settingLimits(id);
    return clamped(text, limits.min, limits.max);
}

qint64 clamped(const QString &text, double low, double high)
{
    const double value = FieldKeyFilter::leadingNumber(text.trimmed());
    return qint64(std::trunc(std::clamp(value, low, high)));
}

qint64 whole(const QString &text)
{
    const double value = std::trunc(FieldKeyFilter::leadingNumber(text.trimmed()));
    // Converting a double outside the range of qint64 is undefined, so huge values end at the
    // type's limits. The negated test also catches NaN, which gives the minimum.
    if (!(value > -9.2e18 && value < 9.2e18))
        return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(value);
}

int wholeInt(const QString &text)
{
    return int(std::clamp<qint64>(whole(text), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace OptionValues
