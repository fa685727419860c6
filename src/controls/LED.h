#pragma once

#include "common/Picture.h"

#include <QMutex>
#include <QWidget>

#include <functional>

// A status lamp: draws one of the lamp pictures chosen by an integer state
// (-1 disabled, 0 green lit, 1 green unlit, 20 red lit, 21 red unlit).
class LED : public QWidget
{
    Q_OBJECT

public:
    // Returns True to claim a press, so that its release comes as MouseUp.
    using MouseDownHandler = std::function<bool(int x, int y)>;

    explicit LED(QWidget *parent = nullptr);

    // Sets the state and its picture; an unchanged state without force costs nothing.
    void Update(qint64 state, bool force);
    qint64 State() const { return mLEDColor; }
    PictureRef GetPic() const { return pic; }

    QSize sizeHint() const override { return {16, 16}; }
    void setMouseDownHandler(MouseDownHandler handler) { mMouseDownHandler = std::move(handler); }

signals:
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 mLEDColor = 0;
    QMutex mLock;
    PictureRef pic;
    MouseDownHandler mMouseDownHandler;
    bool mPressClaimed = false;
};
