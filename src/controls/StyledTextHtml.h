#pragma once

#include <QColor>
#include <QList>
#include <QString>

// Writes styled text as a simple HTML document for printing from a browser.
namespace StyledTextHtml {

struct Run
{
    QString text;
    QColor colour{0, 0, 0};
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The HTML of the runs in a paragraph of the given font; withPrintScript adds a script that
// prints the page as soon as a browser shows it.
QString build(const QString &fontName, const QList<Run> &runs, bool withPrintScript);
// A run's text with the HTML specials, space pairs, TABs and line endings replaced.
QString escapeText(const QString &text);
// "#RRGGBB" for an opaque colour, else "&hAARRGGBB" (alpha 00 meaning opaque).
QString colourText(const QColor &colour);

} // namespace StyledTextHtml
