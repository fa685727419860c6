/*
 * Sits as an event filter on a control and, for scroll areas, on its viewport, and passes their
 * events to whichever handlers are set. eventFilter sorts by event type and accepts keys from the
 * control and the other events from the surface, so an event seen by both is handled once. A
 * result of true ends the event there; false lets the control handle it as usual, which is also
 * what an unset handler leads to.
 */
#include "EventRelay.h"

#include "controls/KeyText.h"
#include "menus/Menu.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

EventRelay::EventRelay(QWidget *control)
    : QObject(control)
    , m_control(control)
    , m_surface(control)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        m_surface = area->viewport();
    control->installEventFilter(this);
    if (m_surface != control)
        m_surface->installEventFilter(this);
}

EventRelay *EventRelay::of(QWidget *control)
{
    // Looks at direct children only, since the relay of a control nested inside this one would
    // otherwise be taken for its own.
    if (auto *relay = control->findChild<EventRelay *>(QString(), Qt::FindDirectChildrenOnly))
        return relay;
    return new EventRelay(control);
}

bool EventRelay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return watched == m_surface && handleMouse(event);
    case QEvent::KeyPress:
        return watched == m_control && handleKey(static_cast<QKeyEvent *>(event));
    case QEvent::Wheel:
        return watched == m_surface && handleWheel(event);
    // Every step of a drag: a text view's own check of the moving drag would refuse a file
    // offered only as a list of addresses.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return watched == m_surface && handleDrop(event);
    case QEvent::ContextMenu:
        return watched == m_surface && handleContextMenu(event);
    case QEvent::Paint:
        return handlePaint(watched);
    default:
        return false;
    }
}

bool EventRelay::handleMouse(QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Each press decides the claim anew. While it holds, moves and the release are kept from
        // the control even if mouseDrag or mouseUp is not set.
        m_pressClaimed = mouseDown && mouseDown(at.x(), at.y());
        return m_pressClaimed;
    case QEvent::MouseMove:
        if (m_pressClaimed && mouseDrag)
            mouseDrag(at.x(), at.y());
        return m_pressClaimed;
    case QEvent::MouseButtonRelease: {
        // The claim ends before mouseUp runs, so events arriving from inside that handler no
        // longer count as part of the drag.
        const bool claimed = std::exchange(m_pressClaimed, false);
        if (claimed && mouseUp)
            mouseUp(at.x(), at.y());
        return claimed;
    }
    default:
        // The handler only listens: the control still does its own double-click work.
        if (doubleClick)
            doubleClick();
        return false;
    }
}

QPoint EventRelay::wheelSteps(QPoint &rest, QPoint angleDelta)
{
    constexpr int notch = 120;
    // With 100 left, a delta of 50 makes 150: one step, 30 left. A following -20 drops the 30 and
    // leaves -20 with no step. Division rounds toward zero, so -130 gives -1 step and leaves -10.
    auto axis = [](int &left, int delta) {
        if ((left > 0 && delta < 0) || (left < 0 && delta > 0))
            left = 0;
        left += delta;
        const int steps = left / notch;
        left -= steps * notch;
        return steps;
    };
    const int x = axis(rest.rx(), angleDelta.x());
    const int y = axis(rest.ry(), angleDelta.y());
    return QPoint(x, y);
}

// Part of a notch still reaches the handler as 0 steps, so that it can keep the view from
// scrolling (Ctrl held for a zoom).
bool EventRelay::handleWheel(QEvent *event)
{
    if (!mouseWheel)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint steps = wheelSteps(m_wheelRest, wheel->angleDelta());
    const QPoint at = wheel->position().toPoint();
    return mouseWheel(at.x(), at.y(), steps.x(), steps.y());
}

bool EventRelay::handleKey(QKeyEvent *event)
{
    if (!keyDown)
        return false;
    // A menu item's keys never reach the device, also while the item is greyed: Copy's keys
    // with nothing selected would otherwise send Ctrl+C.
    if (Menu::holdsShortcut(QKeySequence(event->keyCombination())))
        return true;
    const QString key = KeyText::fromEvent(event);
    return !key.isEmpty() && keyDown(key);
}

bool EventRelay::handleDrop(QEvent *event)
{
    if (!dropObject)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // Enter and move must be accepted too, or the toolkit would not deliver the drop. The handler
    // itself runs for the drop alone.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        dropObject(drop->mimeData(), drop->dropAction());
    return true;
}

bool EventRelay::handleContextMenu(QEvent *event)
{
    if (!constructContextualMenu)
        return false;
    auto *request = static_cast<QContextMenuEvent *>(event);
    QMenu menu(m_control);
    // False leaves the request to the control's own menu. True with an empty menu shows no menu at
    // all. The menu lives until this method returns, so contextualMenuAction should not keep an
    // action the menu owns.
    if (!constructContextualMenu(&menu, request->pos().x(), request->pos().y()))
        return false;
    if (QAction *chosen = menu.isEmpty() ? nullptr : menu.exec(request->globalPos());
        chosen && contextualMenuAction)
        contextualMenuAction(chosen);
    return true;
}

bool EventRelay::handlePaint(QObject *watched)
{
    if (watched != m_surface || !paint)
        return false;
    // The handler paints in place of the control, whose own painting of the surface is skipped.
    QPainter painter(m_surface);
    paint(painter);
    return true;
}
