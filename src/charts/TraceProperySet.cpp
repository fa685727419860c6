/*
 * Turns the display settings of one chart trace into a line of tab-separated key=value items and
 * back. Reading changes only the settings the text names, so values from the constructor or an
 * earlier read stay in place for the rest.
 */
#include "TraceProperySet.h"

#include "charts/Graph.h"
#include "settings/SettingsValue.h"

#include <QStringList>

TraceProperySet::TraceProperySet(qint64 traceIndex)
{
    if (traceIndex < 0)
        return;
    DisplayName = QStringLiteral("Trace ") + QString::number(traceIndex + 1);
    const QList<QColor> &cycle = Graph::colourCycle();
    // The remainder makes the colours repeat: in a cycle of 7, index 9 takes entry 2.
    LineColor = cycle.at(traceIndex % cycle.size());
}

QString TraceProperySet::ToString() const
{
    const QStringList items{
        QStringLiteral("Label=") + DisplayName,
        QStringLiteral("Color=") +
            SettingsValue::colourText(SettingsValue::colourFromQColor(LineColor)),
        QStringLiteral("Style=") + QString::number(LineStyle),
        QStringLiteral("Width=") + QString::number(LineWidth),
        QStringLiteral("MStyle=") + QString::number(MarkerStyle),
        QStringLiteral("Scale=") + QString::number(Exponent),
        QStringLiteral("Visible=") + (Visible ? QStringLiteral("True") : QStringLiteral("False"))};
    return items.join(u'\t');
}

// Items without an equals sign and unknown keys are skipped, and a repeated key takes its last
// value. Visible changes only on True or False, in any letter case.
void TraceProperySet::FromString(const QString &text)
{
    if (text.isEmpty())
        return;
    for (const QString &item : text.split(u'\t')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        // Cutting at the first equals sign keeps later ones in the value: "Label=a=b" gives the
        // label "a=b".
        const QString key = item.first(equals);
        const QString value = item.mid(equals + 1);
        auto is = [&key](const char *name) {
            return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("Label"))
            DisplayName = value;
        else if (is("Color"))
            LineColor = SettingsValue::colourToQColor(SettingsValue::colourValue(value));
        else if (is("Style"))
            LineStyle = SettingsValue::toInteger(value);
        else if (is("Width"))
            LineWidth = SettingsValue::toInteger(value);
        else if (is("MStyle"))
            MarkerStyle = SettingsValue::toInteger(value);
        else if (is("Scale"))
            Exponent = SettingsValue::toInteger(value);
        else if (is("Visible") && value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            Visible = true;
        else if (is("Visible") && value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            Visible = false;
    }
}

void TraceProperySet::applyEntry(QList<TraceProperySet> &sets, qint64 index, const QString &text)
{
    if (index < 0)
        return;
    // Fills the gap so that sets[index] exists: index 2 on an empty list appends "Trace 1" to
    // "Trace 3", and the text then changes only the last.
    while (sets.size() <= index)
        sets.append(TraceProperySet(sets.size()));
    sets[index].FromString(text);
}
