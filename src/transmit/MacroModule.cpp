/*
 * Splits a macro entry into its text and label, and finds entries by label.
 */
#include "MacroModule.h"

namespace MacroModule {

namespace {

QStringList splitEntry(const QString &entry)
{
    return entry.split(QLatin1Char('\t'));
}

} // namespace

QString GetMacro(const QString &entry)
{
    const QStringList parts = splitEntry(entry);
    // With no TAB, or with more than one, the entry is returned whole, so "a\tb\tc" is both macro
    // and label.
    return parts.size() == 2 ? parts.at(0) : entry;
}

QString GetMacroLabel(const QString &entry)
{
    const QStringList parts = splitEntry(entry);
    return parts.size() == 2 ? parts.at(1) : entry;
}

QString FindMacroFromLabel(const QStringList &entries, const QString &label)
{
    for (const QString &entry : entries) {
        if (GetMacroLabel(entry).compare(label, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace MacroModule
