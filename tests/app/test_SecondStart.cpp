// The program started a second time while it runs: the second start hands its documents to the
// running program over the session bus and ends; it runs on its own only without a session bus.
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TestHelpers.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

namespace {

class SecondStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp());
        QDir().mkpath(config);
        settings = dir.filePath("Lab.BrenvaleSettings");
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n")
                       .arg(peer.port())
                       .toUtf8());
    }

    // A start of the program on the test's bus, in the same configuration folder.
    std::unique_ptr<ProgramRun> run(const QStringList &arguments)
    {
        auto program = std::make_unique<ProgramRun>(config);
        program->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        program->collectErrors();
        EXPECT_TRUE(program->start(arguments));
        return program;
    }

    bool windowCountIs(int count)
    {
        return bus.scriptingEvent("wcnt", "[]") == QStringLiteral("(<int64 %1>,)").arg(count);
    }

    // The program held stopped, as one busy for long: true once it is.
    static bool holdStopped(ProgramRun &program)
    {
        program.sendSignal(SIGSTOP);
        return pumpUntil([&] { return program.stopped(); }, 5000);
    }
    // Only the test wakes a program it holds.
    static void wake(ProgramRun &program)
    {
        EXPECT_TRUE(program.stopped()) << "something else woke the program the test held";
        program.sendSignal(SIGCONT);
    }

    // Whether the process has a connection on the test's bus.
    bool onBus(qint64 processId)
    {
        QDBusConnectionInterface *daemon = bus.connection().interface();
        const QStringList names = daemon->registeredServiceNames().value();
        return std::any_of(names.begin(), names.end(), [&](const QString &name) {
            return name.startsWith(':') && daemon->servicePid(name).value() == uint(processId);
        });
    }

    PrivateSessionBus bus;
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    LoopbackServer peer{false};
    QString settings;
};

TEST_F(SecondStart, HandsItsSettingsFileToTheRunningProgramAndEnds)
{
    const auto first = run({});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bus.scriptingEvent("wcnt", "[]") == "(<int64 1>,)"; }, 20000))
        << first->errors().toStdString();

    // Started from another folder, with a path relative to it.
    const auto second = std::make_unique<ProgramRun>(config);
    second->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    second->collectErrors();
    ASSERT_TRUE(second->start({QDir::current().relativeFilePath(settings)}));
    ASSERT_TRUE(second->waitForEnd(20000));
    EXPECT_EQ(second->exitCode(), 0) << second->errors().toStdString();
    EXPECT_TRUE(second->dialogs().isEmpty()) << second->dialogs().toStdString();

    // The running program has the window, connected as the file says; the untouched blank
    // window gave way to it.
    ASSERT_TRUE(peer.waitForClient(20000));
    EXPECT_EQ(peer.clientCount(), 1);
    EXPECT_EQ(bus.scriptingEvent("wcnt", "[]"), "(<int64 1>,)");
    EXPECT_EQ(bus.scriptingEvent("wnme", "[<0>]"), "(<'Lab.BrenvaleSettings'>,)");

    // A plain second start asks the running program for a new window.
    const auto third = run({});
    ASSERT_TRUE(third->waitForEnd(20000));
    EXPECT_EQ(third->exitCode(), 0) << third->errors().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bus.scriptingEvent("wcnt", "[]") == "(<int64 2>,)"; }, 20000));
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(first->quit());
}

// A running program that is busy (stopped) for longer than a second start used to wait: the
// second start waits on, the file opens once, in the running program, and the second start
// opens no window of its own.
TEST_F(SecondStart, ARunningProgramBusyForSecondsStillGetsTheFileOnce)
{
    const auto first = run({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowCountIs(1); }, 20000));
    ASSERT_TRUE(holdStopped(*first));
    const auto second = run({settings});
    ASSERT_TRUE(pumpUntil([&] { return onBus(second->processId()); }, 20000));
    // Busy for five seconds from the moment the second start is there to ask.
    EXPECT_FALSE(pumpUntil([&] { return !second->running(); }, 5000))
        << second->errors().toStdString();
    wake(*first);

    ASSERT_TRUE(second->waitForEnd(30000)) << second->errors().toStdString();
    EXPECT_EQ(second->exitCode(), 0) << second->errors().toStdString();
    EXPECT_TRUE(second->dialogs().isEmpty()) << second->dialogs().toStdString();
    EXPECT_FALSE(second->errors().contains("runs on its own")) << second->errors().toStdString();
    ASSERT_TRUE(peer.waitForClient(20000));
    EXPECT_EQ(bus.scriptingEvent("wnme", "[<0>]"), "(<'Lab.BrenvaleSettings'>,)");
    EXPECT_TRUE(windowCountIs(1));
    EXPECT_EQ(peer.clientCount(), 1);
    EXPECT_TRUE(first->quit());
}

// No answer at all while the name is held: the second start opens nothing, says so in its log
// and in a message, and ends with status 1. The call it made reaches the running program once
// that runs again, and the file opens there, once.
TEST_F(SecondStart, WithoutAnAnswerOpensNothingAndTheRunningProgramOpensTheFileOnce)
{
    const auto first = run({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowCountIs(1); }, 20000));
    ASSERT_TRUE(holdStopped(*first));
    const auto second = run({settings});
    ASSERT_TRUE(second->waitForEnd(60000)) << second->errors().toStdString();
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(second->errors().contains("Brenvale opens nothing: the running Brenvale did not "
                                          "answer within 20000 ms"))
        << second->errors().toStdString();
    EXPECT_TRUE(second->dialogs().contains("Brenvale is running but does not answer."))
        << second->dialogs().toStdString();
    EXPECT_EQ(peer.clientCount(), 0);

    wake(*first);
    ASSERT_TRUE(peer.waitForClient(20000)) << first->errors().toStdString();
    EXPECT_EQ(bus.scriptingEvent("wnme", "[<0>]"), "(<'Lab.BrenvaleSettings'>,)");
    EXPECT_TRUE(windowCountIs(1));
    EXPECT_EQ(peer.clientCount(), 1);
    EXPECT_TRUE(first->quit());
}

// The same with the message really shown and nobody to answer it: when the running program takes
// the file after all, the message goes by itself and the second start ends as a hand-over does.
TEST_F(SecondStart, TheMessageOfNoAnswerGoesWhenTheRunningProgramTakesTheFileAfterAll)
{
    const auto first = run({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowCountIs(1); }, 20000));
    ASSERT_TRUE(holdStopped(*first));
    ProgramRun second(config);
    second.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    second.collectErrors();
    second.showDialogs();
    ASSERT_TRUE(second.start({settings}));
    ASSERT_TRUE(
        pumpUntil([&] { return second.errors().contains("Brenvale opens nothing"); }, 60000))
        << second.errors().toStdString();
    EXPECT_TRUE(second.running());

    wake(*first);
    ASSERT_TRUE(second.waitForEnd(20000)) << "the message waits for its OK";
    EXPECT_EQ(second.exitCode(), 0) << second.errors().toStdString();
    ASSERT_TRUE(peer.waitForClient(20000)) << first->errors().toStdString();
    EXPECT_EQ(bus.scriptingEvent("wnme", "[<0>]"), "(<'Lab.BrenvaleSettings'>,)");
    EXPECT_TRUE(windowCountIs(1));
    EXPECT_EQ(peer.clientCount(), 1);
    EXPECT_TRUE(first->quit());
}

// A program that a test holds stopped wakes only when that test says so. A signal for the test's
// process group (a shell's job control; a test's signal to a program of its own that has ended,
// whose id then reads 0) once woke every held program of every test at once, and each second
// start beside one was answered at once.
TEST_F(SecondStart, AHeldProgramWakesOnlyWhenItsOwnTestSaysSo)
{
    const auto first = run({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowCountIs(1); }, 20000));
    ASSERT_TRUE(holdStopped(*first));

    // A program that has ended signals nobody, not even a process held in the test's own group.
    ProgramRun ended(dir.filePath("other"));
    ASSERT_TRUE(ended.start({dir.filePath("missing.BrenvaleSettings")}));
    ASSERT_TRUE(ended.waitForEnd(60000));
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted(10000));
    ::kill(pid_t(sleeper.processId()), SIGSTOP);
    ASSERT_TRUE(pumpUntil([&] { return ProgramRun::processStopped(sleeper.processId()); }, 5000));
    ended.sendSignal(SIGCONT);
    EXPECT_TRUE(ProgramRun::processStopped(sleeper.processId()));
    sleeper.kill();
    sleeper.waitForFinished(5000);

    // The test's whole group is woken: the held program is not in it.
    ::kill(0, SIGCONT);
    EXPECT_TRUE(first->stopped());
    wake(*first);
    EXPECT_TRUE(pumpUntil([&] { return !first->stopped(); }, 5000));
    EXPECT_TRUE(first->quit());
}

TEST_F(SecondStart, WithoutASessionBusRunsOnItsOwnAndSaysSo)
{
    ProgramRun program(config);
    program.collectErrors();
    ASSERT_TRUE(program.start({settings}));
    EXPECT_TRUE(peer.waitForClient(30000)) << program.errors().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return program.errors().contains("Brenvale runs on its own: there is no session bus");
        },
        5000))
        << program.errors().toStdString();
    EXPECT_TRUE(program.quit());
}

} // namespace
