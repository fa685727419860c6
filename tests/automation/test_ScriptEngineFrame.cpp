// The call frame every operation shares: neutral results for identifiers that name no window,
// the scripted marks while a call runs and after it ends, also by an exception.
#include "AutomationFixture.h"
#include "core/TerminalCore.h"

#include "automation/ScriptNotifier.h"
#include "automation/ScriptOperation.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QMap>

#include <stdexcept>

namespace {

// Arguments of the right kinds for any operation; the identifier is given.
QList<ScriptValue> argumentsFor(const ScriptOperation &operation, qint64 id)
{
    QList<ScriptValue> values;
    for (ScriptArg kind : operation.args) {
        // Every kind must append exactly one value. A kind without a case would append nothing and
        // shift the arguments after it out of place.
        switch (kind) {
        case ScriptArg::Id:
            values.append(id);
            break;
        case ScriptArg::Integer:
        case ScriptArg::Mode:
            values.append(qint64(1));
            break;
        case ScriptArg::Boolean:
            values.append(true);
            break;
        case ScriptArg::Bytes:
            values.append(QByteArray("x"));
            break;
        case ScriptArg::Text:
        case ScriptArg::Path:
        case ScriptArg::File:
            values.append(QStringLiteral("/tmp/brenvale-none"));
            break;
        case ScriptArg::Paths:
            values.append(QStringList{QStringLiteral("/tmp/brenvale-none")});
            break;
        }
    }
    return values;
}

ScriptValue neutralResult(const ScriptOperation &operation)
{
    // The integer operations that answer -1 for no result. Any other name falls back to the 0
    // given as default to value() below.
    static const QMap<QString, qint64> minusOne = {{"GetCurrentSerialPort", -1},
                                                   {"IndexOfWindowID", -1}};
    switch (operation.result) {
    case ScriptResult::Integer:
        return minusOne.value(operation.name, 0);
    case ScriptResult::Boolean:
        return false;
    case ScriptResult::Text:
        return QString();
    case ScriptResult::Bytes:
        return QByteArray();
    case ScriptResult::None:
        break;
    }
    // Operations without a result compare equal to the empty alternative. As ScriptValue also
    // compares which alternative it holds, a false or a 0 in its place would not match.
    return std::monostate();
}

} // namespace

TEST(ScriptOperationsTable, HoldsTheSixtyEightOperationsInTheEngineOrder)
{
    const QList<ScriptOperation> &all = ScriptOperations::all();
    ASSERT_EQ(all.size(), 68);
    EXPECT_EQ(all.first().name, "LastSerialError");
    EXPECT_EQ(all.at(37).name, "GetCurrentSerialPort");
    EXPECT_EQ(all.last().name, "FileTransferStatus");
    int withWindow = 0;
    for (const ScriptOperation &row : all) {
        // Compares addresses, so find has to return the row inside this very list. Two rows with
        // the same name would fail as well, since one lookup cannot return both.
        EXPECT_EQ(ScriptOperations::find(row.name), &row);
        withWindow += row.takesWindow() ? 1 : 0;
    }
    // The other 12 of the 68 rows take no window identifier and are passed over by the test of
    // unknown identifiers below.
    EXPECT_EQ(withWindow, 56);
    EXPECT_EQ(ScriptOperations::find("readall"), nullptr); // names are spelled exactly
}

TEST_F(AutomationTest, AnIdentifierOfNoWindowGivesTheNeutralResultAndChangesNothing)
{
    winTerm *window = openWindow();
    // Gives the one open window something to lose. The changed mark is cleared after that, so a
    // mark found at the end must come from the calls.
    window->core().RXBuffer()->Append("held");
    window->setContentsChanged(false);
    for (const ScriptOperation &operation : ScriptOperations::all()) {
        if (!operation.takesWindow())
            continue;
        // None of these names the open window: one is far too high, one is negative and one is
        // small.
        for (qint64 id : {qint64(300), qint64(-5), qint64(1)}) {
            const ScriptValue result = operation.call(engine(), argumentsFor(operation, id));
            EXPECT_EQ(result, neutralResult(operation)) << operation.name.toStdString() << id;
            // Checked after each call, so an operation that gives up early for lack of a window
            // cannot leave its mark behind.
            EXPECT_FALSE(app().ScriptIsRunning) << operation.name.toStdString();
            EXPECT_FALSE(window->core().flags().ScriptIsRunning) << operation.name.toStdString();
        }
    }
    // The loop has by now tried every operation on a window, with arguments of the right kinds.
    // These checks show that none fell back to the open window instead of its unknown identifier.
    EXPECT_EQ(engine().WindowCount(), 1);
    EXPECT_EQ(window->core().RXBuffer()->Data(), "held");
    EXPECT_EQ(window->core().counters().ByteCountTX, 0u);
    EXPECT_TRUE(window->dataViews().displayOn());
    EXPECT_FALSE(window->ContentsChanged());
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(AutomationTest, ACallIsMarkedWhileItRunsAndUnmarkedAfterAnException)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    bool appMarked = false;
    bool windowMarked = false;
    bool fail = false;
    // The refresh runs inside the engine's call, so this handler can look at the flags while they
    // are set; before and after the call they read false.
    QObject::connect(window, &winTerm::handlerCalled, &watch, [&](const QString &name) {
        if (name != "DoRefresh")
            return;
        appMarked = app().ScriptIsRunning;
        windowMarked = window->core().flags().ScriptIsRunning;
        if (fail)
            throw std::runtime_error("view failed");
    });
    // No event loop runs between this call and the checks, so clearing must refresh the view
    // before it returns, unlike the reads, whose redraw waits for the next pass.
    engine().ClearBuffer(id);
    EXPECT_TRUE(appMarked);
    EXPECT_TRUE(windowMarked);
    EXPECT_FALSE(app().ScriptIsRunning);
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);

    fail = true;
    // The exception passes from the handler through the engine's call to here. The marks therefore
    // have to be taken back while the stack unwinds; code placed after the work would be skipped.
    EXPECT_THROW(engine().ClearBuffer(id), std::runtime_error);
    EXPECT_FALSE(app().ScriptIsRunning);
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);
}

TEST_F(AutomationTest, AnInnerMarkDoesNotClearTheMarkAroundIt)
{
    winTerm *window = openWindow();
    {
        // Holds the application's mark for this block. The calls inside set and release marks of
        // their own, and each must put back what it found: writing a plain false would end the
        // outer mark early.
        ScriptNotifier outer;
        EXPECT_EQ(engine().WindowCount(), 1); // marks and unmarks the application inside
        EXPECT_TRUE(app().ScriptIsRunning);
        engine().DisplayOff(idOf(window));
        EXPECT_TRUE(app().ScriptIsRunning);
    }
    EXPECT_FALSE(app().ScriptIsRunning);
    // A flag a transfer set outside any mark outlives a marked call on its window.
    window->core().flags().ScriptIsRunning = true;
    // Same rule for the window's flag: it was true before the call, so true is what the call has
    // to restore.
    engine().DisplayOn(idOf(window));
    EXPECT_TRUE(window->core().flags().ScriptIsRunning);
}
