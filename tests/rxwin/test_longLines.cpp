// A long run without a line break (a binary device, a progress bar, a base64 dump) through a pty
// into a shown window with a large scroll-back: the window's thread is never held long by the
// view, and the view shows the bytes received.
#include "PtyWriter.h"
#include "ReceiveWindowHarness.h"

#include "app/App.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/KeywordFormatSet.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Processor time this thread has used, in milliseconds: unlike the wall clock, it does not grow
// while a busy machine gives the thread no processor.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct LongLineCase
{
    const char *name;
    bool direct;
    bool wrap;
    bool styled; // colour codes in the line, and keyword rules
};

void PrintTo(const LongLineCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray EndMark("<END>");
// Letters and digits only: one word that wrapping may break only where the line is full.
const QByteArray Letters("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// size bytes without a line break, with a colour code every 300 characters when styled.
QByteArray longLine(qsizetype size, bool styled)
{
    QByteArray line;
    line.reserve(size);
    for (qsizetype i = 0; line.size() < size - EndMark.size(); ++i) {
        if (styled && i % 300 == 0)
            line += "\x1b[3" + QByteArray::number(i / 300 % 8) + "m";
        line += Letters[(i * 7 + i / 89) % Letters.size()];
    }
    return line + EndMark;
}

// The text the view shows for bytes of such a line.
QString shownOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).remove(QRegularExpression("\x1b\\[3\\dm"));
}

class LongLines : public ::testing::TestWithParam<LongLineCase>
{
};

TEST_P(LongLines, AMegabyteWithoutALineBreakNeverHoldsTheWindow)
{
    const LongLineCase &c = GetParam();
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->resize(900, 600);
    w->show();
    w->core().settings().receive.RXBufferSize = 1000000;
    w->core().RXBuffer()->SetSize(1000000);
    w->core().settings().receive.DirectRXtoTextDisplay = c.direct;
    w->core().settings().view.WrapPlainText = c.wrap;
    w->core().settings().rules.HandleANSIFormatting = c.styled;
    w->core().settings().rules.FilterASCIIescapeSequences = c.styled;
    w->core().settings().receive.UseKeywordFormatting = c.styled;
    if (c.styled) {
        h.factory().app().GenerateANSIcolors();
        KeywordFormatSet rule;
        rule.Text = QStringLiteral("07");
        rule.Bold = true;
        rule.FormatLine = true;
        w->core().settings().receive.KeywordFormats = {rule};
    }
    w->SwitchViewerMode(0);
    // The window reads at its own tick, as it does in the program.
    w->ConnectionTimer()->start();

    const QByteArray line = longLine(1 << 20, c.styled);
    // The most work the window's thread did between two turns of the event loop, as a timer
    // sees it: processor time, so that a machine too busy to run the thread does not count.
    qint64 longest = 0;
    qint64 lastTurn = threadCpuMs();
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = threadCpuMs();
        longest = qMax(longest, now - lastTurn);
        lastTurn = now;
    });
    turns.start(10);
    NewEditField *view = w->dataViews().txtData();
    {
        PtyWriter writer(h.pty().masterFd(), line);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return w->core().counters().ByteCountRX == quint64(line.size()) &&
                       view->document()->lastBlock().text().endsWith(QString::fromLatin1(EndMark));
            },
            120000))
            << w->core().counters().ByteCountRX << " of " << line.size();
    }
    turns.stop();
    // Far below the seconds a redraw of the whole line takes, and blind to a loaded machine
    // that leaves the thread waiting for a processor.
    EXPECT_LT(longest, 2000);
    // The view shows the received characters as they are: all of them in the direct display,
    // the ring buffer's in a redraw.
    view->selectAll();
    w->dataViews().DoCopy();
    const QString expected = shownOf(c.direct ? line : line.right(1000000));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), expected.size());
    EXPECT_TRUE(copied == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Views, LongLines,
    ::testing::Values(LongLineCase{"redraw, wrapped", false, true, false},
                      LongLineCase{"redraw, not wrapped", false, false, false},
                      LongLineCase{"direct display, wrapped", true, true, false},
                      LongLineCase{"direct display, not wrapped", true, false, false},
                      LongLineCase{"redraw, colours and keywords", false, true, true},
                      LongLineCase{"direct display, colours and keywords", true, true, true}));

} // namespace
