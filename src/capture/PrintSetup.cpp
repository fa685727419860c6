/*
 * Turns a printer's paper size, orientation and margins into one line of "key=value" fields and
 * applies such a line again, and measures the printable area for layout. Lengths in the text are
 * points, so they do not depend on the printer's resolution. Reading goes by key and not by place,
 * and a missing field leaves that setting of the printer as it was.
 */
#include "capture/PrintSetup.h"

#include <QHash>
#include <QPageLayout>
#include <QPrinter>
#include <QStringList>

namespace {

QHash<QString, QString> fields(const QString &text)
{
    QHash<QString, QString> out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype at = part.indexOf(QLatin1Char('='));
        // A part without "=" or with nothing before it is dropped; of two parts with the same key
        // the later one wins.
        if (at > 0)
            out.insert(part.left(at).trimmed(), part.mid(at + 1).trimmed());
    }
    return out;
}

QString number(double value)
{
    // QString::number writes a point as the decimal sign in any locale, which leaves the comma
    // free to part the margins.
    return QString::number(value, 'g', 15);
}

} // namespace

QString PrintSetup::setupString(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    return QStringLiteral("Width=%1;Height=%2;Orientation=%3;Margins=%4,%5,%6,%7")
        .arg(number(size.width()), number(size.height()),
             layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape")
                                                            : QStringLiteral("Portrait"),
             number(m.left()), number(m.top()), number(m.right()), number(m.bottom()));
}

void PrintSetup::applySetupString(QPrinter &printer, const QString &text)
{
    const QHash<QString, QString> f = fields(text);
    bool okW = false;
    bool okH = false;
    const double width = f.value(QStringLiteral("Width")).toDouble(&okW);
    const double height = f.value(QStringLiteral("Height")).toDouble(&okH);
    // Both lengths must be readable and above zero, or the printer keeps its whole page size; a
    // valid width alone changes nothing.
    if (okW && okH && width > 0 && height > 0)
        printer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    // A field that is there but reads other than exactly "Landscape" sets portrait.
    if (f.contains(QStringLiteral("Orientation")))
        printer.setPageOrientation(f.value(QStringLiteral("Orientation")) ==
                                           QLatin1String("Landscape")
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
    // A missing field gives an empty text, which splits into one part and so fails the count of
    // four.
    const QStringList m = f.value(QStringLiteral("Margins")).split(QLatin1Char(','));
    if (m.size() == 4) {
        const QMarginsF margins(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        printer.setPageMargins(margins, QPageLayout::Point);
    }
}

PrintSetup::Geometry PrintSetup::geometry(const QPrinter *printer)
{
    if (!printer)
        return {};
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    // The last two values are the offset of the printable area from the paper's corner in device
    // pixels: a page starting at 50 on paper starting at 0 gives 50.
    return {page.width(), page.height(), page.left() - paper.left(), page.top() - paper.top()};
}
