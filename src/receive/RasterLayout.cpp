/*
 * Picks the wrapped lines at the end of a text that fit a picture. wrapColumns() and rowsFor()
 * work out the counts that visibleLines() takes; it then wraps lines from the last one backwards
 * until the rows are full.
 */
#include "RasterLayout.h"

#include <cmath>

#include <algorithm>

QStringList RasterLayout::splitLines(const QString &text)
{
    QString normalised = text;
    // CR LF must go first, or one line ending would become two.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    return normalised.split(u'\n');
}

int RasterLayout::wrapColumns(int canvasWidth, qreal scale, qreal charWidth)
{
    const int width = int((canvasWidth - 5 - 5) * scale);
    return charWidth <= 0 ? width : int(std::floor(width / charWidth));
}

QStringList RasterLayout::wrapLine(const QString &line, int cols)
{
    if (cols < 1 || line.size() <= cols)
        return {line};
    QStringList pieces;
    for (qsizetype at = 0; at < line.size(); at += cols)
        pieces.append(line.mid(at, cols));
    return pieces;
}

int RasterLayout::rowsFor(int pictureHeight, int lineHeight)
{
    return lineHeight < 1 ? 0 : std::max(0, pictureHeight / lineHeight);
}

QStringList RasterLayout::visibleLines(const QString &text, int cols, int rows)
{
    if (rows < 1)
        return {};
    const QStringList lines = splitLines(text);
    QStringList shown;
    for (qsizetype i = lines.size() - 1; i >= 0 && shown.size() < rows; --i) {
        QStringList pieces = wrapLine(lines[i], cols);
        // Pieces come off a line's end: with one row left, a line of three pieces shows its third.
        while (!pieces.isEmpty() && shown.size() < rows)
            shown.prepend(pieces.takeLast());
    }
    return shown;
}
