#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The macro manager's list: one row of macro text and label per entry, written back on OK.
struct MacroRow
{
    QString macro;
    QString label;
    friend bool operator==(const MacroRow &a, const MacroRow &b)
    {
        return a.macro == b.macro && a.label == b.label;
    }
};

class MacroManagerRows
{
public:
    // Empty entries show no row; the first TAB-separated part is the macro, the second the label.
    static QList<MacroRow> fromEntries(const QStringList &txMacros);
    // The new macro list: macro alone, or macro, TAB and label; rows without text are dropped.
    static QStringList toEntries(const QList<MacroRow> &rows);
    // The row selected after deleting the given rows from rowCount rows; -1 when none is left.
    static int selectionAfterDelete(int rowCount, const QList<int> &deletedRows);
};
