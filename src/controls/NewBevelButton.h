/*
 * Combines a press-tracking button with an optional menu, its behaviour chosen by styles held as
 * plain integers. Callers set the styles, caption and menu, then listen for Action, MenuSelected
 * or MouseUp, depending on who takes the press. The menu style belongs before the first show,
 * which fixes whether the arrow is visible and emits Open.
 */
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class PopupArrow;

// The program's compact button: a flat translucent grey rectangle with a caption, optionally
// carrying a pop-up menu marked by a small arrow. It tracks the mouse itself.
class NewBevelButton : public QWidget
{
    Q_OBJECT

public:
    // On release a push button falls back, a toggle keeps its flipped value and a sticky one stays
    // on until setValue(false).
    enum ButtonStyles : qint64 { PushStyle = 0, ToggleStyle = 1, StickyStyle = 2 };
    enum MenuStyles : qint64 { NoMenu = 0, MenuArrowRight = 1, MenuArrowDown = 2 };
    enum CaptionAlignments : qint64 {
        AlignLeft = 0,
        AlignRight = 1,
        AlignDefault = 2,
        AlignCentre = 3
    };

    // Returns True to claim a press for the placing window.
    using MouseDownHandler = std::function<bool(int x, int y)>;

    explicit NewBevelButton(QWidget *parent = nullptr);

    QMenu *Menu() const { return mMenu; }
    // Swaps the pointer only: the button does not take ownership, and the menu made in the
    // constructor stays its child.
    void setMenu(QMenu *menu) { mMenu = menu; }
    qint64 MenuStyle() const { return mMenuStyle; }
    void setMenuStyle(qint64 style);
    QString Caption() const { return mCaption; }
    void setCaption(const QString &caption);
    qint64 CaptionAlignment() const { return mCaptionAlignment; }
    void setCaptionAlignment(qint64 alignment);
    bool Value() const { return mValue; }
    void setValue(bool value);
    qint64 ButtonStyle() const { return mButtonStyle; }
    void setButtonStyle(qint64 style) { mButtonStyle = style; }
    bool hasMenu() const { return mHasMenu; }
    bool mouseIsOver() const { return mMouseIsOver; }

    // True sends Action at the press instead of the release, and dragging off no longer cancels
    // it.
    bool ActionOnPress = false;
    bool mMenuOpen = false;

    void PressButton();
    void ReleaseButton();

    QWidget *mCanvas() const { return mCanvasWidget; }
    QLabel *mLabel() const { return mLabelWidget; }
    PopupArrow *mPopupArrow() const { return mArrowWidget; }

    void setMouseDownHandler(MouseDownHandler handler) { mMouseDownHandler = std::move(handler); }

signals:
    void Action();
    void MenuSelected(QAction *item);
    void MouseUp(int x, int y);
    void Open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openButton();
    void showMenu(const QPoint &local);
    bool inside(const QPoint &p) const;

    // Becomes null by itself when the menu is deleted elsewhere, which showMenu checks before
    // running it.
    QPointer<QMenu> mMenu;
    bool mHasMenu = false;
    qint64 mMenuStyle = 0;
    QString mCaption;
    qint64 mCaptionAlignment = 0;
    // Whether the handler claimed the latest press; its release then comes out as MouseUp, even
    // outside the button.
    bool mMouseDown = false;
    bool mMouseIsOver = false;
    bool mToggleState = false;
    bool mValue = false;
    qint64 mButtonStyle = 0;
    bool mDragValue = false;
    bool mOpened = false;
    // Set from a press until its release, except for a press that opened the menu, whose release
    // is ignored.
    bool mPressHeld = false;

    QWidget *mCanvasWidget = nullptr;
    QLabel *mLabelWidget = nullptr;
    PopupArrow *mArrowWidget = nullptr;
    MouseDownHandler mMouseDownHandler;
};
