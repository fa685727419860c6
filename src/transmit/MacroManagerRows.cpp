/*
 * Turns macro entries into editable rows and back, and picks the row to select after a deletion.
 */
#include "MacroManagerRows.h"

#include <algorithm>

QList<MacroRow> MacroManagerRows::fromEntries(const QStringList &txMacros)
{
    QList<MacroRow> rows;
    for (const QString &entry : txMacros) {
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char('\t'));
        rows.append({parts.at(0), parts.size() >= 2 ? parts.at(1) : QString()});
    }
    return rows;
}

QStringList MacroManagerRows::toEntries(const QList<MacroRow> &rows)
{
    QStringList entries;
    for (const MacroRow &row : rows) {
        const QString entry = row.label.isEmpty() ? row.macro : row.macro + '\t' + row.label;
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

int MacroManagerRows::selectionAfterDelete(int rowCount, const QList<int> &deletedRows)
{
    // Duplicates and rows outside the list are dropped first, because left counts each deleted row
    // once.
    QList<int> deleted;
    for (int row : deletedRows) {
        if (row >= 0 && row < rowCount && !deleted.contains(row))
            deleted.append(row);
    }
    const int left = rowCount - int(deleted.size());
    if (deleted.isEmpty() || left <= 0)
        return -1;
    const int first = *std::min_element(deleted.begin(), deleted.end());
    // Deleting rows 1 and 2 of 5 leaves 3 and selects row 1; deleting row 4 of 5 gives min(4, 3) =
    // 3, the new last row.
    return std::min(first, left - 1);
}
