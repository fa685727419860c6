/*
 * Takes the number at a text's start by pattern, so "1e" gives 1 and ".5" gives 0.5; one too large
 * for a double gives 0.
 */
#include "common/LeadingNumber.h"

#include <QRegularExpression>

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    return ok ? value : 0;
}
