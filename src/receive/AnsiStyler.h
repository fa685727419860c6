#pragma once

#include <QColor>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

// The style that colour and style sequences give the text after them.
struct AnsiStyle
{
    QRgb color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;

    bool operator==(const AnsiStyle &) const = default;
};

// A piece of text in one style. Hidden text holds as many spaces as the text had characters.
struct AnsiStyleRun
{
    QString text;
    AnsiStyle style;

    bool operator==(const AnsiStyleRun &) const = default;
};
// A piece of styled text given by its place in the text it belongs to.
struct AnsiStyleSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    AnsiStyle style;

    bool operator==(const AnsiStyleSpan &) const = default;
};
Q_DECLARE_TYPEINFO(AnsiStyle, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(AnsiStyleRun, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(AnsiStyleSpan, Q_PRIMITIVE_TYPE);

// Turns text holding colour and style sequences (ESC "[" parameters "m") into style runs with
// the sequences removed. Renders foreground colour, bold, italic, underline and hidden text;
// code 99 selects the local-echo colour. The style at the end of one call is kept in
// LastStyleRun, so text that arrives in pieces keeps its style.
class AnsiStyler
{
public:
    QRgb defaultColor = qRgb(0, 0, 0);
    QRgb LocalEchoColor = qRgb(0, 0, 0);
    // The application's 256-entry colour table (shared, not copied). An index outside it
    // changes nothing.
    QList<QColor> palette;

    // The style at the end of the last call; none before the first.
    std::optional<AnsiStyle> LastStyleRun;

    // carry: start from LastStyleRun (when there is one) instead of the default style.
    QList<AnsiStyleRun> StyleTextData(QStringView text, bool carry);
    // The same without a string per run: removes the sequences from text in place and lists
    // the pieces in spans. spans is emptied first but keeps its capacity, so a caller that
    // keeps it allocates nothing for the runs of later calls.
    void StyleTextInPlace(QString &text, bool carry, QList<AnsiStyleSpan> &spans);

    // The window's text colour, or the system's when the window's is black.
    static QRgb defaultTextColor(QRgb textFontColor, QRgb systemTextColor);

private:
    struct SequenceState;
    void applySequence(QStringView parameters, AnsiStyle &style) const;
    void applyCode(int code, int count, SequenceState &state, AnsiStyle &style) const;
    void reset(AnsiStyle &style) const;
    void takePalette(qint64 index, AnsiStyle &style) const;
};
