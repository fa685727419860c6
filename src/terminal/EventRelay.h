#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QMimeData;
class QPainter;
class QWidget;

// Turns a control's toolkit events into calls of the placing window's handlers. A mouse-down
// handler that returns true claims the press: the control's own handling does not run and the
// drag and release of that press go to the handlers too. A key-down handler that returns true
// refuses the key.
class EventRelay : public QObject
{
    Q_OBJECT

public:
    // The relay of a control, installed on first use; scroll areas relay their viewport's mouse,
    // wheel, paint and drop events as their own.
    static EventRelay *of(QWidget *control);

    // The one mapping of wheel movement to steps for every view: the angle delta is added to what
    // is left from earlier events and a step is taken per 120 units (one notch), so touchpads and
    // fine-step wheels step too. A turn the other way drops what was left on that axis.
    static QPoint wheelSteps(QPoint &rest, QPoint angleDelta);

    std::function<bool(int x, int y)> mouseDown;
    std::function<void(int x, int y)> mouseDrag;
    std::function<void(int x, int y)> mouseUp;
    std::function<void()> doubleClick;
    std::function<bool(const QString &key)> keyDown;
    std::function<bool(int x, int y, int deltaX, int deltaY)> mouseWheel;
    std::function<void(const QMimeData *item, Qt::DropAction action)> dropObject;
    std::function<void(QPainter &painter)> paint;
    std::function<bool(QMenu *menu, int x, int y)> constructContextualMenu;
    std::function<bool(QAction *chosen)> contextualMenuAction;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EventRelay(QWidget *control);
    bool handleMouse(QEvent *event);
    bool handleKey(QKeyEvent *event);
    bool handleWheel(QEvent *event);
    bool handleDrop(QEvent *event);
    bool handleContextMenu(QEvent *event);
    bool handlePaint(QObject *watched);

    QWidget *m_control;
    QWidget *m_surface;
    bool m_pressClaimed = false;
    QPoint m_wheelRest;
};
