#include "HandlerLog.h"
#include "LongRun.h"
#include "PdfText.h"
#include "RxMoreWindow.h"
#include "terminal/window/WindowDataViews.h"

#include "app/App.h"
#include "capture/PlainPageLayout.h"
#include "capture/PrintDialogs.h"
#include "capture/PrintSetup.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowPrinting.h"

#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Letter paper with half-inch margins: 540 by 720 points inside them.
const QString Letter =
    QStringLiteral("Width=612;Height=792;Orientation=Portrait;Margins=36,36,36,36");

// Answers the print dialogs and points the printer at a PDF file; records what was asked.
class PdfPrinting
{
public:
    explicit PdfPrinting(const QString &pdf, bool confirm = true)
    {
        PrintDialogs::setResponder([this, pdf, confirm](PrintDialogs::Kind kind, QPrinter &p) {
            asked << kind;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return confirm;
        });
    }
    ~PdfPrinting() { PrintDialogs::setResponder(nullptr); }
    QList<PrintDialogs::Kind> asked;
};

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Line %1\r\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    return text;
}

QList<int> lineNumbersOn(const QString &page)
{
    QList<int> numbers;
    static const QRegularExpression line(QStringLiteral("Line (\\d{3})"));
    for (auto it = line.globalMatch(page); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

TEST(PlainPageLayout, LinesFillPagesAndNeverLeaveOneEmpty)
{
    // H 720, T 36: lines end by 648; each line is followed by a gap of 4.5.
    const QList<PlainPageLayout::Place> places =
        PlainPageLayout::place({100, 100, 100, 100, 100, 100}, 720, 36);
    const QList<int> pages = {0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(places[i].page, pages[i]) << i;
    EXPECT_DOUBLE_EQ(places[1].y, 36 + 100 + 4.5);
    EXPECT_DOUBLE_EQ(places[5].y, 36);
    // A line taller than a page starts the first page, not a page after an empty one.
    const QList<PlainPageLayout::Place> tall = PlainPageLayout::place({900, 10}, 720, 36);
    EXPECT_EQ(tall[0].page, 0);
    EXPECT_EQ(tall[1].page, 1);
}

TEST(PrintSetup, TheSetupStringKeepsPaperOrientationAndMargins)
{
    QPrinter printer;
    PrintSetup::applySetupString(printer, Letter);
    printer.setResolution(72);
    const PrintSetup::Geometry g = PrintSetup::geometry(&printer);
    EXPECT_EQ(g.W, 540);
    EXPECT_EQ(g.H, 720);
    EXPECT_EQ(g.L, 36);
    EXPECT_EQ(g.T, 36);
    EXPECT_EQ(PrintSetup::setupString(printer), Letter);
    QPrinter turned;
    PrintSetup::applySetupString(turned,
                                 "Width=595;Height=842;Orientation=Landscape;Margins=10,20,30,40");
    EXPECT_EQ(turned.pageLayout().orientation(), QPageLayout::Landscape);
    PrintSetup::applySetupString(turned, "garbage");
    EXPECT_EQ(turned.pageLayout().orientation(), QPageLayout::Landscape);
    const PrintSetup::Geometry none = PrintSetup::geometry(nullptr);
    EXPECT_EQ(none.W, 540);
    EXPECT_EQ(none.T, 36);
}

class Printing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = t.window();
        w->resize(800, 600);
        w->show();
        t.factory().app().PageSetup = Letter;
        pdf = t.path("out.pdf");
    }
    // A line between a "head" and a "tail" line, in a scroll-back that holds them all.
    void receiveBetweenHeadAndTail(const QByteArray &line)
    {
        w->core().settings().receive.RXBufferSize = 100000;
        w->core().RXBuffer()->SetSize(100000);
        t.receive("head\r\n" + line + "\r\ntail\r\n");
    }
    RxMoreWindow t;
    winTerm *w = nullptr;
    QString pdf;
};

TEST_F(Printing, PlainLinesOfThreeHundredNumberedLines)
{
    t.receive(numberedLines(300));
    PdfPrinting printing(pdf);
    ASSERT_TRUE(w->printing().DoPrint(false));
    EXPECT_EQ(printing.asked, QList<PrintDialogs::Kind>{PrintDialogs::Kind::OpenPrinter});
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(PdfText::pageCount(pdf), pages.size());
    QList<int> all;
    for (const QString &page : pages) {
        const QList<int> numbers = lineNumbersOn(page);
        EXPECT_FALSE(numbers.isEmpty()) << "an empty page";
        all += numbers;
    }
    QList<int> expected;
    for (int i = 1; i <= 300; ++i)
        expected << i;
    EXPECT_EQ(all, expected);
    // Every full page holds as many lines as the first.
    const int perPage = int(lineNumbersOn(pages[0]).size());
    for (qsizetype i = 0; i + 1 < pages.size(); ++i)
        EXPECT_EQ(lineNumbersOn(pages[i]).size(), perPage) << i;
    EXPECT_EQ(pages.size(), (300 + perPage - 1) / perPage);
    EXPECT_TRUE(PdfText::pagePicture(pdf, 1, t.path("plain")));
}

TEST_F(Printing, ALineLongerThanThePageWrapsInsteadOfRunningOff)
{
    const QByteArray digits = QByteArray("0123456789").repeated(40);
    t.receive("head\r\n" + digits + "\r\ntail\r\n");
    for (const int mode : {0, 1}) {
        t.factory().app().Pref_PrintMode = mode;
        PdfPrinting printing(pdf);
        ASSERT_TRUE(w->printing().DoPrint(false));
        QString text = PdfText::pages(pdf).join("");
        text.remove(QRegularExpression("\\s"));
        EXPECT_TRUE(text.contains("head" + digits + "tail")) << mode;
    }
}

// A line far longer than the view's paragraphs is printed as one line in both print modes: its
// rows are full up to the last one, and together they are the line as received. The paper is
// large enough for the whole line on a page.
TEST_F(Printing, AVeryLongLineIsPrintedAsOneLine)
{
    t.factory().app().PageSetup =
        QStringLiteral("Width=1800;Height=2600;Orientation=Portrait;Margins=36,36,36,36");
    const QByteArray line = longRun(9000);
    receiveBetweenHeadAndTail(line);
    for (const int mode : {0, 1}) {
        t.factory().app().Pref_PrintMode = mode;
        PdfPrinting printing(pdf);
        ASSERT_TRUE(w->printing().DoPrint(false));
        QStringList rows;
        for (const QString &page : PdfText::pages(pdf)) {
            for (const QString &row : page.split(u'\n')) {
                const QString shown = row.trimmed();
                if (!shown.isEmpty() && shown != "head" && shown != "tail")
                    rows << shown;
            }
        }
        EXPECT_TRUE(rows.join(QString()) == QString::fromLatin1(line)) << mode;
        ASSERT_GT(rows.size(), 2) << mode;
        for (qsizetype i = 1; i + 1 < rows.size(); ++i)
            EXPECT_EQ(rows[i].size(), rows[0].size()) << mode << " row " << i;
    }
}

// A line taller than a whole page goes on over the pages after it in both print modes, row by
// row: nothing of it is drawn past the paper's edge.
TEST_F(Printing, ALineTallerThanAPageGoesOnOverTheNextPages)
{
    const QByteArray line = longRun(40000);
    receiveBetweenHeadAndTail(line);
    for (const int mode : {0, 1}) {
        t.factory().app().Pref_PrintMode = mode;
        PdfPrinting printing(pdf);
        ASSERT_TRUE(w->printing().DoPrint(false));
        const QStringList pages = PdfText::pages(pdf);
        EXPECT_GT(pages.size(), 3) << mode;
        QString all = pages.join(QString());
        all.remove(QRegularExpression("\\s"));
        EXPECT_TRUE(all == "head" + QString::fromLatin1(line) + "tail") << mode;
    }
}

TEST_F(Printing, StyledTextByThePreference)
{
    t.factory().app().Pref_PrintMode = 1;
    t.receive(numberedLines(300));
    PdfPrinting printing(pdf);
    ASSERT_TRUE(w->printing().DoPrint(false));
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_GT(pages.size(), 1);
    QList<int> all;
    for (const QString &page : pages)
        all += lineNumbersOn(page);
    EXPECT_EQ(all.size(), 300);
    EXPECT_EQ(all.first(), 1);
    EXPECT_EQ(all.last(), 300);
    EXPECT_FALSE(lineNumbersOn(pages.last()).isEmpty());
}

TEST_F(Printing, HexViewThroughTheListPrinter)
{
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += char(i % 256);
    t.receive(bytes);
    w->SwitchViewerMode(1);
    const int perRow = w->listData()->bytesPerRow();
    ASSERT_GT(perRow, 0);
    PdfPrinting printing(pdf);
    ASSERT_TRUE(w->printing().DoPrint(false));
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_GT(pages.size(), 1);
    for (qsizetype i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1.").arg(i + 1))) << i;
    EXPECT_TRUE(pages[0].contains("00 01 02 03"));
    // The last row is on the last page, or on the one before when the row ended its page.
    const QString lastRow =
        w->listData()->rowHexText(w->listData()->rowCount() - 1).trimmed().left(11);
    EXPECT_TRUE(pages.last().contains(lastRow) || pages[pages.size() - 2].contains(lastRow))
        << lastRow.toStdString();
    EXPECT_TRUE(PdfText::pagePicture(pdf, 1, t.path("hex")));
}

// File > Print in the hex view: when the last row reaches the foot of its page, one more page
// follows with only the grid lines and the footer.
TEST_F(Printing, HexViewWhoseLastRowEndsAPageGetsATrailingPage)
{
    // Rows of 27 bytes counting up: no two of the first 256 rows begin with the same byte.
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += char(i % 256);
    t.receive(bytes);
    w->SwitchViewerMode(1);
    const int perRow = w->listData()->bytesPerRow();
    ASSERT_GT(perRow, 1);
    ASSERT_LT(w->listData()->rowCount(), 256);
    int perPage = -1;
    {
        PdfPrinting printing(pdf);
        ASSERT_TRUE(w->MenuItemAction("FilePrint"));
        const QStringList pages = PdfText::pages(pdf);
        ASSERT_GT(pages.size(), 1);
        const QString secondStart = pages[1].trimmed().left(2);
        for (int r = 1; r < w->listData()->rowCount() && perPage < 0; ++r) {
            if (w->listData()->rowHexText(r).trimmed().startsWith(secondStart))
                perPage = r;
        }
    }
    ASSERT_GT(perPage, 5);
    const struct
    {
        int rows, pages;
    } cases[] = {{perPage, 2}, {perPage - 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        w->dataViews().DoClear();
        t.receive(bytes.left(c.rows * perRow));
        ASSERT_EQ(w->listData()->rowCount(), c.rows);
        PdfPrinting printing(pdf);
        ASSERT_TRUE(w->MenuItemAction("FilePrint"));
        const QStringList pages = PdfText::pages(pdf);
        ASSERT_EQ(PdfText::pageCount(pdf), c.pages);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1.").arg(c.pages)));
        const QString lastRow = w->listData()->rowHexText(c.rows - 1).trimmed().left(11);
        EXPECT_TRUE(pages[0].contains(lastRow)) << lastRow.toStdString();
        if (c.pages == 2) {
            QString rest = pages[1];
            rest.remove("Page 2.");
            EXPECT_TRUE(rest.trimmed().isEmpty()) << rest.toStdString();
        }
    }
}

// File > Print of the plain text, in both print modes: blank lines at the end of the text are
// printed and take their room, up to a page of their own; the last line ending adds no line.
TEST_F(Printing, TrailingBlankLinesArePrinted)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        t.factory().app().Pref_PrintMode = mode;
        w->dataViews().DoClear();
        t.receive(numberedLines(300));
        int perPage = 0;
        {
            PdfPrinting printing(pdf);
            ASSERT_TRUE(w->MenuItemAction("FilePrint"));
            perPage = int(lineNumbersOn(PdfText::pages(pdf).value(0)).size());
        }
        ASSERT_GT(perPage, 5);
        const struct
        {
            QByteArray tail;
            int pages;
        } cases[] = {{"", 1}, {"\r\n", 2}, {"\r\n\r\n\r\n", 2}, {"  \r\n", 2}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.tail.toStdString());
            w->dataViews().DoClear();
            t.receive(numberedLines(perPage) + c.tail);
            PdfPrinting printing(pdf);
            ASSERT_TRUE(w->MenuItemAction("FilePrint"));
            const QStringList pages = PdfText::pages(pdf);
            EXPECT_EQ(PdfText::pageCount(pdf), c.pages);
            ASSERT_FALSE(pages.isEmpty());
            EXPECT_EQ(lineNumbersOn(pages[0]).size(), perPage);
            if (pages.size() > 1) {
                EXPECT_TRUE(pages[1].trimmed().isEmpty());
            }
        }
    }
}

TEST_F(Printing, ThePageSetupComesFirstOnceThenOnlyThePrintDialog)
{
    t.factory().app().PageSetup.clear();
    t.receive("abc");
    {
        PdfPrinting cancelled(pdf, false);
        EXPECT_FALSE(w->printing().DoPrint(true));
        EXPECT_EQ(cancelled.asked, QList<PrintDialogs::Kind>{PrintDialogs::Kind::PageSetup});
        EXPECT_TRUE(t.factory().app().PageSetup.isEmpty());
    }
    PdfPrinting printing(pdf);
    EXPECT_TRUE(w->printing().DoPrint(true));
    EXPECT_EQ(printing.asked, (QList<PrintDialogs::Kind>{PrintDialogs::Kind::PageSetup,
                                                         PrintDialogs::Kind::Print}));
    EXPECT_FALSE(t.factory().app().PageSetup.isEmpty());
    printing.asked.clear();
    EXPECT_TRUE(w->printing().DoPrint(true));
    EXPECT_EQ(printing.asked, QList<PrintDialogs::Kind>{PrintDialogs::Kind::Print});
}

TEST_F(Printing, RasterPrintsNothingAndTheChartDrawsItself)
{
    t.receive("abc");
    PdfPrinting printing(pdf);
    w->core().settings().view.ViewerMode = 3;
    EXPECT_TRUE(w->printing().DoPrint(false));
    EXPECT_EQ(PdfText::pageCount(pdf), 1);
    EXPECT_TRUE(PdfText::pages(pdf).join("").trimmed().isEmpty());
    HandlerLog log(w);
    w->core().settings().view.ViewerMode = 2;
    EXPECT_TRUE(w->printing().DoPrint(false));
    EXPECT_TRUE(log.names.contains("PrintGraph"));
}

TEST_F(Printing, WithoutAPrinterNothingIsPrinted)
{
    // No responder: the test hook makes every print dialog a cancel and finds no printer.
    t.receive("abc");
    EXPECT_FALSE(w->printing().DoPrint(false));
    EXPECT_FALSE(w->printing().DoPrint(true));
    EXPECT_TRUE(t.factory().dialogs().entries().isEmpty());
}

TEST_F(Printing, APrinterThatCannotBeOpenedIsReported)
{
    t.receive("abc");
    PdfPrinting printing(t.path("no/such/folder/out.pdf"));
    EXPECT_FALSE(w->printing().DoPrint(true));
    const auto dialogs = t.factory().dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0]["title"].toString().startsWith("Print ("));
    // Without the dialog (automation) the result says it.
    EXPECT_FALSE(w->printing().DoPrint(false));
    EXPECT_EQ(t.factory().dialogs().entries().size(), 1);
}

} // namespace
