#pragma once

#include <QColor>
#include <QList>

#include <functional>
#include <memory>

class ListSource;
class QPainter;
class QPrinter;

// Prints a list onto pages: an optional page header, a bold heading row, the rows with shaded
// alternate rows, grid lines and a framed footer with the page number. Columns keep their width
// on screen or are scaled to the page.
class sbListboxPrinter
{
public:
    sbListboxPrinter();
    ~sbListboxPrinter();

    const ListSource *source = nullptr;
    QColor LineColor = QColor(221, 221, 221);
    QColor TextColor = QColor(0, 0, 0);
    int headerHeight = 0;
    int LeftMargin = 20;
    int RightMargin = 20;
    float columnScale = 0;
    int TopMargin = 40;
    int BottomMargin = 10;
    // The page graphics (its device a paged one); Print asks for it with the print dialog when
    // none is given.
    QPainter *Printer = nullptr;
    // The page setup; Print asks for it with the page-setup dialog when none is given.
    QPrinter *pSetup = nullptr;
    int CellPadding = 4;
    QColor AlternateColor = QColor(230, 230, 230);
    int pageNumber = 0;
    bool UsePageNumbers = true;
    int lastPixel = 0;
    int NumberOrientation = 2;
    bool DrawLines = true;
    QColor PageNumberColor = QColor(153, 153, 153);

    // Draws a page header into the area inside the margins and returns its height.
    std::function<int(QPainter &g)> DrawHeader;

    void Print(const ListSource &list, bool scaleToPage);

protected:
    virtual void printCell(int row, int column, QPainter &g, int x, int y, int width, int &height);
    virtual int printHeaders(int firstColumn, QPainter &g, float scale, QList<int> &edges);
    int printFooter(QPainter &g);

private:
    bool preparePrinter();
    int paperWidth(int column) const;
    void drawColumnLines(QPainter &g, const QList<int> &edges);
    void drawRule(QPainter &g, int y, int right);
    int rightEdge(const QList<int> &edges) const;
    void newPage(QPainter &g);

    std::unique_ptr<QPrinter> mOwnSetup;
    std::unique_ptr<QPainter> mOwnPainter;
};
