/*
 * Draws a flat button, follows the mouse over it and reports clicks or menu choices as signals. A
 * press goes first to the mouse-down handler, then to the menu if there is one, and only then to
 * PressButton. mValue is what gets painted, mToggleState what a release settles on, and mDragValue
 * what a drag back inside restores.
 */
#include "NewBevelButton.h"

#include "PopupArrow.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kGrey = 0x7F;
constexpr int kArrowSize = 10;
} // namespace

NewBevelButton::NewBevelButton(QWidget *parent)
    : QWidget(parent)
    , mMenu(new QMenu(this))
{
    resize(80, 22);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    mCanvasWidget = new QWidget(this);
    mCanvasWidget->setObjectName(QStringLiteral("mCanvas"));
    mCanvasWidget->setGeometry(0, 0, 80, 22);
    // Mouse events pass through the canvas, and likewise the label, to the button, which does the
    // tracking.
    mCanvasWidget->setAttribute(Qt::WA_TransparentForMouseEvents);

    mLabelWidget = new QLabel(this);
    mLabelWidget->setObjectName(QStringLiteral("mLabel"));
    mLabelWidget->setGeometry(2, 1, 76, 20);
    mLabelWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    mLabelWidget->setTextInteractionFlags(Qt::NoTextInteraction);

    mArrowWidget = new PopupArrow(this);
    mArrowWidget->setObjectName(QStringLiteral("mPopupArrow"));
    mArrowWidget->setGeometry(70, 12, kArrowSize, kArrowSize);
}

// A style outside the enum is stored but leaves mHasMenu and the arrow as they were. Later calls
// turn the arrow but do not show or hide it; openButton does that.
void NewBevelButton::setMenuStyle(qint64 style)
{
    mMenuStyle = style;
    if (style == NoMenu) {
        mHasMenu = false;
    } else if (style == MenuArrowRight) {
        mHasMenu = true;
        mArrowWidget->setDirection(3);
    } else if (style == MenuArrowDown) {
        mHasMenu = true;
        mArrowWidget->setDirection(0);
    }
}

void NewBevelButton::setCaption(const QString &caption)
{
    mCaption = caption;
    mLabelWidget->setText(caption);
}

void NewBevelButton::setCaptionAlignment(qint64 alignment)
{
    mCaptionAlignment = alignment;
    const Qt::Alignment vertical = Qt::AlignVCenter;
    switch (alignment) {
    case AlignLeft:
        mLabelWidget->setAlignment(Qt::AlignLeft | vertical);
        break;
    case AlignRight:
        mLabelWidget->setAlignment(Qt::AlignRight | vertical);
        break;
    case AlignDefault:
        // Qt gives AlignLeading the same value as AlignLeft, so the default looks just like the
        // left case.
        mLabelWidget->setAlignment(Qt::AlignLeading | vertical);
        break;
    case AlignCentre:
        mLabelWidget->setAlignment(Qt::AlignHCenter | vertical);
        break;
    default:
        break;
    }
}

void NewBevelButton::setValue(bool value)
{
    mValue = value;
    // Both change together, or the next ReleaseButton would settle on the old state. No Action is
    // emitted.
    mToggleState = value;
    update();
}

void NewBevelButton::PressButton()
{
    switch (mButtonStyle) {
    case PushStyle:
        mValue = true;
        break;
    case ToggleStyle:
        mValue = !mValue;
        break;
    case StickyStyle:
        mValue = true;
        break;
    default:
        break;
    }
    mDragValue = mValue;
    update();
    if (ActionOnPress)
        emit Action();
}

void NewBevelButton::ReleaseButton()
{
    // Action goes out before the value settles, so a directly connected slot of a push button
    // still reads Value() as true.
    if (!ActionOnPress)
        emit Action();
    switch (mButtonStyle) {
    case ToggleStyle:
        mToggleState = !mToggleState;
        break;
    case StickyStyle:
        mToggleState = true;
        break;
    default:
        break;
    }
    // A toggle that was off has mValue true since the press, and the flip above makes mToggleState
    // true to match. A push button's mToggleState was not touched, so the button drops back to it.
    mValue = mToggleState;
    update();
}

void NewBevelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    int fillOpacity = 32;
    if (!enabled)
        fillOpacity = 10;
    else if (mValue || mMenuOpen)
        fillOpacity = 176;
    painter.fillRect(rect(), QColor(kGrey, kGrey, kGrey, fillOpacity));
    painter.setPen(QPen(QColor(kGrey, kGrey, kGrey, enabled ? 128 : 80), 1));
    // The one-pixel pen runs along pixel centres: at width 80 the frame goes from 0.5 to 79.5,
    // which covers columns 0 and 79.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));

    QColor text = palette().color(QPalette::Active, QPalette::WindowText);
    if (!enabled)
        text.setAlpha(95);
    QPalette labelPalette = mLabelWidget->palette();
    // The label is given a palette only when the colour differs, because setting it asks for
    // another repaint, and doing so on each paint could go on without end.
    if (labelPalette.color(QPalette::WindowText) != text) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            labelPalette.setColor(group, QPalette::WindowText, text);
        mLabelWidget->setPalette(labelPalette);
    }
}

void NewBevelButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mCanvasWidget->setGeometry(rect());
    mArrowWidget->move(width() - mArrowWidget->width(), height() - mArrowWidget->height());
    mLabelWidget->resize(qMax(0, width() - 4), mLabelWidget->height());
}

void NewBevelButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show opens the button; hiding and showing it again does not repeat Open.
    if (!mOpened) {
        mOpened = true;
        openButton();
    }
}

void NewBevelButton::openButton()
{
    // The children keep their anchoring: canvas on all sides, label left/right/top,
    // arrow right/bottom.
    const int labelTop = int((height() - mLabelWidget->height()) / 2.0);
    // A label 20 high in a button 25 high gets its top at 2, the half pixel being cut off.
    mLabelWidget->setGeometry(2, labelTop, qMax(0, width() - 4), mLabelWidget->height());
    mArrowWidget->setVisible(mHasMenu);
    emit Open();
}

bool NewBevelButton::inside(const QPoint &p) const
{
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height();
}

void NewBevelButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    mPressHeld = false;
    mMouseDown = mMouseDownHandler ? mMouseDownHandler(p.x(), p.y()) : false;
    if (mMouseDown) {
        mPressHeld = true;
        return;
    }
    if (mHasMenu) {
        showMenu(p);
        return;
    }
    mPressHeld = true;
    PressButton();
}

void NewBevelButton::showMenu(const QPoint &local)
{
    mMenuOpen = true;
    // This only schedules the repaint; the event loop inside exec lets the darker fill appear
    // while the menu is open.
    update();
    QAction *chosen = nullptr;
    if (mMenu)
        chosen = mMenu->exec(mapToGlobal(local));
    mMenuOpen = false;
    update();
    // A menu closed without a choice leaves chosen null, and nothing is emitted.
    if (chosen)
        emit MenuSelected(chosen);
}

void NewBevelButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (!mPressHeld || mMouseDown || ActionOnPress)
        return;
    const bool in = inside(p);
    mMouseIsOver = in;
    // For a toggle that was off, the press made mDragValue true: outside it shows false, as before
    // the press, and back inside true again.
    const bool shown = in ? mDragValue : !mDragValue;
    if (mValue != shown) {
        mValue = shown;
        update();
    }
}

void NewBevelButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (!mPressHeld)
        return;
    mPressHeld = false;
    if (mMouseDown) {
        emit MouseUp(p.x(), p.y());
        return;
    }
    // With ActionOnPress the Action is already out, so the release settles the value wherever it
    // happens. Otherwise a release outside cancels the click.
    if (ActionOnPress || inside(p))
        ReleaseButton();
}

void NewBevelButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    mMouseIsOver = true;
    update();
}

void NewBevelButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mMouseIsOver = false;
    update();
}
