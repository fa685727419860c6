/*
 * Builds the program's own settings objects and returns their text.
 */
#include "SettingsLines.h"

#include "charts/TraceProperySet.h"
#include "receive/KeywordFormatSet.h"

namespace SettingsLines {

QString keywordText(const QString &text)
{
    return KeywordFormatSet::create(text)->ToString();
}

QString traceText(int index, const QString &label)
{
    // A null label keeps the set's own DisplayName; an empty, non-null one replaces it.
    TraceProperySet set(index);
    if (!label.isNull())
        set.DisplayName = label;
    return set.ToString();
}

} // namespace SettingsLines
