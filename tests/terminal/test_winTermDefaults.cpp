/*
 * Opens new terminal windows through TerminalFactory and checks the values they start with. The
 * first test walks a table whose rows pair a name with a reading function and an expected value,
 * so a new default usually needs one more row and no new test code. The second covers arrays,
 * lists and limits that fit a table row badly. The last compares three sources of the same two
 * defaults: a new window, the settings text it produces, and a window opened from a settings file
 * that leaves both keys out.
 */
#include "TerminalFactory.h"

#include "app/App.h"
#include "common/BaudRateList.h"
#include "common/FileTypes.h"
#include "core/TerminalCore.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

#include <gtest/gtest.h>

namespace {

// One row of the table. The macros below fill it by position as name, reader, expected value, so
// reordering the members means changing the macros too.
struct Default
{
    // Comes from the macro's #name, a string literal that lives as long as the program. It serves
    // as the label of a failed comparison.
    const char *name;
    // Captures nothing and gets the window as its argument, so the shared table holds no window
    // pointer and can be run against whichever window a test has opened.
    std::function<QVariant(const winTerm &)> read;
    // QVariant compares numbers by value across numeric types, so a plain 0 or 100 can be matched
    // against a field of another integer type.
    QVariant expected;
};

// A value read through the window's own accessor.
#define FIELD(name, value)                                                                         \
    {                                                                                              \
#name, [](const winTerm &w) { return QVariant::fromValue(w.name()); }, value               \
    }

// Running state held in one part of the window's core.
#define RUNNING(part, name, value)                                                                 \
    {                                                                                              \
#name, [](const winTerm &w) { return QVariant::fromValue(w.core().part().name); }, value   \
    }

// A value held by one of the window's parts, read through its accessor.
#define PART(part, name, value)                                                                    \
    {                                                                                              \
#name, [](const winTerm &w) { return QVariant::fromValue(w.part().name()); }, value        \
    }

// A setting held in one group of the window's settings value.
#define SETTING(group, name, value)                                                                \
    {                                                                                              \
#name, [](const winTerm                                                                    \
                      &w) { return QVariant::fromValue(w.core().settings().group.name); }, value   \
    }

// The values a new window carries once its opening has applied the factory settings; where the
// factory settings differ from the members' initial values, the factory value is what counts.
const std::vector<Default> &defaults()
{
    // Built on the first call. RUNNING(link, PortOpen, false) reads w.core().link().PortOpen,
    // while PART(transmit().lineEntry, TXHistoryIndex, -1) reads
    // w.transmit().lineEntry().TXHistoryIndex(). The row's label is the last name alone, without
    // its group. The line settings are codes rather than counts: DataBits 3 goes with 8 data bits
    // and StopBits 0 with one stop bit.
    static const std::vector<Default> table{
        // Serial line: 9600 baud, 8 data bits, no parity, one stop bit.
        SETTING(connection, BaudRate, 9600),
        SETTING(connection, DataBits, 3),
        SETTING(connection, Parity, 0),
        SETTING(connection, StopBits, 0),
        SETTING(connection, FlowControlCTS, false),
        SETTING(connection, FlowControlDTR, false),
        SETTING(connection, FlowControlXON, false),
        SETTING(connection, DTRDefaultState, true),
        SETTING(connection, RTSDefaultState, true),
        SETTING(connection, ConnectionTimeout, 3),
        SETTING(connection, UseSoftwareSupportedFlowControl, true),
        SETTING(connection, BlockKeystrokesWhileFlowHalted, true),
        SETTING(connection, IgnoreFramingErrors, true),
        SETTING(connection, IgnoreBreakCondition, true),
        SETTING(connection, AutoReconnect, true),
        SETTING(connection, AutoReconnectDelay, 100),
        SETTING(receive, RXBufferSize, 10000),
        SETTING(rules, ConvertNonPrint, true),
        SETTING(rules, RemoveHighBit, false),
        SETTING(toolbar, ShowToolbarButtonLabels, true),
        SETTING(transmit, TABSpaces, 4),
        SETTING(rules, FormatTABtextColumnWidth, 8),
        SETTING(rules, ReplaceSpacesWithTABthreshold, 2),
        SETTING(capture, CaptureFileStaysOpen, true),
        SETTING(transmit, RemoteEchoTimeout, 1000000),
        SETTING(transmit, SaveTXHistory, true),
        SETTING(view, RefreshInterval, 100),
        SETTING(status, ShowConnectionTimer, true),
        SETTING(status, ShowRxTxByteCounts, true),
        SETTING(connection, ResetStatisticsWhenPortOpens, true),
        SETTING(view, TextBackgroundColor, QColor(255, 255, 255)),
        SETTING(view, TextFontColor, QColor(0, 0, 0)),
        SETTING(view, LocalEchoColor, QColor(0xAA, 0x33, 0x33)),
        SETTING(chart, ChartShowLegend, true),
        SETTING(chart, ChartXAutoLimits, true),
        SETTING(chart, ChartYAutoLimits, true),
        SETTING(chart, ChartXLimitMax, 10.0),
        SETTING(chart, ChartYLimitMax, 10.0),
        SETTING(chart, ChartXAxisScaleRatio, 1.0),
        SETTING(chart, ChartXDataColumn, 1),
        SETTING(chart, ChartNoOfDatapoints, 1),
        SETTING(view, TextFont, QString("Monaco")),
        SETTING(view, TextFontSize, 0),
        SETTING(view, InputFontSize, 0),
        SETTING(view, TerminalMode, 0),
        SETTING(view, ViewerMode, 0),
        SETTING(connection, PortName, QString()),
        SETTING(frame, PreventWindowClosure, false),
        SETTING(connection, AutoDisconnect, false),
        SETTING(frame, KeepOnTop, false),
        // Running state.
        PART(transmit().lineEntry, TXHistoryIndex, -1),
        PART(transmit().lineEntry, MaxTXHistorySize, 31),
        PART(dataViews().hexView, HexBytesPerLine, 16),
        PART(dataViews().hexView, numHexChars, 16),
        PART(statusBar, ledTX, 1),
        RUNNING(link, ErrLEDduration, 1000),
        RUNNING(link, CustomBaudrate, -1),
        PART(dataViews().viewScroll, LastScrollPos, -1),
        PART(dataViews().viewScroll, CurScrollPos, 0),
        PART(chart().chartZoom, GraphZoomLevelX, 1),
        PART(chart().chartZoom, GraphZoomLevelY, 1),
        PART(dataViews, displayOn, true),
        RUNNING(link, PortOpen, false),
        RUNNING(flags, ScriptIsRunning, false),
        FIELD(PauseDisplay, false),
        RUNNING(counters, ByteCountRX, quint64(0)),
        RUNNING(counters, ByteCountTX, quint64(0)),
        RUNNING(counters, LastByteCount, 0),
        RUNNING(flags, Document, QString()),
        RUNNING(link, CustomPortName, QString()),
    };
    // A reference is enough, because the static table outlives each caller.
    return table;
}

#undef FIELD
#undef PART
#undef RUNNING

} // namespace

// EXPECT_EQ lets the loop run on after a mismatch, so one run reports the full list of wrong
// defaults, labelled by name.
TEST(winTermDefaults, NewWindowValues)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    for (const Default &d : defaults())
        EXPECT_EQ(d.read(*window), d.expected) << d.name;
}

// Takes the values that need a loop, a size or a comparison with another object, which a row of
// name and expected value would express poorly.
TEST(winTermDefaults, ArraysStartEmptyOrZeroAndBaudRatesHoldTheApplicationList)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    for (double limit : window->chart().chartZoom().GraphLimits())
        EXPECT_EQ(limit, 0.0);
    for (double limit : window->chart().chartZoom().ZoomLimits())
        EXPECT_EQ(limit, 0.0);
    // Just the number of columns is fixed here; their widths are left open. The unsigned 2u
    // matches the type of size().
    EXPECT_EQ(window->dataViews().hexView().HexColumnWidths().size(), 2u);
    // The hex list's opening leaves no byte selected.
    EXPECT_EQ(window->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, -1}));
    // Equal to a default-constructed QRect, with zero width and height, so a new window carries no
    // stored position.
    EXPECT_EQ(window->core().settings().frame.WindowPosition, QRect(0, 0, 0, 0));
    EXPECT_TRUE(window->core().settings().transmit.TXHistory.isEmpty());
    // Opening copies the application's rates: the sixteen built-in ones without "baudrates.ini".
    EXPECT_EQ(window->core().link().BaudRates, BaudRateList::builtInRates());
    // Compares with the list of the very application object that opened the window. Together with
    // the check above it shows that this application runs on the built-in rates; with a different
    // list loaded, the first check would fail while this one could still hold.
    EXPECT_EQ(window->core().link().BaudRates, factory.app().BaudRates);
    EXPECT_TRUE(window->transmit().sendStringWindows().isEmpty());
    EXPECT_TRUE(window->core().settings().forwarding.ForwardTerminals.isEmpty());
    // The lack of a connection shows as an invalid value, not as a zero time.
    EXPECT_FALSE(window->core().link().ConnectionTime.isValid());
}

// The settings file's table is the one home of the defaults: a new window, the text it saves and
// a settings file that names neither key agree on them, and the toolbar shows its labels.
TEST(winTermDefaults, HighBitAndButtonLabelsHaveOneDefault)
{
    // Done before the application object exists and before ReadFolderItem is given a file. The
    // other two tests read no settings file themselves and leave this step out.
    _InitFileTypes();
    TerminalFactory factory;
    winTerm *window = factory.open();
    const QString text = window->RetrieveSettings(false, false);
    // The line breaks on both sides make the search match a whole line: a longer key with the same
    // ending, or a value followed by more text, does not count. The spaces around the equals sign
    // are part of the expected format.
    EXPECT_TRUE(text.contains("\nRemoveHighBit = false\n"));
    EXPECT_TRUE(text.contains("\nShowToolbarButtonLabels = true\n"));

    // Removes the folder and its contents when the test ends, also when an ASSERT leaves early.
    QTemporaryDir folder;
    const QString path = folder.filePath("Other.BrenvaleSettings");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Leaves out both keys under test, so their values have to come from the defaults. 19200
    // differs from the default 9600, which lets the BaudRate check below prove that the file was
    // really read.
    file.write("BaudRate = 19200\n");
    // Flushes the buffered line to disk; the application reads the file by its path, not through
    // this object.
    file.close();
    // The cast gives null for an object that is not a winTerm, and the assertion then stops the
    // test before the pointer is used.
    QPointer<winTerm> opened = qobject_cast<winTerm *>(factory.app().ReadFolderItem(path, false));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->core().settings().connection.BaudRate, 19200);
    // Runs the same checks on the window with factory defaults and on the one opened from the
    // file, so the two cannot drift apart unnoticed.
    for (winTerm *w : {window, opened.data()}) {
        EXPECT_FALSE(w->core().settings().rules.RemoveHighBit);
        EXPECT_TRUE(w->core().settings().toolbar.ShowToolbarButtonLabels);
        const BetterToolbarButton *connect = w->toolbar().toolButton(QStringLiteral("Connect"));
        ASSERT_NE(connect, nullptr);
        // Needed beside the next check: with an empty Label, the button's text could equal it and
        // still show nothing.
        EXPECT_FALSE(connect->Label.isEmpty());
        EXPECT_EQ(connect->text(), connect->Label);
    }
    // This window came from ReadFolderItem and not from factory.open(), so the test closes it
    // itself.
    opened->Close();
}
