/*
 * Fits top-level windows into a screen's available area, counting the title bar and borders as
 * part of the window. The placing functions add the frame margins to the window's size, pick an
 * area, pass the rectangle through inside(), and let setFrame() take the margins off again. The
 * last cascade place is kept between calls, so successive windows step on from one another. After
 * watchApplication(), an event filter runs keepOnScreen() on eligible windows as they are shown.
 */
#include "common/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// Before the window manager has framed a window its frame is unknown: take that of a framed
// window of the program, so that a title bar cannot end up below the screen.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins own(inner.left() - frame.left(), inner.top() - frame.top(),
                 frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // Zero margins are a real answer only for a frameless window; for others they mean the frame
    // is not known yet.
    if (!own.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        const QRect f = other->frameGeometry();
        const QRect g = other->geometry();
        if (f != g)
            return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                            f.bottom() - g.bottom());
    }
    return own;
}

QRect areaOf(const QWidget *window, const QPoint &at)
{
    // The point's screen wins; a point on no screen falls back to the window's own screen, then to
    // the primary one.
    if (QGuiApplication::screenAt(at))
        return WindowPlacement::availableAreaAt(at);
    if (const QScreen *screen = window->screen())
        return screen->availableGeometry();
    return WindowPlacement::availableAreaAt(at);
}

void setFrame(QWidget *window, const QRect &frame, const QMargins &margins)
{
    // resize() takes the size without the frame, while move() takes the frame's corner, so only
    // the size loses the margins.
    const QSize inner = frame.size().shrunkBy(margins);
    if (inner != window->size())
        window->resize(inner.expandedTo(QSize(1, 1)));
    // Moved even where it stands, so that the window manager keeps the place the program chose.
    window->move(frame.topLeft());
}

std::optional<QPoint> &lastCascade()
{
    static std::optional<QPoint> place;
    return place;
}

bool placedByUs(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

class ShowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    // An application-wide filter sees the events of all kinds of objects, so the widget check must
    // precede the cast. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (placedByUs(widget))
                WindowPlacement::keepOnScreen(widget);
        }
        return false;
    }
};

} // namespace

namespace WindowPlacement {

QRect inside(const QRect &frame, const QRect &area)
{
    // With no screen there is no area, and the frame stays as it is.
    if (area.isEmpty())
        return frame;
    // Shrinking comes first so that the upper bounds below never fall under the lower ones, which
    // std::clamp requires. In an area of 1920x1040 at 0,0, an 800x600 frame at 1800,900 moves to
    // 1120,440.
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QPoint cascade(const QPoint &previous, const QSize &frame, const QRect &area, int step)
{
    const QPoint next = previous + QPoint(step, step);
    const QRect wanted(next, frame);
    // With that area and frame and a step of 22, 440,440 is the last place that fits; the next
    // would end at 1062, so it wraps.
    if (!area.contains(previous) || !area.contains(wanted))
        return area.topLeft();
    return next;
}

QRect availableAreaAt(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeAt(QWidget *window, const QPoint &topLeft)
{
    const QMargins margins = frameMargins(window);
    const QRect frame(topLeft, window->size().grownBy(margins));
    setFrame(window, inside(frame, areaOf(window, topLeft)), margins);
}

void centreOver(QWidget *window, const QWidget *over)
{
    const QMargins margins = frameMargins(window);
    const QSize frame = window->size().grownBy(margins);
    QRect around;
    if (over && over->isVisible())
        around = over->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    const QPoint topLeft = around.center() - QPoint(frame.width() / 2, frame.height() / 2);
    setFrame(window, inside(QRect(topLeft, frame), areaOf(window, around.center())), margins);
}

void cascadeNext(QWidget *window)
{
    const QMargins margins = frameMargins(window);
    const QSize frame = window->size().grownBy(margins);
    const QPoint from = lastCascade().value_or(availableAreaAt(QPoint()).topLeft());
    const QRect area = availableAreaAt(from);
    const QPoint next = lastCascade() ? cascade(from, frame, area) : area.topLeft();
    // Stored for the next call; a place whose screen has gone fails cascade()'s area check and
    // restarts at the corner.
    lastCascade() = next;
    setFrame(window, inside(QRect(next, frame), area), margins);
}

void keepOnScreen(QWidget *window)
{
    // The window manager places maximized and full-screen windows itself.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QMargins margins = frameMargins(window);
    const QRect frame(window->pos(), window->size().grownBy(margins));
    // The centre decides which screen a window straddling two belongs to.
    const QRect area = areaOf(window, frame.center());
    const QRect kept = inside(frame, area);
    if (kept != frame)
        setFrame(window, kept, margins);
}

void watchApplication(QObject *application)
{
    // The pointer clears itself when the application is destroyed, so a later one can be watched;
    // repeated calls for the same one add no second filter.
    static QPointer<QObject> watched;
    if (!application || watched == application)
        return;
    watched = application;
    application->installEventFilter(new ShowWatcher(application));
}

} // namespace WindowPlacement
