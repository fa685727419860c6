// The raster view: the newest lines of the received text drawn into a picture at the screen's
// pixel density; the canvas only copies the picture when it paints.
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include "core/TerminalCore.h"
#include "receive/RasterLayout.h"
#include "receive/SpecialCharacterRules.h"
#include "terminal/ViewFont.h"
#include "terminal/window/ReceiveState.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int Margin = 5;
} // namespace

void WindowDataViews::DisplayRaster(const QByteArray &text)
{
    const ViewSettings &view = w.core().settings().view;
    const QByteArray shown = ReceiveState::displayRules(w).SpecialCharacterHandling(text, false);
    QWidget *canvas = w.cvData();
    const qreal scale = canvas->devicePixelRatioF();
    const QSize size(int(canvas->width() * scale), int(canvas->height() * scale));
    QImage &picture = w.receive().receiveState().pData;
    if (picture.size() != size)
        picture = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    const QFont font =
        viewFont(view.TextFont, (view.TextFontSize > 0 ? view.TextFontSize : 12) * scale);
    QPainter g(&picture);
    g.setFont(font);
    const QFontMetrics metrics = g.fontMetrics();
    // The real width, not a whole pixel less per character: lines fill the canvas.
    const qreal charWidth =
        QFontMetricsF(font, &picture).horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10;
    const int cols = w.core().settings().view.WrapPlainText
                         ? RasterLayout::wrapColumns(canvas->width(), scale, charWidth)
                         : 0;
    const int lineHeight = metrics.height();
    const int rows = RasterLayout::rowsFor(picture.height(), lineHeight);
    const QStringList lines = RasterLayout::visibleLines(QString::fromUtf8(shown), cols, rows);
    g.fillRect(picture.rect(), view.TextBackgroundColor);
    g.setPen(view.TextFontColor);
    for (int i = 0; i < lines.size(); ++i)
        g.drawText(int(Margin * scale), lineHeight + i * lineHeight, lines.at(i));
    g.end();
    canvas->update();
}
