/*
 * Works out the texts and row numbers of the dialog's pop-ups without touching a widget. Where one
 * function makes the rows and another finds a row in them, the two must agree: a leading row or
 * divider added in one calls for the same change in the other. Dividers count as rows throughout.
 * Port names and macro labels are compared without regard to letter case.
 */
#include "options/OptionLists.h"

#include "connection/PortObject.h"

#include <algorithm>

namespace OptionLists {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList portRows(const QList<PortObject> &ports, const QString &customPortName,
                     const QString &tcpConfig)
{
    QStringList rows;
    bool tcpListed = false;
    for (const PortObject &port : ports) {
        const QString description = port.Description();
        rows << (description.isEmpty() ? port.Name : port.Name + " (" + description + ")");
        tcpListed = tcpListed || same(port.Name, tcpConfig);
    }
    if (!customPortName.isEmpty())
        rows << customPortName;
    rows << QStringLiteral("Custom...") << QString();
    if (!tcpConfig.isEmpty() && !tcpListed)
        rows << tcpConfig;
    rows << QStringLiteral("TCP Connection...") << QString() << QStringLiteral("NULL Device");
    return rows;
}

QString firstWord(const QString &row)
{
    return row.section(u' ', 0, 0);
}

int rowOfPort(const QStringList &rows, const QString &name)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers are skipped because their first word is empty and would match an empty name.
        if (!rows.at(i).isEmpty() && same(firstWord(rows.at(i)), name))
            return i;
    }
    return -1;
}

QStringList baudRateRows(const QList<int> &rates)
{
    QStringList rows;
    for (int rate : rates)
        rows << QString::number(rate);
    return rows << QStringLiteral("-") << QStringLiteral("Custom...");
}

QStringList portInformation(const PortObject &port)
{
    // What the system does not tell (no driver, a speed of 0) is not shown.
    QStringList items;
    if (!port.InputDriverName.isEmpty())
        items << "Input Driver Name: " + port.InputDriverName;
    if (!port.OutputDriverName.isEmpty())
        items << "Output Driver Name: " + port.OutputDriverName;
    if (port.RatedSpeed > 0)
        items << "Rated Speed: " + QString::number(port.RatedSpeed);
    if (port.MaximumSpeed > 0)
        items << "Maximum Speed: " + QString::number(port.MaximumSpeed);
    if (!port.DeviceName.isEmpty())
        items << "Description: " + port.DeviceName;
    if (!port.Manufacturer.isEmpty())
        items << "Manufacturer: " + port.Manufacturer;
    return items;
}

QList<int> fontSizes(const QList<int> &extraSizes)
{
    QList<int> sizes{0, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 30, 36, 48, 64, 72, 96, 144};
    for (int size : extraSizes) {
        // sizes grows inside the loop, so repeats among the extra sizes are dropped too: 15 and 15
        // add a single 15.
        if (!sizes.contains(size))
            sizes << size;
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QStringList fontSizeRows(const QList<int> &sizes)
{
    QStringList rows;
    for (int size : sizes)
        rows << QString::number(size);
    return rows << QStringLiteral("-") << QStringLiteral("Other...");
}

int encodingRow(int storeIndex)
{
    // Counts on "ASCII" being the store's fifth name, at index 4: it keeps row 4, the divider
    // takes row 5 and index 5 moves to row 6. encodingRows places the divider by name, so the two
    // agree as long as that order holds.
    return storeIndex > 4 ? storeIndex + 1 : storeIndex;
}

QStringList encodingRows(const QStringList &names)
{
    QStringList rows;
    for (const QString &name : names) {
        rows << name;
        if (name == QLatin1String("ASCII"))
            rows << QString();
    }
    return rows;
}

QStringList macroRows(const QStringList &labels)
{
    QStringList rows{QStringLiteral("None")};
    if (!labels.isEmpty())
        rows << QString();
    return rows + labels;
}

int macroRow(const QStringList &labels, const QString &chosen)
{
    // Row 0 is "None" and row 1 the divider, so the first label is row 2. With the labels A, B, b
    // and a stored "B" the result is 4, as the search goes on past row 3.
    int row = 0;
    for (int i = 0; i < labels.size(); ++i) {
        if (same(labels.at(i), chosen))
            row = i + 2;
    }
    return row;
}

} // namespace OptionLists
