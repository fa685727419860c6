#pragma once

#include "common/Picture.h"

#include <QWidget>

#include <functional>

// A button drawn entirely from pictures derived from one source picture (Mask): released,
// pressed, mouse-over and disabled looks, for the light and the dark appearance.
class ToolButtonCanvas : public QWidget
{
    Q_OBJECT

public:
    enum ButtonTypes : qint64 { PushType = 0, ToggleType = 1, LatchingType = 2 };
    // Returns True to claim a press for the placing window.
    using MouseDownHandler = std::function<bool(int x, int y)>;

    explicit ToolButtonCanvas(QWidget *parent = nullptr);

    bool Value() const { return mValue; }
    void setValue(bool value);

    qint64 ButtonType = PushType;
    qint64 DisabledStyle = 0;
    bool ActionOnPress = false;
    PictureRef Mask;

    // Makes the twelve state pictures from Mask and resets Value to False.
    virtual void Initialize();
    void Push();
    void Activate();
    void Deactivate();
    bool isActivated() const { return activated; }
    bool mouseIsOver() const { return mMouseIsOver; }

    // The state picture painting would choose now.
    PictureRef currentPicture() const;

    // A one-colour glyph whose opacity follows the darkness of the source: white for the
    // dark appearance, black for the light one; pressed looks at full strength.
    static PictureRef CreateIcon(const PictureRef &source, bool dark, bool pressed);
    // Whether the system shows its dark appearance (judged from the window colour).
    static bool darkAppearance();

    void setMouseDownHandler(MouseDownHandler handler) { mMouseDownHandler = std::move(handler); }

signals:
    void Action();
    void Open();
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void PressButton();
    void ReleaseButton();
    void mRelease();
    bool inside(const QPoint &p) const;

    bool activated = false;
    bool mMouseDown = false;
    bool mValue = false;
    bool mToggleState = false;
    bool mMouseIsOver = false;
    bool mDragValue = false;
    bool mDoAction = false;
    bool mOpened = false;

    PictureRef mReleased, mReleasedDark, mPressed, mPressedDark;
    PictureRef mMouseOverReleased, mMouseOverPressed, mMouseOverReleasedDark, mMouseOverPressedDark;
    PictureRef mReleasedDisabled, mReleasedDisabledDark, mPressedDisabled, mPressedDisabledDark;

    MouseDownHandler mMouseDownHandler;
};
