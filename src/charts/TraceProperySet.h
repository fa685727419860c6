#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The display settings of one trace of a terminal's chart: label, colour, line style and width,
// marker, scaling exponent and visibility, with a one-line text form for the settings file.
class TraceProperySet
{
public:
    // The defaults; a trace index of 0 or more also names the set "Trace n+1" and gives it the
    // colour of that position in the trace colour cycle.
    explicit TraceProperySet(qint64 traceIndex = -1);

    // "Label=...<TAB>Color=&h00RRGGBB<TAB>Style=0<TAB>Width=1<TAB>MStyle=8<TAB>Scale=0<TAB>
    // Visible=True".
    QString ToString() const;
    // Sets the fields the text names (keys without regard to letter case; the last of a repeated
    // key wins); unknown keys and items without "=" are passed over.
    void FromString(const QString &text);

    // One "ChartTraceProperties" settings value already split into its index and text form:
    // missing sets before the index are made for their positions, then the text is applied.
    static void applyEntry(QList<TraceProperySet> &sets, qint64 index, const QString &text);

    bool operator==(const TraceProperySet &other) const = default;

    QString DisplayName;
    QColor LineColor{0, 0, 0};
    qint64 LineStyle = 0;
    qint64 MarkerStyle = 8;
    qint64 Exponent = 0;
    qint64 LineWidth = 1;
    bool Visible = true;
};
