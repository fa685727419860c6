// Printing the view the window shows: the plain text as styled text or as plain lines, the hex
// view through the list printer, the chart through its own drawing; one page setup for the run.
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/WindowChart.h"
#include "terminal/window/winTerm.h"

#include "capture/PageText.h"
#include "capture/PlainPageLayout.h"
#include "capture/PrintDialogs.h"
#include "capture/PrintSetup.h"
#include "capture/sbListboxPrinter.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/HexListSource.h"
#include "terminal/HexView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace {

// The page setup of the run applied to a new printer.
std::unique_ptr<QPrinter> setUpPrinter()
{
    auto printer = std::make_unique<QPrinter>();
    if (const AppState *app = AppState::instance(); app && !app->PageSetup.isEmpty())
        PrintSetup::applySetupString(*printer, app->PageSetup);
    return printer;
}

void nextPage(QPainter &g)
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(g.device()))
        paged->newPage();
}

// One laid-out line of the styled text and the page it is printed on.
struct PrintedLine
{
    const QTextLayout *layout;
    int line;
    qreal top;
    int page;
};

// Lines go on a page while they fit; a line is never cut. Blank lines at the end are printed like
// any other; only the empty block after the text's last line ending is no line of its own.
QList<PrintedLine> placeLines(const QTextDocument &doc, qreal pageHeight)
{
    QList<PrintedLine> out;
    qreal pageTop = 0;
    int page = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = lines->position().y() + line.y();
            if (out.isEmpty())
                pageTop = top; // the document's own margin is not printed
            if (top + line.height() - pageTop > pageHeight && top > pageTop) {
                ++page;
                pageTop = top;
            }
            out.append({lines, i, top - pageTop, page});
        }
    }
    if (out.size() > 1 && out.last().layout->lineAt(out.last().line).textLength() == 0)
        out.removeLast();
    return out;
}

} // namespace

WindowPrinting::WindowPrinting(winTerm &window)
    : w(window)
{}

bool WindowPrinting::DoPageSetup()
{
    w.noteHandler(QStringLiteral("DoPageSetup"), &w);
    std::unique_ptr<QPrinter> printer = setUpPrinter();
    if (!PrintDialogs::pageSetup(*printer))
        return false;
    AppState::instance()->PageSetup = PrintSetup::setupString(*printer);
    return true;
}

bool WindowPrinting::DoPrint(bool showDialog)
{
    w.noteHandler(QStringLiteral("DoPrint"), &w, showDialog ? 1 : 0);
    if (AppState::instance()->PageSetup.isEmpty() && showDialog && !DoPageSetup())
        return false;
    std::unique_ptr<QPrinter> printer = setUpPrinter();
    printer->setResolution(72);
    if (!(showDialog ? PrintDialogs::print(*printer) : PrintDialogs::openPrinter(*printer)))
        return false;
    // The dialog may have chosen another printer; the units stay points.
    printer->setResolution(72);
    QPainter g;
    if (!g.begin(printer.get())) {
        if (showDialog && !w.core().flags().ScriptIsRunning)
            AppState::instance()->ErrorMessage(
                QStringLiteral("Print (") + w.WindowTitle() + QLatin1Char(')'),
                QStringLiteral("An error occured."),
                QStringLiteral("The printer could not be opened."), nullptr, false, 3);
        return false;
    }
    switch (w.core().settings().view.ViewerMode) {
    case 0: {
        const AppState *app = AppState::instance();
        if (app && app->Pref_PrintMode == 1)
            PrintPlain(&g, printer.get());
        else
            PrintPlain_New(&g, printer.get());
        break;
    }
    case 1:
        PrintHex(&g, printer.get());
        break;
    case 2:
        w.chart().PrintGraph(&g);
        break;
    default:
        break; // the raster view prints nothing
    }
    g.end();
    return true;
}

void WindowPrinting::PrintPlain(QPainter *g, QPrinter *setup)
{
    if (!g)
        return;
    const PrintSetup::Geometry page = PrintSetup::geometry(setup);
    NewEditField *area = w.dataViews().txtData();
    area->finishFormats();
    const std::unique_ptr<QTextDocument> doc = area->joinedCopy();
    doc->setDefaultFont(area->font());
    // The text is wrapped and cut into pages inside the margins, so that no line falls off
    // the printable area.
    const qreal width = qMax(1, page.W - 2 * page.L);
    const qreal height = qMax(1, page.H - 2 * page.T);
    doc->setTextWidth(width);
    doc->documentLayout()->documentSize(); // lays the whole text out
    g->setPen(w.core().settings().view.TextFontColor);
    int shownPage = 0;
    for (const PrintedLine &printed : placeLines(*doc, height)) {
        for (; shownPage < printed.page; ++shownPage)
            nextPage(*g);
        const QTextLine line = printed.layout->lineAt(printed.line);
        const QPointF origin(page.L, page.T + printed.top - line.y());
        line.draw(g, origin + QPointF(printed.layout->position().x(), 0));
    }
}

void WindowPrinting::PrintPlain_New(QPainter *g, QPrinter *setup)
{
    if (!g)
        return;
    const PrintSetup::Geometry page = PrintSetup::geometry(setup);
    g->setFont(w.dataViews().txtData()->font());
    g->setPen(Qt::black);
    NewEditField *area = w.dataViews().txtData();
    const QString text = area->text(0, area->textLength());
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A line ending ends its line: what follows the last one is no line, but blank lines before
    // it are printed as they stand.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const int width = page.W - 2 * page.L;
    const QFontMetrics metrics = g->fontMetrics();
    // A line is kept on one page; one taller than a whole page goes on over the pages after it
    // rather than past the paper's edge.
    const double room = page.H - 3 * page.T;
    QList<double> heights;
    heights.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString measured = lines[i].isEmpty() ? QStringLiteral(" ") : lines[i];
        const double height = PageText::height(*g, measured, width);
        if (height <= room) {
            heights.append(height);
            continue;
        }
        const QStringList pieces = PageText::pieces(*g, lines[i], width, room);
        lines.replace(i, pieces.first());
        for (qsizetype p = 1; p < pieces.size(); ++p)
            lines.insert(i + p, pieces[p]);
        for (const QString &piece : pieces)
            heights.append(PageText::height(*g, piece, width));
        i += pieces.size() - 1;
    }
    const QList<PlainPageLayout::Place> places = PlainPageLayout::place(heights, page.H, page.T);
    int shownPage = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (; shownPage < places[i].page; ++shownPage)
            nextPage(*g);
        const int top = int(places[i].y) - metrics.ascent();
        PageText::draw(*g, page.L, top, width, lines[i]);
    }
}

void WindowPrinting::PrintHex(QPainter *g, QPrinter *setup)
{
    if (!g)
        return;
    sbListboxPrinter printer;
    printer.pSetup = setup;
    printer.Printer = g;
    printer.Print(HexListSource(*w.listData()), true);
}
