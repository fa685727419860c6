/*
 * Prints lists of numbered rows to PDF files and checks the text read back from the pages. The
 * fixture's print() sets up a printer and a painter, hands them to an sbListboxPrinter and returns
 * one text for each page. The number of rows that fit on a page is measured from such output, and
 * the tests for page breaks are built around it. The printer object counts pages across calls, so
 * tests that expect page 1 need a new one.
 */
#include "PdfText.h"

#include "capture/ListSource.h"
#include "capture/PrintDialogs.h"
#include "capture/sbListboxPrinter.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A list of numbered rows with two columns and, when asked, a heading row.
class NumberedList : public ListSource
{
public:
    NumberedList(int rows, bool headings)
        : mRows(rows)
        , mHeadings(headings)
    {}
    int rowCount() const override { return mRows; }
    int columnCount() const override { return 2; }
    double columnWidth(int column) const override { return column == 0 ? 300 : 200; }
    int columnAlignment(int column) const override { return column == 1 ? 3 : 0; }
    bool hasHeading() const override { return mHeadings; }
    QString heading(int column) const override { return column == 0 ? "Item" : "Value"; }
    QString cell(int row, int column) const override
    {
        // Labels count from 1 and are padded to four digits, so row 0 is "Row 0001"; rowsOn()
        // relies on this form.
        return column == 0 ? QStringLiteral("Row %1").arg(row + 1, 4, 10, QLatin1Char('0'))
                           : QString::number(row * 7);
    }
    bool cellBold(int row, int) const override { return row == 0; }
    QFont font() const override { return QFont(QStringLiteral("DejaVu Sans"), 10); }

private:
    int mRows;
    bool mHeadings;
};

class ListPrinting : public ::testing::Test
{
protected:
    // Prints the list to a fresh PDF file with one printer object; returns the page texts.
    QStringList print(const ListSource &list, sbListboxPrinter &lp, bool scale = true)
    {
        // The counter gives each call its own file, so one test can print several times.
        const QString pdf = dir.filePath(QStringLiteral("list%1.pdf").arg(++files));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        // At 72 dots per inch one unit is one point. Letter paper is 612 points wide, and the two
        // margins of 36 leave 540.
        printer.setResolution(72);
        // The painter begins the print job, so file name, page size, margins and resolution have
        // to be set before it is made.
        QPainter g(&printer);
        // With printer and painter supplied, Print draws on them directly. It clears Printer when
        // done but leaves the painter open for the caller to end.
        lp.pSetup = &printer;
        lp.Printer = &g;
        lp.Print(list, scale);
        EXPECT_EQ(lp.Printer, nullptr);
        // Ending the painter completes the PDF, which must happen before the file is read.
        g.end();
        pageCount = PdfText::pageCount(pdf);
        lastPdf = pdf;
        return PdfText::pages(pdf);
    }
    static int rowsOn(const QString &page)
    {
        static const QRegularExpression row(QStringLiteral("Row \\d{4}"));
        int n = 0;
        for (auto it = row.globalMatch(page); it.hasNext(); it.next())
            ++n;
        return n;
    }
    QTemporaryDir dir;
    int files = 0;
    int pageCount = 0;
    QString lastPdf;
};

TEST_F(ListPrinting, HeadingsRowsAndNumberedFootersOnEveryPage)
{
    sbListboxPrinter lp;
    const QStringList pages = print(NumberedList(150, true), lp);
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(pageCount, pages.size());
    int rows = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains("Item")) << i;
        EXPECT_TRUE(pages[i].contains("Value")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1.").arg(i + 1))) << i;
        rows += rowsOn(pages[i]);
    }
    // The sum over the pages shows that no row is lost or printed twice at a page break.
    EXPECT_EQ(rows, 150);
    EXPECT_TRUE(pages.last().contains("Row 0150"));
    EXPECT_EQ(lp.pageNumber, pages.size());
    // Scaled to the page: 540 points for 20 + 20 + 300 + 200.
    EXPECT_FLOAT_EQ(lp.columnScale, 1.0f);
    EXPECT_TRUE(PdfText::pagePicture(lastPdf, 1, dir.filePath("list")));
}

// The row that reaches the foot of a page stays there and starts the next page, the last row
// too: that page holds only the heading row, the grid lines and the footer.
TEST_F(ListPrinting, ALastRowThatEndsItsPageIsFollowedByATrailingPage)
{
    for (const bool headings : {false, true}) {
        SCOPED_TRACE(headings);
        // A long list is printed first only to learn how many rows fill a page, with and without
        // the heading row, which takes up space of its own.
        sbListboxPrinter probe;
        const QStringList pages = print(NumberedList(200, headings), probe);
        ASSERT_GT(pages.size(), 1);
        const int perPage = rowsOn(pages[0]);
        ASSERT_GT(perPage, 5);
        // The three lists that follow lie around the page's capacity: one row fewer gives one
        // page, exactly full gives a second page without rows, and one row more puts a single row
        // on that second page.
        sbListboxPrinter fewer;
        EXPECT_EQ(print(NumberedList(perPage - 1, headings), fewer).size(), 1);
        EXPECT_EQ(pageCount, 1);
        sbListboxPrinter exact;
        const QStringList two = print(NumberedList(perPage, headings), exact);
        EXPECT_EQ(pageCount, 2);
        ASSERT_EQ(two.size(), 2);
        EXPECT_EQ(rowsOn(two[0]), perPage);
        EXPECT_EQ(rowsOn(two[1]), 0);
        EXPECT_TRUE(two[1].contains("Page 2."));
        EXPECT_EQ(two[1].contains("Item"), headings);
        EXPECT_EQ(exact.pageNumber, 2);
        sbListboxPrinter oneMore;
        const QStringList next = print(NumberedList(perPage + 1, headings), oneMore);
        ASSERT_EQ(next.size(), 2);
        EXPECT_EQ(rowsOn(next[1]), 1);
    }
}

TEST_F(ListPrinting, AnEmptyListGivesOnePageWithItsFooter)
{
    sbListboxPrinter lp;
    const QStringList pages = print(NumberedList(0, true), lp);
    EXPECT_EQ(pageCount, 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Page 1."));
    EXPECT_TRUE(pages[0].contains("Item"));
}

TEST_F(ListPrinting, PageNumbersGoOnOnTheSameObjectAndScalingCanBeOff)
{
    sbListboxPrinter lp;
    print(NumberedList(3, false), lp);
    // The count goes on from the first call, so this one-page print is numbered 2.
    const QStringList again = print(NumberedList(3, false), lp, false);
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].contains("Page 2."));
    EXPECT_FLOAT_EQ(lp.columnScale, 1.0f);
    sbListboxPrinter wide;
    // The widths now add up to 20 + 40 + 300 + 200 = 560 for 540 points, so the columns shrink by
    // 540 / 560, about 0.96.
    wide.RightMargin = 40;
    print(NumberedList(3, false), wide);
    EXPECT_FLOAT_EQ(wide.columnScale, float(540.0 / 560.0));
}

TEST_F(ListPrinting, CancelledDialogsPrintNothing)
{
    // Answers each print dialog with false, as if the user had cancelled. No printer or painter is
    // set on the object below, so Print has to ask.
    PrintDialogs::setResponder([](PrintDialogs::Kind, QPrinter &) { return false; });
    sbListboxPrinter lp;
    lp.Print(NumberedList(3, false), true);
    // The responder is set for the whole program, not for this object, so it is taken out before
    // later tests can meet it.
    PrintDialogs::setResponder(nullptr);
    EXPECT_EQ(lp.pSetup, nullptr);
    EXPECT_EQ(lp.Printer, nullptr);
    // The page count is still 0, so no page was begun.
    EXPECT_EQ(lp.pageNumber, 0);
}

} // namespace
