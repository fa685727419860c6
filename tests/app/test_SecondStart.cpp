// The program started a second time while it runs: the second start hands its documents to the
// running program over the session bus and ends; without an answer it runs on its own.
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One scripting event through gdbus; the reply as gdbus prints it, or the error text.
QString gdbusEvent(const QString &address, const QString &code, const QString &items)
{
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--address", address, "--dest", "org.brenvale.Brenvale", "--object-path",
                 "/org/brenvale/Brenvale", "--method",
                 "org.brenvale.Brenvale.Scripting.HandleEvent", "RBMS", code, items});
    if (!gdbus.waitForStarted(5000))
        return QStringLiteral("gdbus did not start");
    if (!QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 20000))
        return QStringLiteral("gdbus did not end");
    return QString::fromUtf8(gdbus.readAll()).trimmed();
}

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

    PrivateSessionBus bus;
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    LoopbackServer peer{false};
    QString settings;
};

TEST_F(SecondStart, HandsItsSettingsFileToTheRunningProgramAndEnds)
{
    const auto first = run({});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gdbusEvent(bus.address(), "wcnt", "[]") == "(<int64 1>,)"; }, 20000))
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
    EXPECT_EQ(gdbusEvent(bus.address(), "wcnt", "[]"), "(<int64 1>,)");
    EXPECT_EQ(gdbusEvent(bus.address(), "wnme", "[<0>]"), "(<'Lab.BrenvaleSettings'>,)");

    // A plain second start asks the running program for a new window.
    const auto third = run({});
    ASSERT_TRUE(third->waitForEnd(20000));
    EXPECT_EQ(third->exitCode(), 0) << third->errors().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return gdbusEvent(bus.address(), "wcnt", "[]") == "(<int64 2>,)"; }, 20000));
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(first->quit());
}

// A program that holds the name but does not take the documents in time (here one that never
// answers): the second start runs on its own, says so in its log, and opens the file itself.
TEST_F(SecondStart, WithoutAnAnswerInTimeRunsOnItsOwnAndSaysSo)
{
    ASSERT_TRUE(bus.startObject("org.brenvale.Brenvale", "/org/brenvale/Brenvale/Documents",
                                "org.brenvale.Brenvale.Documents"));
    QDBusMessage add =
        QDBusMessage::createMethodCall("org.brenvale.Brenvale", "/org/brenvale/Brenvale/Documents",
                                       "org.freedesktop.DBus.Mock", "AddMethod");
    add << QString("org.brenvale.Brenvale.Documents") << QString("Open") << QString("as")
        << QString("b") << QString("import time; time.sleep(8); ret = True");
    ASSERT_EQ(bus.connection().call(add).type(), QDBusMessage::ReplyMessage);

    const auto program = run({settings});
    EXPECT_TRUE(peer.waitForClient(30000)) << program->errors().toStdString();
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return program->errors().contains("Brenvale runs on its own: the running Brenvale "
                                              "did not take the documents within 2000 ms");
        },
        5000))
        << program->errors().toStdString();
    EXPECT_TRUE(program->quit());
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
