// Draws the program's pictures (status lamps, application icon, quick-menu face, toolbar
// glyphs) as PNG files at 1x and 2x. Run once; the PNGs are committed under resources/.
//   g++ -std=c++20 -fPIC make_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_pictures
//   QT_QPA_PLATFORM=offscreen ./make_pictures ../../resources/pictures
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>
#include <map>

namespace {

using Draw = std::function<void(QPainter &)>;

// Runs the same drawing twice, on a fresh image and painter each time. The 2x picture is therefore
// drawn anew at double resolution, not enlarged: a size of 32 x 32 gives files of 32 and 64 pixels
// a side.
void save(const QString &folder, const QString &name, QSize size, bool opaqueWhite,
          const Draw &draw)
{
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_ARGB32);
        // The fill comes first because a new QImage holds uninitialised pixels.
        image.fill(opaqueWhite ? Qt::white : Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Drawing functions work in 1x coordinates at both sizes, and pen widths and font sizes
        // grow with the scale too.
        p.scale(scale, scale);
        draw(p);
        // Painting must be finished before the image is written out.
        p.end();
        // Qt looks for the @2x suffix when it loads a picture for a high-density screen.
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
        image.save(QDir(folder).filePath(name + suffix + QStringLiteral(".png")));
    }
}

// ---- status lamps ---------------------------------------------------------------------------

void lamp(QPainter &p, QColor core, QColor body, bool lit)
{
    // Centre of the 16 x 16 lamp. The layers are painted from back to front: glow, bezel, lens,
    // highlight.
    const QPointF c(8, 8);
    if (lit) { // soft glow around a lit lamp
        QRadialGradient glow(c, 8);
        QColor g = core;
        // The glow fades from alpha 110 at radius 4.4 (0.55 of 8) to nothing at 8. The bezel
        // covers it out to 6.4, where alpha is down to about 49, so just the faint outer ring is
        // seen.
        g.setAlpha(110);
        glow.setColorAt(0.55, g);
        g.setAlpha(0);
        glow.setColorAt(1.0, g);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 8, 8);
    }
    // bezel
    QLinearGradient bezel(0, 2, 0, 14);
    // Dark above and light below makes the rim look sunk into the surface, with light falling from
    // the top.
    bezel.setColorAt(0, QColor(70, 70, 70));
    bezel.setColorAt(1, QColor(190, 190, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawEllipse(c, 6.4, 6.4);
    // lens
    QRadialGradient lens(QPointF(7.2, 6.6), 6.5);
    // A lit lamp takes its colours from core alone and an unlit one from body alone, so callers
    // may leave the other colour empty. The gradient's centre lies up and left of the lamp's,
    // matching the highlight.
    lens.setColorAt(0, lit ? core.lighter(150) : body.lighter(130));
    lens.setColorAt(0.55, lit ? core : body);
    lens.setColorAt(1, lit ? core.darker(160) : body.darker(170));
    p.setBrush(lens);
    // Radius 5.3 inside the bezel's 6.4 leaves a rim 1.1 wide.
    p.drawEllipse(c, 5.3, 5.3);
    // highlight
    QRadialGradient shine(QPointF(6.6, 5.6), 3);
    // The white spot is weaker on an unlit lamp but still there, so the glass looks curved in both
    // states.
    shine.setColorAt(0, QColor(255, 255, 255, lit ? 220 : 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(6.6, 5.6), 3, 2.3);
}

// ---- glyph helpers (black on white, 32 x 32 points) -----------------------------------------

QPen pen(qreal width = 2.2)
{
    // Round caps and joins let separately drawn strokes that share an end point meet without
    // notches.
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a page with its top right corner folded. With the default rectangle the cut runs from (19,
// 3) to (25, 9), and the polyline adds the flap through (19, 9).
void document(QPainter &p, QRectF r = QRectF(7, 3, 18, 25))
{
    QPainterPath path;
    const qreal fold = 6;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen());
    // The painter keeps its brush between calls, so a fill left by earlier drawing would otherwise
    // paint the page solid.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawPolyline(QPolygonF{{r.right() - fold, r.top()},
                             {r.right() - fold, r.top() + fold},
                             {r.right(), r.top() + fold}});
}

// Draws a line with an open head at its far end; each side of the head is a stroke of the given
// length.
void arrow(QPainter &p, QPointF from, QPointF to, qreal head = 5)
{
    p.setPen(pen());
    p.drawLine(from, to);
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (qreal side : {-1.0, 1.0}) {
        // Each stroke points back along the line, turned 45 degrees to one side. For an arrow from
        // (16, 24) to (16, 11) the angle is -90 degrees, the strokes run at 45 and 135, and with
        // length 5 they end near (19.5, 14.5) and (12.5, 14.5).
        const qreal a = angle + M_PI + side * M_PI / 4;
        p.drawLine(to, to + QPointF(std::cos(a) * head, std::sin(a) * head));
    }
}

void text(QPainter &p, const QRectF &r, const QString &t, int size, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size does not depend on the screen's DPI, so the text keeps its proportion to the
    // glyph, and the painter's scale doubles it at 2x.
    f.setPixelSize(size);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, t);
}

// The screen spans 3 to 29 across and 5 to 23 down, so its centre is (16, 14); symbols placed on
// it are laid out around that point. The brush is left empty, so callers set their own afterwards.
void monitor(QPainter &p)
{
    p.setPen(pen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 5, 26, 18), 2, 2);
    p.drawLine(QPointF(16, 23), QPointF(16, 27));
    p.drawLine(QPointF(10, 28), QPointF(22, 28));
}

void clock(QPainter &p)
{
    p.setPen(pen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    // One hand points straight up and the shorter one about 121 degrees clockwise from it, which
    // reads as four o'clock.
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(21, 19));
}

// Draws left-aligned rows from x = 4, one for each width. Widths 14, 10, 14 with top 9 and step 7
// give rows at y = 9, 16 and 23 that end at x = 18, 14 and 18. A width of 0 keeps the row's place
// in the spacing.
void textLines(QPainter &p, const QList<qreal> &widths, qreal top = 8, qreal step = 6)
{
    p.setPen(pen());
    for (int i = 0; i < widths.size(); ++i)
        p.drawLine(QPointF(4, top + i * step), QPointF(4 + widths[i], top + i * step));
}

void plug(QPainter &p, qreal shift)
{
    // a plug coming from the left, pins pointing right
    p.setPen(pen());
    p.setBrush(Qt::NoBrush);
    // The cable's outer end stays at x = 2 while the shift moves the body and pins, so the cable
    // stretches or shrinks to fit.
    p.drawLine(QPointF(2, 16), QPointF(7 + shift, 16));
    p.drawRoundedRect(QRectF(7 + shift, 10, 7, 12), 2, 2);
    p.drawLine(QPointF(14 + shift, 13), QPointF(18 + shift, 13));
    p.drawLine(QPointF(14 + shift, 19), QPointF(18 + shift, 19));
}

// Mirrors the plug: the shift is subtracted, so one positive value moves the two halves towards
// each other and a negative one pulls them apart.
void socket(QPainter &p, qreal shift)
{
    p.setPen(pen());
    p.setBrush(Qt::NoBrush);
    QPainterPath cup;
    // The path is left open on the left, the side that faces the pins.
    cup.moveTo(18 - shift, 9);
    cup.lineTo(25 - shift, 9);
    cup.lineTo(25 - shift, 23);
    cup.lineTo(18 - shift, 23);
    p.drawPath(cup);
    p.drawLine(QPointF(25 - shift, 16), QPointF(30, 16));
}

// Builds the outline from 16 steps of 22.5 degrees, alternating between tooth radius 13 and gap
// radius 10.
void gear(QPainter &p)
{
    QPainterPath path;
    const QPointF c(16, 16);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal r = (i % 2 == 0) ? 13 : 10;
        for (int k = 0; k < 2; ++k) {
            // Each step adds two points at one radius, and the next step starts at the same angle
            // with the other radius, which makes the straight flanks. The offset of -11.25 degrees
            // centres the first tooth on the right: it runs from -11.25 to 11.25.
            const qreal a = (i + k) * M_PI / teeth - M_PI / (2 * teeth);
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            if (i == 0 && k == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
    }
    // The last point lies at the first one's angle but at radius 10, so closing the path draws the
    // missing flank.
    path.closeSubpath();
    p.setPen(pen(2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawEllipse(c, 4, 4);
}

// Maps each file name, without extension, to its drawing. Every glyph starts with a fresh painter,
// so it must set the pen and brush it needs and can't rely on another glyph's settings.
std::map<QString, Draw> toolbarGlyphs()
{
    std::map<QString, Draw> g;
    g["icon_new"] = [](QPainter &p) {
        document(p);
        p.drawLine(QPointF(16, 12), QPointF(16, 22));
        p.drawLine(QPointF(11, 17), QPointF(21, 17));
    };
    g["icon_open"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF{{3, 8}, {12, 8}, {14, 11}, {27, 11}, {27, 26}, {3, 26}});
        p.drawPolyline(QPolygonF{{3, 26}, {8, 15}, {30, 15}, {27, 26}});
    };
    g["icon_save"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF{{4, 4}, {23, 4}, {28, 9}, {28, 28}, {4, 28}});
        p.drawRect(QRectF(9, 4, 12, 8));
        p.drawRect(QRectF(8, 17, 16, 11));
        p.drawLine(QPointF(17, 6.5), QPointF(17, 9.5));
    };
    g["icon_print"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9, 3, 14, 9));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.drawRect(QRectF(9, 19, 14, 10));
        p.drawLine(QPointF(12, 23), QPointF(20, 23));
        p.drawLine(QPointF(12, 26), QPointF(20, 26));
        // A single point drawn with the round pen becomes a dot as wide as the pen, 2.2.
        p.drawPoint(QPointF(25, 15.5));
    };
    g["icon_connect"] = [](QPainter &p) {
        // With no shift the pins end at x = 18, exactly where the socket's opening begins.
        plug(p, 0);
        socket(p, 0);
    };
    g["icon_disconnect"] = [](QPainter &p) {
        // A shift of -4 ends the pins at x = 14 and starts the socket at 22. The gap of 8 holds
        // the two small marks below.
        plug(p, -4);
        socket(p, -4);
        p.setPen(pen(1.8));
        p.drawLine(QPointF(17, 5), QPointF(16, 8));
        p.drawLine(QPointF(17, 27), QPointF(16, 24));
    };
    g["icon_port_commands"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF{{3, 9}, {29, 9}, {25, 23}, {7, 23}});
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(8 + i * 4, 13.5), 1.3, 1.3);
        // The lower row starts half a step further in, so its four dots sit between the five
        // above.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(10 + i * 4, 18.5), 1.3, 1.3);
    };
    g["icon_port_reset"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // one starts at 100 degrees, just left of the top, and covers 290, leaving a gap at the
        // upper right from 30 to 100 degrees.
        p.drawArc(QRectF(5, 5, 22, 22), 100 * 16, 290 * 16);
        // The arrow lies over the arc's start and points clockwise into the gap.
        arrow(p, QPointF(13, 4.5), QPointF(17.5, 5.5), 4.5);
    };
    g["icon_port_break"] = [](QPainter &p) {
        p.setPen(pen());
        // A line that is high, drops low and returns high. A polyline is never filled, so no brush
        // is set.
        p.drawPolyline(QPolygonF{{2, 10}, {8, 10}, {8, 23}, {24, 23}, {24, 10}, {30, 10}});
        // A thinner pen sets the double arrow, which spans the low stretch, apart from the signal
        // itself.
        p.setPen(pen(1.4));
        p.drawLine(QPointF(11, 17), QPointF(21, 17));
        p.drawLine(QPointF(11, 17), QPointF(13, 15));
        p.drawLine(QPointF(11, 17), QPointF(13, 19));
        p.drawLine(QPointF(21, 17), QPointF(19, 15));
        p.drawLine(QPointF(21, 17), QPointF(19, 19));
    };
    g["icon_port_flush"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{{4, 6}, {28, 6}, {19, 17}, {19, 27}, {13, 27}, {13, 17}, {4, 6}});
        // At y = 11 the funnel's sides are at about x = 8.1 and 23.9, so this line just fits
        // between them.
        p.drawLine(QPointF(9, 11), QPointF(23, 11));
    };
    g["icon_options"] = [](QPainter &p) { gear(p); };
    g["icon_send_line"] = [](QPainter &p) {
        // The short middle row ends at x = 14 and leaves room for the arrow that starts at 18.
        textLines(p, {14, 10, 14}, 9, 7);
        arrow(p, QPointF(18, 16), QPointF(29, 16));
    };
    g["icon_send_file"] = [](QPainter &p) {
        document(p);
        // The y axis grows downwards, so going from 24 to 11 points up; the receive glyph swaps
        // the direction.
        arrow(p, QPointF(16, 24), QPointF(16, 11));
    };
    g["icon_receive_file"] = [](QPainter &p) {
        document(p);
        arrow(p, QPointF(16, 10), QPointF(16, 23));
    };
    g["icon_file_capture"] = [](QPainter &p) {
        document(p);
        // The page leaves its pen set; without this the dot would gain an outline and grow past
        // its radius.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(16, 18), 4.5, 4.5);
    };
    g["icon_record_start"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setBrush(Qt::black);
        // The pen is still on, so the disc reaches 7.6 (6.5 plus half of 2.2), well inside the
        // ring's inner edge at 10.9.
        p.drawEllipse(QPointF(16, 16), 6.5, 6.5);
    };
    g["icon_record_pause"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The bars span 11 to 14.5 and 17.5 to 21, evenly placed about the centre at x = 16.
        p.drawRect(QRectF(11, 10, 3.5, 12));
        p.drawRect(QRectF(17.5, 10, 3.5, 12));
    };
    g["icon_record_stop"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(11, 11, 10, 10));
    };
    g["icon_views"] = [](QPainter &p) {
        // Four tiles of 11 at a step of 13 leave gaps of 2 and fill the square from 4 to 28.
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRoundedRect(QRectF(4 + c * 13, 4 + r * 13, 11, 11), 1.5, 1.5);
    };
    g["icon_ascii"] = [](QPainter &p) { text(p, QRectF(0, 0, 32, 32), QStringLiteral("Abc"), 13); };
    g["icon_hex"] = [](QPainter &p) { text(p, QRectF(0, 0, 32, 32), QStringLiteral("0x"), 15); };
    g["icon_chart"] = [](QPainter &p) {
        p.setPen(pen());
        p.drawPolyline(QPolygonF{{4, 4}, {4, 28}, {29, 28}});
        p.drawPolyline(QPolygonF{{7, 22}, {12, 14}, {17, 19}, {22, 8}, {28, 13}});
    };
    g["icon_wrap_on"] = [](QPainter &p) {
        // Rows fall at y = 7, 16 and 25. The middle one has width 0 because it is drawn separately
        // below, where it must meet the arc.
        textLines(p, {24, 0, 10}, 7, 9);
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 16), QPointF(22, 16));
        // The right half of an ellipse centred on (22, 11.5), from its bottom at (22, 16) up to
        // its top at (22, 7). It links the first row to the end of the second, and the arrow then
        // points back left.
        p.drawArc(QRectF(16, 7, 12, 9), -90 * 16, 180 * 16);
        arrow(p, QPointF(23, 16), QPointF(17, 16), 4);
        p.drawLine(QPointF(4, 16), QPointF(4, 16));
    };
    g["icon_wrap_off"] = [](QPainter &p) {
        textLines(p, {20, 20, 20}, 8, 8);
        // The rows all end at x = 24, and the arrow carries on to the right beyond them instead of
        // turning back.
        arrow(p, QPointF(26, 16), QPointF(30, 16), 4);
    };
    g["icon_display_pause"] = [](QPainter &p) {
        monitor(p);
        p.setPen(Qt::NoPen);
        // Must follow the monitor call, which leaves the brush empty.
        p.setBrush(Qt::black);
        p.drawRect(QRectF(11.5, 9, 3, 10));
        p.drawRect(QRectF(17.5, 9, 3, 10));
    };
    g["icon_display_resume"] = [](QPainter &p) {
        monitor(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{{13, 9}, {21, 14}, {13, 19}});
    };
    g["icon_timestamps_on"] = [](QPainter &p) { clock(p); };
    g["icon_timestamps_off"] = [](QPainter &p) {
        clock(p);
        // A wide white stroke goes under the black one and clears 1.65 on each side of it, so the
        // slash stands out from the clock. This works because the glyphs are saved on opaque
        // white.
        p.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(26, 26));
        p.setPen(pen());
        p.drawLine(QPointF(6, 6), QPointF(26, 26));
    };
    g["icon_clear_data"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(5, 8), QPointF(27, 8));
        p.drawLine(QPointF(12, 8), QPointF(13, 4));
        p.drawLine(QPointF(13, 4), QPointF(19, 4));
        p.drawLine(QPointF(19, 4), QPointF(20, 8));
        // The top is left open because the lid line at y = 8 already closes it.
        p.drawPolyline(QPolygonF{{8, 8}, {10, 28}, {22, 28}, {24, 8}});
        p.drawLine(QPointF(13.5, 13), QPointF(14, 23));
        p.drawLine(QPointF(18.5, 13), QPointF(18, 23));
    };
    g["icon_macros"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(
            QPolygonF{{18, 7}, {10, 17.5}, {15.5, 17.5}, {13.5, 25}, {22, 14}, {16.5, 14}});
    };
    g["icon_help"] = [](QPainter &p) {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
        text(p, QRectF(0, 0.5, 32, 32), QStringLiteral("?"), 18);
    };
    return g;
}

// Laid out for a 64 x 64 picture and painted from back to front, with the casing first and the
// connector last.
void aboutIcon(QPainter &p)
{
    // a terminal screen with a prompt, over a serial cable
    QLinearGradient body(0, 4, 0, 60);
    body.setColorAt(0, QColor(92, 104, 120));
    body.setColorAt(1, QColor(44, 52, 64));
    p.setPen(QPen(QColor(30, 34, 42), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 6, 56, 46), 8, 8);
    QLinearGradient screen(0, 12, 0, 44);
    screen.setColorAt(0, QColor(18, 38, 30));
    screen.setColorAt(1, QColor(8, 20, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(10, 12, 44, 32), 4, 4);
    p.setPen(QPen(QColor(80, 240, 140), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The prompt sign; the line after it is the cursor to its right.
    p.drawPolyline(QPolygonF{{16, 20}, {23, 26}, {16, 32}});
    p.drawLine(QPointF(27, 34), QPointF(37, 34));
    // the cable
    p.setPen(QPen(QColor(60, 66, 76), 3, Qt::SolidLine, Qt::RoundCap));
    // Starts at y = 52, the casing's lower edge, and ends at 58, under the connector that is
    // painted over it from 56.
    p.drawLine(QPointF(32, 52), QPointF(32, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 160, 60));
    p.drawRoundedRect(QRectF(24, 56, 16, 6), 2, 2);
}

void quickMenu(QPainter &p)
{
    // three menu lines over a small caret: a menu that opens upwards
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Rows at y = 6, 11 and 16, centred on x = 11, the same column as the caret's tip below.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(4, 6 + i * 5), QPointF(18, 6 + i * 5));
    p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{7.5, 23}, {11, 20}, {14.5, 23}});
}

} // namespace

// Writes the whole set in one run and replaces pictures of the same name.
int main(int argc, char **argv)
{
    // Must exist before any text is drawn, since Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parent folders too, and leaves an existing folder alone.
    QDir().mkpath(folder);
    const QSize lampSize(16, 16);
    // Drawn unlit, so just the second colour shows and the first has no effect.
    save(folder, "LEDdisabled", lampSize, false,
         [](QPainter &p) { lamp(p, QColor(150, 150, 150), QColor(135, 135, 135), false); });
    // The lit lamps leave the body colour empty and the unlit ones the core colour, as the drawing
    // never reads it in that state. Lamps keep a transparent background so that the glow blends
    // into whatever lies behind.
    save(folder, "LEDgreenON", lampSize, false,
         [](QPainter &p) { lamp(p, QColor(40, 230, 60), {}, true); });
    save(folder, "LEDgreenOFF", lampSize, false,
         [](QPainter &p) { lamp(p, {}, QColor(40, 90, 45), false); });
    save(folder, "LEDredON", lampSize, false,
         [](QPainter &p) { lamp(p, QColor(255, 50, 40), {}, true); });
    save(folder, "LEDredOFF", lampSize, false,
         [](QPainter &p) { lamp(p, {}, QColor(110, 40, 36), false); });
    save(folder, "LEDblueON", lampSize, false,
         [](QPainter &p) { lamp(p, QColor(50, 140, 255), {}, true); });
    save(folder, "LEDblueOFF", lampSize, false,
         [](QPainter &p) { lamp(p, {}, QColor(40, 60, 110), false); });
    save(folder, "AboutIcon", QSize(64, 64), false, aboutIcon);
    save(folder, "quick_menu", QSize(22, 26), true, quickMenu);
    // The map's key becomes the file name, so renaming a key renames the picture that users of the
    // set must load.
    for (const auto &[name, draw] : toolbarGlyphs())
        save(folder, name, QSize(32, 32), true, draw);
    return 0;
}
