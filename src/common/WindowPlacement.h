#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QObject;
class QWidget;

// Where the program puts its windows: always wholly inside the available area of a screen.
namespace WindowPlacement {

// The frame moved, and shrunk where it is larger, so that it lies wholly inside the area.
QRect inside(const QRect &frame, const QRect &area);
// The next place of a cascade: one step right and down from the previous place, or the area's
// top left when there is no previous place or the frame would leave the area from there.
QPoint cascade(const QPoint &previous, const QSize &frame, const QRect &area, int step = 22);

// The available area of the screen that holds the point, else of the primary screen.
QRect availableAreaAt(const QPoint &point);
// Puts a top-level window with its frame at the point, moved in as far as needed.
void placeAt(QWidget *window, const QPoint &topLeft);
// Centres a window over another one (or over its screen when there is none), kept inside.
void centreOver(QWidget *window, const QWidget *over);
// The place of the next new terminal window: a cascade over the screen that wraps to the top left.
void cascadeNext(QWidget *window);
// Moves a window that reaches past its screen's available area back inside.
void keepOnScreen(QWidget *window);
// Keeps every window the program shows inside its screen when it appears (installed once on the
// application).
void watchApplication(QObject *application);

} // namespace WindowPlacement
