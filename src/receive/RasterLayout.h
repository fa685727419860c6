#pragma once

#include <QString>
#include <QStringList>

// The line maths of the raster view: which lines of the received text are drawn, wrapped to
// the canvas width, the newest at the bottom.
class RasterLayout
{
public:
    // Splits at every line ending (CR LF, CR, LF). A text that ends with a line ending gives
    // an empty last line; an empty text gives one empty line.
    static QStringList splitLines(const QString &text);

    // Characters per wrapped line for a canvas width in points at a scale factor, with margins
    // of 5 points each side and charWidth the average character width in pixels (fractions
    // count). The result is left undivided when charWidth is 0.
    static int wrapColumns(int canvasWidth, qreal scale, qreal charWidth);

    // Lines of cols characters and a last piece of 1 to cols characters. Below 1 column there
    // is nothing to wrap to, and the lines stay whole (cut at the canvas edge when drawn).
    static QStringList wrapLine(const QString &line, int cols);

    // Rows of lineHeight that fit a picture height; none for a line height below 1.
    static int rowsFor(int pictureHeight, int lineHeight);

    // The lines to draw, top to bottom: the last rows lines of the text after wrapping (cols
    // below 1 means no wrapping). Wraps only what it shows, so a large text costs its split.
    static QStringList visibleLines(const QString &text, int cols, int rows);
};
