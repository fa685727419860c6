/*
 * Turns received text into chart points in one pass over its lines. Each line is trimmed, split
 * from its time stamp if X comes from stamps, and broken into numeric fields; a line that fails a
 * test is skipped before anything is stored, which keeps the X list and the columns in step. The
 * number of columns grows with the widest line accepted so far. Lines, stamps and fields are views
 * into local buffers, so those buffers must stay alive and unchanged while the views are used.
 */
#include "ChartDataExtractor.h"

#include "charts/ChartNumbers.h"
#include "charts/ChartTimeStampReader.h"

#include <cmath>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// A field cleaned to a number: as it is, without its leading non-digits, or without its
// trailing ones as well; empty when none of these is a number.
QByteArrayView cleaned(QByteArrayView field)
{
    if (ChartNumbers::isNumeric(field))
        return field;
    // Text around a number goes in two steps: "T=21.5C" becomes "21.5C" and then "21.5". The first
    // step removes everything before the first digit, a sign included.
    qsizetype first = 0;
    while (first < field.size() && !isDigit(field[first]))
        ++first;
    field = field.sliced(first);
    if (ChartNumbers::isNumeric(field))
        return field;
    qsizetype end = field.size();
    while (end > 0 && !isDigit(field[end - 1]))
        --end;
    field = field.first(end);
    return ChartNumbers::isNumeric(field) ? field : QByteArrayView();
}

} // namespace

// Settings and times are stored as copies, so later changes to the caller's settings do not reach
// this extractor.
ChartDataExtractor::ChartDataExtractor(const ChartSettings &settings, qint64 rxBufferSize,
                                       const QDateTime &reference, const QDateTime &updateTime)
    : mSettings(settings)
    , mBufferSize(rxBufferSize)
    , mReference(reference)
    , mUpdateTime(updateTime)
{}

// CR LF counts as one line end and a lone CR as another: "1  2\r\n3\r4" becomes "1 2\n3\n4". Tabs
// are kept as they are, since just the space character is collapsed.
QByteArray ChartDataExtractor::normalised(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.append('\n');
        } else if (c != ' ' || out.isEmpty() || out.back() != ' ') {
            out.append(c);
        }
    }
    return out;
}

// The returned views point into scratch, so they hold until the next call that reuses it. A
// dropped field leaves no gap: "1,abc,3" gives two fields, and 3 is the second, so it lands in the
// second trace.
QList<QByteArrayView> ChartDataExtractor::numericFields(QByteArrayView data, QByteArray &scratch)
{
    scratch.resize(0); // keeps its capacity for the next line
    scratch.append(data.data(), data.size());
    for (char &c : scratch) {
        if (c == ',' || c == '\t')
            c = ' ';
    }
    QList<QByteArrayView> fields;
    const QByteArrayView all(scratch);
    qsizetype start = 0;
    // Runs one step past the end so that the last field is closed without a separator after it.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != ' ')
            continue;
        const QByteArrayView field = cleaned(all.sliced(start, i - start));
        // Numbers beyond a double's range ("1e999") cannot be charted: left out like text.
        if (!field.isEmpty() && std::isfinite(ChartNumbers::numericValue(field)))
            fields.append(field);
        start = i + 1;
    }
    return fields;
}

// With the separator ";", "12:00:01;5,6" gives the stamp "12:00:01" and the data "5,6". An empty
// or absent separator returns false and leaves both outputs untouched.
bool ChartDataExtractor::splitStamp(QByteArrayView line, QByteArrayView &stamp,
                                    QByteArrayView &data) const
{
    const QByteArray separator = mSettings.ChartTimeStampSeparator.toLatin1();
    const qsizetype at = separator.isEmpty() ? -1 : line.indexOf(separator);
    if (at < 0)
        return false;
    stamp = trimmed(line.first(at));
    const QByteArrayView rest = line.sliced(at + separator.size());
    // A second separator stays in the data text, as it stands.
    data = rest.indexOf(separator) < 0 ? trimmed(rest) : rest;
    return true;
}

std::optional<ChartData> ChartDataExtractor::extract(QByteArrayView text) const
{
    const QByteArray normal = normalised(text);
    QList<QByteArrayView> lines;
    for (qsizetype from = 0;;) {
        const qsizetype end = normal.indexOf('\n', from);
        lines.append(QByteArrayView(normal).sliced(from, (end < 0 ? normal.size() : end) - from));
        if (end < 0)
            break;
        from = end + 1;
    }
    // A full buffer has lost the start of its first line.
    if (text.size() == mBufferSize && !lines.isEmpty())
        lines.removeFirst();
    // The split yields at least one line, even for empty text, so this is reached just when a full
    // buffer held a single line.
    if (lines.isEmpty())
        return std::nullopt;
    const int source = mSettings.ChartXAxisDataSource;
    const ChartTimeStampReader reader(mSettings.ChartTimeReference, mSettings.ChartXAxisScaleRatio,
                                      mReference, mUpdateTime);
    ChartData out;
    out.x.reserve(lines.size());
    out.columns.append(SparseValues());
    QByteArray scratch;
    QList<double> factors;
    for (QByteArrayView line : std::as_const(lines)) {
        line = trimmed(line);
        QByteArrayView data = line;
        QByteArrayView stamp;
        if (source == 2 && !splitStamp(line, stamp, data))
            continue;
        const QList<QByteArrayView> fields = numericFields(data, scratch);
        const qsizetype n = fields.size();
        if (n == 0 || (mSettings.ChartRestrictNoOfDatapoints && n != mSettings.ChartNoOfDatapoints))
            continue;
        // By default X is the number of points accepted so far, so skipped lines leave no gap in
        // the count.
        double x = double(out.x.size());
        if (source == 1) {
            // The column number counts from 1. The field used for X is stored as a trace value
            // too.
            const int column = mSettings.ChartXDataColumn;
            if (column < 1 || n < column)
                continue;
            x = ChartNumbers::numericValue(fields.at(column - 1));
        } else if (source == 2) {
            const std::optional<double> value = reader.xValue(QString::fromLatin1(stamp));
            if (!value)
                continue;
            x = *value;
        }
        const qsizetype k = out.x.size();
        out.x.append(x);
        while (out.columns.size() < n)
            out.columns.append(SparseValues());
        const qsizetype traces = out.columns.size();
        // Scaled only while every trace has its settings.
        const bool scaled = mSettings.TraceProperties.size() >= traces;
        while (scaled && factors.size() < traces) {
            // One factor is worked out per trace and reused for later lines; an exponent of 3
            // turns 2.5 into 2500. The limits of 400 already lie beyond a double's range, so
            // clamping does not change the power.
            const qint64 e = std::clamp<qint64>(
                mSettings.TraceProperties.at(factors.size()).Exponent, -400, 400);
            factors.append(std::pow(10.0, double(e)));
        }
        for (qsizetype j = 0; j < n; ++j) {
            const double v = ChartNumbers::numericValue(fields.at(j));
            out.columns[j].append(k, scaled ? v * factors.at(j) : v);
        }
    }
    // The traces a line did not reach are 0 there, up to the last point.
    for (SparseValues &column : out.columns)
        column.resize(out.x.size());
    return out;
}
