#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFont>

#include <array>

// The hex view: rows of bytes as hex pairs with the same bytes as characters beside them. Holds
// the bytes and paints only the rows in view, so a large buffer costs no item per row. The byte
// selection lives in the owning window; the view reads and writes it through selection().
class HexView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit HexView(QWidget *parent = nullptr);

    // The byte selection: start (-1 none) and end (-1: the single byte at start).
    void setSelectionStore(std::array<int, 2> *store) { m_selection = store; }
    std::array<int, 2> &selection() { return m_selection ? *m_selection : m_ownSelection; }
    // Where the usable text widths of the two columns (column width less 10) are recorded
    // whenever the list is laid out or painted.
    void setColumnWidthStore(std::array<double, 2> *store);

    // Replaces the bytes, lays them out for the present width and shows the last row.
    void setData(const QByteArray &data);
    const QByteArray &data() const { return m_data; }
    int bytesPerRow() const { return m_perRow; }
    int rowCount() const;
    int rowHeight() const;
    // Hex column share of the width.
    static constexpr double hexShare = 0.74;

    // The texts of a row of bytes: pairs joined by spaces (a trailing space on a short row)
    // and one character per byte: the placeholder for control codes (below 32 and 0x7F to
    // 0x9F), the Latin-1 character for every other byte.
    static QString hexText(QByteArrayView bytes, int perRow);
    static QString charText(QByteArrayView bytes, QChar placeholder);
    // The most bytes a row can hold for column widths in character cells; 0 when none fits.
    static int bytesFitting(int hexCells, int charCells);
    // The most bytes whose pairs ("00 00") fit hexWidth and whose characters fit charWidth in
    // the font's character cells; 0 when not one fits, at most 1001.
    static int bytesFitting(const QFont &font, double hexWidth, double charWidth);

    // The byte under a point of the viewport, or -1; wide: the space after a pair counts.
    int indexAt(QPoint point, bool wide) const;
    // The place in a row of the byte whose text lies under x (measured from where the column's
    // text begins), or -1: column 0 has three cells per byte, column 1 one.
    static int byteAtX(double x, double cell, int bytesInRow, bool fullRow, int column, bool wide);
    QString rowHexText(int row) const;
    QString rowCharText(int row) const;
    // Width of the hex column; the character column takes the rest of the viewport.
    int hexColumnWidth() const;

    QChar placeholder = QLatin1Char('.');

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Double clicks are told apart by the click clock; the platform's event adds nothing.
    void mouseDoubleClickEvent(QMouseEvent *) override {}

private:
    qreal cellWidth() const;
    void recordColumnWidths();
    void drawOnGrid(QPainter &painter, int x, int baseline, const QString &text) const;
    int layoutBytesPerRow() const;
    void relayout();
    void updateScrollRange();
    int lastByte() const { return int(m_data.size()) - 1; }
    void paintRow(QPainter &painter, int row, int y);
    void paintSelection(QPainter &painter, int row, int y);
    void dragTo(QPoint point);

    QByteArray m_data;
    int m_perRow = 16;
    std::array<int, 2> m_ownSelection{-1, -1};
    std::array<int, 2> *m_selection = nullptr;
    std::array<double, 2> *m_widths = nullptr;
    QElapsedTimer m_clickClock;
    bool m_dragging = false;
};
