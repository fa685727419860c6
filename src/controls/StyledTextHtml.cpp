/*
 * Assembles an HTML page as one string, run by run. For each run, build escapes the text first,
 * then puts the style tags around it and finally a font tag with the colour, so the markup added
 * here is not escaped itself. Nothing is kept between calls, and an empty list of runs still gives
 * a complete page with an empty paragraph.
 */
#include "StyledTextHtml.h"

namespace {

const QString kLineEnd = QStringLiteral("\n");

QString replaceLineEndings(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const QString br = QStringLiteral("<br>") + kLineEnd;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            // The second half of a "\r\n" pair is skipped, so "a\r\nb\rc" gets two breaks, not
            // three.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += br;
        } else if (c == QLatin1Char('\n')) {
            result += br;
        } else {
            result += c;
        }
    }
    return result;
}

QString wrapped(QString text, bool on, const char *tag)
{
    if (!on)
        return text;
    const QString name = QString::fromLatin1(tag);
    return QLatin1Char('<') + name + QLatin1Char('>') + text + QStringLiteral("</") + name +
           QLatin1Char('>');
}

} // namespace

QString StyledTextHtml::escapeText(const QString &text)
{
    QString t = text;
    // The ampersand must go first, since the later replacements bring in ampersands of their own:
    // done last, it would turn "&lt;" into "&amp;lt;".
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    t.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    t.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // Pairs are taken from the left and an odd space stays plain, so three spaces become two
    // "&nbsp;" and one ordinary space.
    t.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
    t.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    // Line endings come last because the angle brackets of "<br>" would otherwise be escaped.
    return replaceLineEndings(t);
}

QString StyledTextHtml::colourText(const QColor &colour)
{
    const QRgb rgba = colour.rgba();
    const int transparency = 255 - qAlpha(rgba);
    const QString digits = QStringLiteral("%1%2%3%4")
                               .arg(transparency, 2, 16, QLatin1Char('0'))
                               .arg(qRed(rgba), 2, 16, QLatin1Char('0'))
                               .arg(qGreen(rgba), 2, 16, QLatin1Char('0'))
                               .arg(qBlue(rgba), 2, 16, QLatin1Char('0'))
                               .toUpper();
    // An opaque (255, 128, 0) gives the digits "00FF8000" and returns "#FF8000"; with alpha 127
    // the transparency is 128 and the result is "&h80FF8000".
    if (transparency == 0)
        return QLatin1Char('#') + digits.mid(2);
    return QStringLiteral("&h") + digits;
}

QString StyledTextHtml::build(const QString &fontName, const QList<Run> &runs, bool withPrintScript)
{
    QString html;
    for (const char *tag : {"<html>", "<head>", "</head>", "<body>"})
        html += QString::fromLatin1(tag) + kLineEnd;
    html += QStringLiteral("<p style=\"font-family: ") + fontName + QStringLiteral("\">");
    for (const Run &run : runs) {
        QString text = escapeText(run.text);
        text = wrapped(text, run.bold, "b");
        text = wrapped(text, run.italic, "i");
        text = wrapped(text, run.underline, "u");
        html += QStringLiteral("<font color=\"") + colourText(run.colour) + QStringLiteral("\">") +
                text + QStringLiteral("</font>") + kLineEnd;
    }
    if (withPrintScript) {
        // The script follows the runs, so the text is already parsed when print() is called.
        html += QStringLiteral("<script>window.print(); window.onafterprint = function() "
                               "{window.close();};</script>") +
                kLineEnd;
    }
    html += QStringLiteral("</body>") + kLineEnd + QStringLiteral("</html>") + kLineEnd;
    return html;
}
