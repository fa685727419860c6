// A settings file whose name holds bytes that are no UTF-8 (0xff 0xfe) opens from the command
// line and from a second start: the program takes paths as the system's bytes.
#include "ByteNames.h"
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TestHelpers.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

class FileNameBytes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp());
        ASSERT_TRUE(ByteNames::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\n"
                                                              "AutoConnect = true\n")
                                                   .arg(peer.port())
                                                   .toUtf8()));
    }

    // A run of the program on the test's bus, in a configuration folder of that name.
    std::unique_ptr<ProgramRun> program(const QString &configName)
    {
        const QString config = dir.filePath(configName);
        QDir().mkpath(config);
        auto run = std::make_unique<ProgramRun>(config);
        run->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        run->collectErrors();
        return run;
    }

    bool windowCountIs(int count)
    {
        return bus.scriptingEvent("wcnt", "[]") == QStringLiteral("(<int64 %1>,)").arg(count);
    }

    PrivateSessionBus bus;
    const ByteNames::TempFolder dir;
    const QByteArray settings = dir.path() + '/' + ByteNames::settingsName();
    LoopbackServer peer{false};
};

} // namespace

TEST_F(FileNameBytes, OpensFromTheCommandLineAndFromASecondStart)
{
    using Opener = std::function<std::unique_ptr<ProgramRun>(const QString &)>;
    const Opener fromCommandLine = [this](const QString &config) {
        auto run = program(config);
        EXPECT_TRUE(run->startWithBytes({settings}));
        return run;
    };
    // The running program gets the name as bytes and opens it.
    const Opener fromSecondStart = [this](const QString &config) {
        auto first = program(config);
        EXPECT_TRUE(first->start({}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowCountIs(1); }, 20000));
        const auto second = program(config);
        EXPECT_TRUE(second->startWithBytes({settings}));
        EXPECT_TRUE(second->waitForEnd(30000));
        EXPECT_EQ(second->exitCode(), 0) << second->errors().toStdString();
        EXPECT_TRUE(second->dialogs().isEmpty()) << second->dialogs().toStdString();
        return first;
    };
    const std::pair<QString, Opener> ways[] = {{"command line", fromCommandLine},
                                               {"second start", fromSecondStart}};
    // The title shows each byte that is no character as U+FFFD.
    const QString title = QStringLiteral("Lab\uFFFD\uFFFD.BrenvaleSettings");
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way.toStdString());
        const int clients = peer.clientCount();
        const auto shown = open(way);
        // The file's settings connect its window to the peer.
        ASSERT_TRUE(pumpUntil([&] { return peer.clientCount() > clients; }, 30000))
            << shown->errors().toStdString() << shown->dialogs().toStdString();
        // Only the first run's own questions: nothing about the file.
        EXPECT_FALSE(shown->dialogs().contains("settings file")) << shown->dialogs().toStdString();
        EXPECT_TRUE(windowCountIs(1));
        EXPECT_EQ(bus.scriptingEvent("wnme", "[<0>]"), "(<'" + title + "'>,)");
        EXPECT_TRUE(shown->quit());
    }
}
