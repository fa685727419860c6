#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

// A colour well: a swatch in a bevelled frame that opens the colour picker when clicked, gives
// its colour away by drag and drop as "#RRGGBB" text and takes a colour from dropped text.
class SmartColorWell : public QWidget
{
    Q_OBJECT

public:
    // Returns True to make the well ignore the press.
    using MouseDownHandler = std::function<bool(int x, int y)>;

    explicit SmartColorWell(QWidget *parent = nullptr);

    // Read and written directly; writing it neither repaints nor raises ColorChange.
    QColor ColorSelected{0, 0, 0};
    QString PickerPromptText;
    qint64 Margin = 0;
    bool AlsoDimColor = false;
    bool EnableColorDrag = false;
    bool pickingColor = false;

    void setColor(const QColor &colour);
    QColor getColor() const { return ColorSelected; }
    void pickColor();
    QString getColorAsHexString() const;
    void setColorFromHexString(const QString &text);

    static QColor integer2Color(qint64 n);
    bool withinColorBox(int x, int y) const;
    bool withinControl(int x, int y) const;
    // The well is drawn faded: disabled, in an inactive window or in a disabled parent.
    bool isDimmed() const;
    bool pressedLook() const { return mouseDownAndWithin; }

    void setMouseDownHandler(MouseDownHandler handler) { mMouseDownHandler = std::move(handler); }

signals:
    void Paint(QPainter *painter);
    void Open();
    void ColorChange(const QColor &colour);
    void MouseUp(int x, int y);

protected:
    // The modal picker; True when the user confirmed. Tests replace it.
    virtual bool runColorPicker(QColor &colour, const QString &prompt);
    // Starts dragging the colour text. Tests replace it.
    virtual void startColorDrag(const QString &text, const QRect &dragRect);

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void draw(QPainter &g);
    void drawLightFrame(QPainter &p, qreal w, qreal h, qreal t);
    void repaintNow();
    void finishPress(const QPoint &p);

    bool mouseDownAndWithin = false;
    int mouseDownX = 0;
    int mouseDownY = 0;
    bool mouseDownWithinColorBox = false;
    bool draggedColorBox = false;
    int cShrink = 0;
    QString lastColorAsHexString;
    bool mOpened = false;
    bool mPressAccepted = false;
    MouseDownHandler mMouseDownHandler;
};
