// Automation drives a terminal through its core and the core's front end: a registered core
// with a front end and no terminal window behind it answers every kind of operation.
#include "AutomationFixture.h"
#include "MockFrontEnd.h"

#include "core/TerminalCore.h"

#include <QWidget>

using ::testing::Return;
using ::testing::StrictMock;

namespace {

// A registered terminal: a bare widget in the registry, a core, a strict front end.
struct BareTerminal
{
    // The members below are initialised before this body runs, so the shell and the core already
    // exist here. The mock is strict: a front-end call that a test has not announced with
    // EXPECT_CALL fails that test.
    explicit BareTerminal(TerminalStore &store)
    {
        auto owned = std::make_unique<StrictMock<MockFrontEnd>>();
        // The raw pointer is taken before the move, because owned is empty afterwards. Tests set
        // their expectations through it while the core holds the mock.
        frontEnd = owned.get();
        core->setFrontEnd(std::move(owned));
        id = store.AddWindow(&shell, core.get());
    }

    // Declared before the core, so the widget is destroyed after it.
    QWidget shell;
    std::unique_ptr<TerminalCore> core = std::make_unique<TerminalCore>();
    StrictMock<MockFrontEnd> *frontEnd = nullptr;
    qint64 id = -1;
};

} // namespace

TEST_F(AutomationTest, DataOperationsReadTheCoreAndSendThroughTheFrontEnd)
{
    BareTerminal t(*app().mTerminalStore);
    TerminalCore &core = *t.core;
    DataConnection port;
    // WillRepeatedly allows any number of calls, none included, so only this front-end method is
    // free to be called throughout the test.
    EXPECT_CALL(*t.frontEnd, connection()).WillRepeatedly(Return(&port));
    core.setRXBuffer(std::make_shared<CircularStringBuffer>(64));
    core.RXBuffer()->Append("hello world");

    EXPECT_EQ(engine().LookAhead(t.id), "hello world");
    EXPECT_EQ(engine().Read(t.id, 5), "hello");
    // Read took five of the eleven bytes and LookAhead took none, so the six bytes of " world" are
    // left, starting with the blank as 20.
    EXPECT_EQ(engine().ReadAllHex(t.id), "20 77 6F 72 6C 64");
    EXPECT_EQ(engine().BytesAvailable(t.id), 0);

    // Sent while the call is marked as scripted; a closed port is not polled.
    EXPECT_CALL(*t.frontEnd, Send(QByteArray("abc"), true, true, false, false)).WillOnce([&] {
        EXPECT_TRUE(core.flags().ScriptIsRunning);
    });
    engine().Write(t.id, "abc");
    // WriteLine fetches the ending from the front end and joins it to the text, so "line" and
    // "\r\n" leave in one Send, not two.
    EXPECT_CALL(*t.frontEnd, lineEnd()).WillOnce(Return(QByteArray("\r\n")));
    EXPECT_CALL(*t.frontEnd, Send(QByteArray("line\r\n"), true, true, false, false));
    engine().WriteLine(t.id, "line");
    EXPECT_FALSE(core.flags().ScriptIsRunning);

    EXPECT_FALSE(engine().IsConnected(t.id));
    EXPECT_EQ(engine().BytesLeftToSend(t.id), 0);
    // The state is written straight into the core. The answers below come from these fields, with
    // no real port opened.
    core.link().PortOpen = true;
    core.link().LastSerialConnectionError = 25;
    core.flow().BreakIsSet = true;
    core.tx().BytesLeftToSend = 7;
    EXPECT_TRUE(engine().IsConnected(t.id));
    EXPECT_EQ(engine().BytesLeftToSend(t.id), 7);
    EXPECT_EQ(engine().LastSerialError(t.id), 25);
    EXPECT_TRUE(engine().GetBreak(t.id));
    // Send's expectations are used up and only connection() may still be called, so an attempt to
    // open the port through another front-end method would fail here.
    EXPECT_TRUE(engine().Connect(t.id)); // open already: nothing to do
}

TEST_F(AutomationTest, WindowOperationsGoThroughTheFrontEnd)
{
    BareTerminal a(*app().mTerminalStore);
    BareTerminal b(*app().mTerminalStore);
    const QString path = QStringLiteral("/tmp/brenvale-core/saved.BrenvaleSettings");

    // The path does not travel as an argument, which is an empty string. It has to be in the
    // core's Document flag before SaveSettings runs, so it is checked inside the call.
    EXPECT_CALL(*a.frontEnd, SaveSettings(QString(), false, false)).WillOnce([&] {
        EXPECT_EQ(a.core->flags().Document, path);
        return true;
    });
    EXPECT_TRUE(engine().SaveSetting(a.id, path));
    EXPECT_CALL(*a.frontEnd, ShowWindow(false));
    engine().ShowWindow(a.id);
    // Both operations end in the same front-end method and differ in its argument. With two strict
    // mocks, a call that reached the wrong terminal would fail as unexpected.
    EXPECT_CALL(*b.frontEnd, ShowWindow(true));
    engine().SetFrontmostWindow(b.id, true);
    EXPECT_CALL(*a.frontEnd, DoPrint(false)).WillOnce(Return(true));
    EXPECT_TRUE(engine().Print(a.id));
    EXPECT_CALL(*a.frontEnd, setDisplayOn(false));
    engine().DisplayOff(a.id);

    EXPECT_CALL(*a.frontEnd, queuedBytes()).WillOnce(Return(3));
    EXPECT_CALL(*b.frontEnd, queuedBytes()).WillOnce(Return(4));
    // The backlog takes no identifier: it asks each of the two front ends once and adds the
    // answers, 3 + 4 = 7.
    EXPECT_EQ(ScriptEngine::SendBacklog(), 7);

    EXPECT_CALL(*b.frontEnd, Close(false)).WillOnce(Return(true));
    engine().CloseWindow(b.id);
}

TEST_F(AutomationTest, AGoneCoreGivesTheNeutralResults)
{
    BareTerminal t(*app().mTerminalStore);
    // An open port and held bytes make the core differ from the neutral results, so the answers
    // after the reset cannot be its ordinary state.
    t.core->link().PortOpen = true;
    t.core->setRXBuffer(std::make_shared<CircularStringBuffer>(8));
    t.core->RXBuffer()->Append("kept");
    ASSERT_EQ(ScriptEngine::terminal(t.id), t.core.get());

    // The core took over the front end, so t.frontEnd must not be used from here on.
    t.core.reset(); // its window is still registered
    EXPECT_EQ(ScriptEngine::terminal(t.id), nullptr);
    EXPECT_EQ(engine().Read(t.id, 4), "");
    EXPECT_FALSE(engine().IsConnected(t.id));
    EXPECT_EQ(ScriptEngine::SendBacklog(), 0);
}
