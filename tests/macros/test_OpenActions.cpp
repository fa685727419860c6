/*
 * Loads settings files into terminal windows and checks what happens on opening: the macro that
 * runs by itself, automatic capture and connect, and the questions about a missing port. A
 * LoopbackServer is the other end of the connection, so the tests can see connects and sent bytes
 * from there. HandlerLog records the handlers a window calls, which shows their order and
 * arguments. Dialogs are answered by a responder set for the whole process, and modal ones by
 * clicks queued before LoadSettings() is called. closeQuietly() ends each window without
 * questions.
 */
#include "../transmit/PrintQt.h"
#include "LoopbackServer.h"
#include "TerminalFactory.h"
#include "core/TerminalCore.h"

#include "app/App.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "options/WinConnOptions.h"
#include "options/winTCPconfig.h"
#include "platform/CooperativeThread.h"
#include "platform/Folders.h"
#include "platform/MessageDialog.h"
#include "settings/SettingsFile.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keeps handling events until the full time has passed, even if something happens early. The tests
// use it to let timers fire and also to give unwanted effects time to show.
void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

void writeFile(const QString &path, const QString &text)
{
    // The folder of the default settings may not exist yet, and opening a file for writing doesn't
    // create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating lets a later case replace the defaults of an earlier one, also with empty text.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString loopbackPort(const LoopbackServer &server)
{
    return QStringLiteral("TCP:127.0.0.1:%1").arg(server.port());
}

// What a user does in the open options dialog: choose "TCP Connection...", enter the server and
// press OK in both dialogs.
void chooseTcpPort(winTerm *window, const LoopbackServer &server)
{
    WinConnOptions *dialog = window->optionsHost().optionsDialog();
    ASSERT_NE(dialog, nullptr);
    // The choice has to open the TCP dialog at once, since it is looked up right after. A missing
    // entry gives index -1, no dialog, and a failure at the assertion below.
    dialog->PopPort()->setCurrentIndex(dialog->PopPort()->findText("TCP Connection..."));
    auto *tcp = dialog->findChild<winTCPconfig *>();
    ASSERT_NE(tcp, nullptr);
    tcp->txtIP()->setText(QStringLiteral("127.0.0.1"));
    tcp->txtPort()->setText(QString::number(server.port()));
    // The inner dialog is confirmed first, so that the options dialog has the new endpoint when
    // its own OK applies it.
    tcp->btnOK()->click();
    dialog->btnOK()->click();
}

// A modal options dialog left as it stands: the user presses Cancel.
void cancelOptions(winTerm *window)
{
    // Has to be called before LoadSettings(), which opens the dialog and doesn't return until a
    // modal one is closed. The window is also the context object, so the connection ends with it.
    QObject::connect(window, &winTerm::handlerCalled, window,
                     [window](const QString &name, QObject *, int modal) {
                         // The last argument tells the two ways of opening apart: 1 is modal, and
                         // 0 leaves the dialog attached while loading goes on. That one is not
                         // cancelled here.
                         if (name != QLatin1String("DoOptions") || modal != 1)
                             return;
                         // The click is queued and runs from the modal dialog's own event loop.
                         // Clicked directly, it could come before the dialog exists.
                         QTimer::singleShot(0, window, [window] {
                             if (window->optionsHost().optionsDialog())
                                 window->optionsHost().optionsDialog()->btnCancel()->click();
                         });
                     });
}

// The names of the window's handler calls, in order, with their index.
class HandlerLog
{
public:
    // The spy records from here on, so the log has to be created before the load it is to observe.
    explicit HandlerLog(winTerm *window)
        : m_spy(window, &winTerm::handlerCalled)
    {}
    // Argument 0 of the signal is the handler's name and argument 2 its index. The list has one
    // entry per call and is empty when the handler wasn't called.
    QList<int> indexesOf(const QString &name) const
    {
        QList<int> indexes;
        for (const QList<QVariant> &call : m_spy) {
            if (call.at(0).toString() == name)
                indexes.append(call.at(2).toInt());
        }
        return indexes;
    }
    // Gives the place of the first call among all handler calls, or -1 if there was none.
    // Comparing two positions tells which handler came first.
    int positionOf(const QString &name) const
    {
        for (int i = 0; i < m_spy.size(); ++i) {
            if (m_spy.at(i).at(0).toString() == name)
                return i;
        }
        return -1;
    }

private:
    QSignalSpy m_spy;
};

class OpenActions : public ::testing::Test
{
protected:
    // The responder is shared by the whole process and can refer to a test's local variables, so
    // it must not outlast the test.
    void TearDown() override { Platform::setDialogResponder(nullptr); }

    QString settingsFile(const QString &text)
    {
        // The counter gives each file a new name, Open1, Open2 and so on, so cases of one test
        // don't share a settings file.
        const QString path = m_dir.filePath(QStringLiteral("Open%1.BrenvaleSettings").arg(++m_n));
        writeFile(path, text);
        return path;
    }
    // Closes a window without any question about its connection or its changes.
    void closeQuietly(winTerm *window)
    {
        Platform::setDialogResponder(nullptr);
        // The flag belongs to the App that the fixture's windows share. It is set only around the
        // close; left on, it could silence the questions a later case counts.
        factory.app().SuppressDialogs = true;
        window->core().settings().frame.PreventWindowClosure = false;
        window->close();
        factory.app().SuppressDialogs = false;
    }
    static QString defaultsPath()
    {
        return SettingsFile::defaultSettingsPath(Platform::applicationDataFolder());
    }

    TerminalFactory factory;
    QTemporaryDir m_dir;
    int m_n = 0;
};

} // namespace

TEST_F(OpenActions, TheMacroToRunOnOpenGoesOutAboutASecondAfterLoading)
{
    struct Case
    {
        const char *name;
        QString defaults;
        QString macros;
        QString label;
        QByteArray wire;
    };
    // A macro line holds the text, then a tab and the label. In the first case the file contains a
    // backslash and an r, which goes out as one carriage return, and "greet" finds "Greet".
    // Without a label the text itself is the name. The defaults' macros count only when the file
    // has none; they are not merged.
    const Case cases[] = {
        {"by its label, letter case ignored", "", "TxMacro = HELLO\\r\tGreet\nTxMacro = BYE\tBye\n",
         "greet", "HELLO\r"},
        {"an unlabelled macro by its text", "", "TxMacro = PING\n", "ping", "PING"},
        {"from the default settings when the file has no macros", "TxMacro = FROMDEFAULTS\tDef\n",
         "", "Def", "FROMDEFAULTS"},
        {"the file's macros replace the defaults'", "TxMacro = OLD\tDef\n", "TxMacro = NEW\tDef\n",
         "Def", "NEW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each case, even when empty, so that the defaults of the case before can't
        // supply a macro.
        writeFile(defaultsPath(), c.defaults);
        LoopbackServer server(false);
        // The three values are filled in together, so a percent sign in one can't be taken for a
        // placeholder. The macro text brings its own line breaks, and an empty one adds no line.
        const QString file =
            settingsFile(QStringLiteral("Port = %1\nAutoConnect = true\nConnectionTimeout = 2\n"
                                        "%2AutoRunMacro = %3\n")
                             .arg(loopbackPort(server), c.macros, c.label));
        winTerm *window = factory.open();
        QElapsedTimer clock;
        // Started before loading, so the time checked below includes loading and connecting.
        clock.start();
        ASSERT_TRUE(window->LoadSettings(file, false));
        ASSERT_TRUE(server.waitForClient(5000));
        EXPECT_TRUE(server.received().isEmpty()); // connected first, the macro comes later
        ASSERT_TRUE(server.waitForBytes(c.wire.size(), 5000));
        // The macro is due about a second after loading; 900 ms leaves room for a timer that fires
        // slightly early.
        EXPECT_GE(clock.elapsed(), 900);
        // waitForBytes() is content with enough bytes. The extra time would reveal more of them,
        // such as a macro sent twice.
        pump(100);
        EXPECT_EQ(server.received(), c.wire);
        closeQuietly(window);
    }
}

TEST_F(OpenActions, ALabelThatNamesNoMacroRunsNothing)
{
    // A label that fits no macro and an empty label have to behave alike: the window connects but
    // sends nothing.
    for (const char *label : {"Nobody", ""}) {
        SCOPED_TRACE(label);
        LoopbackServer server(false);
        const QString file =
            settingsFile(QStringLiteral("Port = %1\nAutoConnect = true\nTxMacro = HELLO\tGreet\n"
                                        "AutoRunMacro = %2\n")
                             .arg(loopbackPort(server), QString::fromUtf8(label)));
        winTerm *window = factory.open();
        ASSERT_TRUE(window->LoadSettings(file, false));
        ASSERT_TRUE(server.waitForClient(5000));
        // Well past the second after which a macro would have gone out.
        pump(1500);
        EXPECT_TRUE(server.received().isEmpty());
        EXPECT_FALSE(window->transmit().macroThread()->isRunning());
        closeQuietly(window);
    }
}

TEST_F(OpenActions, WithoutAutomaticConnectTheMacroWaitsForTheConnection)
{
    LoopbackServer server(false);
    const QString file =
        settingsFile(QStringLiteral("Port = %1\nAutoConnect = false\nTxMacro = LATER\tGo\n"
                                    "AutoRunMacro = Go\n")
                         .arg(loopbackPort(server)));
    winTerm *window = factory.open();
    ASSERT_TRUE(window->LoadSettings(file, false));
    // Longer than the delay of about a second, so the macro has come due while there is still no
    // connection.
    pump(1300);
    EXPECT_EQ(server.clientCount(), 0);
    // Suspended means the macro was started and is waiting. Had it ended or been dropped,
    // connecting afterwards would send nothing.
    EXPECT_EQ(window->transmit().macroThread()->state(),
              Platform::CooperativeThread::ThreadState::Suspended);
    window->connection().DoConnect();
    // Five is the length of "LATER".
    ASSERT_TRUE(server.waitForBytes(5, 5000));
    EXPECT_EQ(server.received(), "LATER");
    closeQuietly(window);
}

TEST_F(OpenActions, AutomaticCaptureStartsBeforeTheConnectWithTheDefaultsFlag)
{
    LoopbackServer server(false);
    struct Case
    {
        const char *name;
        bool defaultsOnly;
        QString text;
        QList<int> captureCalls;
    };
    // The expected number is the index the handler is called with: 0 after loading a settings
    // file, 1 when only the default settings are loaded. An empty list means that it must not be
    // called.
    const Case cases[] = {
        {"settings file", false, "CaptureAutostart = true\n", {0}},
        {"default settings alone", true, "CaptureAutostart = true\n", {1}},
        {"not asked for", false, "CaptureAutostart = false\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture goes into the test's own folder, not the working one.
        const QString text =
            c.text + QStringLiteral("Port = %1\nAutoConnect = true\nCapturePath = %2\n")
                         .arg(loopbackPort(server), m_dir.path());
        QString file;
        // The same text goes to one of two places. For the defaults case the file name stays
        // empty, and LoadSettings() is told to use the defaults alone.
        if (c.defaultsOnly)
            writeFile(defaultsPath(), text);
        else
            file = settingsFile(text);
        winTerm *window = factory.open();
        HandlerLog log(window);
        ASSERT_TRUE(window->LoadSettings(file, c.defaultsOnly));
        // No events have been handled in between, so the capture has to be started within
        // LoadSettings() itself.
        EXPECT_EQ(log.indexesOf("StartAutoCapture"), c.captureCalls);
        pump(200);
        // Also holds for the case without capture: the window has to connect whether or not it
        // captures.
        ASSERT_GE(log.positionOf("Connected"), 0);
        if (!c.captureCalls.isEmpty()) {
            EXPECT_LT(log.positionOf("StartAutoCapture"), log.positionOf("Connected"));
        }
        closeQuietly(window);
        // Otherwise the next case would still find these default settings.
        QFile::remove(defaultsPath());
    }
}

TEST_F(OpenActions, MissingPortAnswersReachTheOptionsDialogOrChangeThePort)
{
    struct Case
    {
        const char *name;
        QString port;
        int answer;
        QList<int> optionsCalls; // 1 modal, 0 attached without waiting
        bool portKept;           // else the first port of the list
        bool customName;
    };
    // What an answer means depends on the question. 0 leads to the options dialog in both, but it
    // is modal only when no port was named. 1 takes the first port when the named one is gone, yet
    // leaves the name empty when there was none. 2 keeps the missing name and also records it as
    // the custom port name.
    const Case cases[] = {
        {"select a different port", "ttyGONE9", 0, {0}, true, false},
        {"use the first port", "ttyGONE9", 1, {}, false, false},
        {"cancel", "ttyGONE9", 2, {}, true, true},
        {"no port named: yes, options closed unchanged", "", 0, {1}, false, false},
        {"no port named: no", "", 1, {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList messages;
        // Gives the same answer to whatever is asked and keeps the messages, so a second question
        // would show in the count.
        Platform::setDialogResponder([&](const Platform::DialogRequest &request) {
            messages.append(request.message);
            return c.answer;
        });
        const QString file =
            settingsFile(QStringLiteral("Port = %1\nAutoConnect = true\n").arg(c.port));
        winTerm *window = factory.open();
        HandlerLog log(window);
        cancelOptions(window);
        ASSERT_TRUE(window->LoadSettings(file, false));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(log.indexesOf("DoOptions"), c.optionsCalls);
        // A port that isn't kept has to be replaced by the window's default port name. This
        // includes the case in which the options dialog is opened and cancelled.
        EXPECT_EQ(window->core().settings().connection.PortName,
                  c.portKept ? c.port : window->settings().defaultPortName());
        EXPECT_EQ(window->core().link().CustomPortName, c.customName ? c.port : QString());
        EXPECT_TRUE(window->core().link().LostPort); // no connect to a port that was missing
        pump(50);
        // A negative position means that Connected was not called, although the file asks for an
        // automatic connect.
        EXPECT_LT(log.positionOf("Connected"), 0);
        closeQuietly(window);
    }
}

TEST_F(OpenActions, APortAppliedInTheOptionsDialogIsConnectedAtOnce)
{
    LoopbackServer server(false);
    Platform::setDialogResponder([](const Platform::DialogRequest &) { return 0; }); // "Yes"
    // An empty port name brings up the question whose answer 0 opens the options dialog modally.
    const QString file = settingsFile(QStringLiteral("Port = \nAutoConnect = true\n"));
    winTerm *window = factory.open();
    // In the options dialog the user enters the loopback server as a TCP endpoint and applies.
    QObject::connect(window, &winTerm::handlerCalled, window,
                     [&](const QString &name, QObject *, int modal) {
                         // Queued for the same reason as in cancelOptions(): LoadSettings() is
                         // still waiting for the dialog when the choice is made. The captured
                         // references stay valid because the test's variables outlive that call.
                         if (name == QLatin1String("DoOptions") && modal == 1)
                             QTimer::singleShot(0, window, [&] { chooseTcpPort(window, server); });
                     });
    ASSERT_TRUE(window->LoadSettings(file, false));
    // Applying a port clears the mark that cancelling leaves set, and the automatic connect then
    // goes ahead without a call from the test.
    EXPECT_FALSE(window->core().link().LostPort);
    EXPECT_TRUE(server.waitForClient(5000));
    closeQuietly(window);
}

TEST_F(OpenActions, MacroKeysOfAFileAreTheListsTheSendPathAndTheManagerUse)
{
    // Four TxMacro lines give three macros, because the one without text is skipped.
    const QString file = settingsFile(QStringLiteral(
        "Port = NULL\nTxMacro = [\tPre\nTxMacro = ]\tPost\nTxMacro = \nTxMacro = PING\n"
        "AutoPrefixMacro = Pre\nAutoPostfixMacro = Post\n"));
    winTerm *window = factory.open();
    ASSERT_TRUE(window->LoadSettings(file, false));
    // The list keeps the text, tab and label of an entry together, as in the file.
    EXPECT_EQ(window->TxMacros(), QStringList({"[\tPre", "]\tPost", "PING"}));
    // Prefix and postfix refer to a macro by its label, so "Pre" stands for the one that sends
    // "[".
    EXPECT_EQ(window->core().settings().macros.AutoPrefixMacro, "Pre");
    EXPECT_EQ(window->core().settings().macros.AutoPostfixMacro, "Post");

    // What the manager writes is what the settings text holds.
    window->setTxMacros({"AT\tHello", "ATZ"});
    const QStringList lines = window->RetrieveSettings(true, true).split('\n');
    EXPECT_TRUE(lines.contains("TxMacro = AT\tHello"));
    EXPECT_TRUE(lines.contains("TxMacro = ATZ"));
    // The new list replaces the old one completely.
    EXPECT_FALSE(lines.contains("TxMacro = PING"));
    // The prefix setting stays in the text even though no macro with that label is left in the
    // list.
    EXPECT_TRUE(lines.contains("AutoPrefixMacro = Pre"));
    closeQuietly(window);
}
