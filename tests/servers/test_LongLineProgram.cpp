// The real program with a window on a pty and the remote-control server on, while a megabyte
// without a line break comes in (a binary device, a progress bar, a base64 dump) into a large
// scroll-back: it answers a remote request at once throughout, and quits on SIGTERM at once.
#include "FileBytes.h"
#include "FreePort.h"
#include "LongRun.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "PtyWriter.h"
#include "RemoteClient.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

QByteArray entry(const char *key, const QByteArray &value)
{
    return "<key>" + QByteArray(key) + "</key><string>" + value + "</string>";
}

TEST(LongLineProgram, AnswersAndQuitsAtOnceWhileAMegabyteWithoutALineBreakComesIn)
{
    TempConfigHome home;
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    const int port = freePort();
    QDir().mkpath(home.appFolder());
    FileBytes::write(home.appFolder() + "/Brenvale_Prefs.plist",
                     entry("Pref_RemoteSocketEnable", "True") +
                         entry("Pref_RemoteSocketPort", QByteArray::number(port)) +
                         entry("SkipPortEnumeration", "True"));
    FileBytes::write(home.appFolder() + "/ports.ini", pty.slavePath().toUtf8() + "\n");
    QTemporaryDir dir;
    const QString settings = dir.filePath("Device.BrenvaleSettings");
    FileBytes::write(settings, "Port = " + pty.slavePath().toUtf8() +
                                   "\nBaudRate = 115200\nAutoConnect = true\n"
                                   "RXBufferSize = 1000000\n");
    ProgramRun program(home.path());
    ASSERT_TRUE(program.start({settings}));
    RemoteClient remote;
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.connectTo(quint16(port)); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.holdsOpen(pty.slavePath()); }, 20000));

    const QByteArray line = longRun(1 << 20);
    qint64 longest = 0;
    {
        PtyWriter writer(pty.masterFd(), line);
        // Until the line is in and for a while after, as its redraws go on.
        QElapsedTimer sinceDone;
        while (!sinceDone.isValid() || sinceDone.elapsed() < 2000) {
            QElapsedTimer answer;
            answer.start();
            const RemoteClient::Answer version = remote.request(30, 0);
            ASSERT_TRUE(version.arrived) << "no answer within 10 s";
            ASSERT_EQ(version.ack, 255);
            longest = qMax(longest, answer.elapsed());
            if (writer.done() && !sinceDone.isValid())
                sinceDone.start();
        }
    }
    // Far below the many seconds a redraw of the line took, even on a loaded machine.
    EXPECT_LT(longest, 3000);

    // SIGTERM while the next megabyte comes in.
    PtyWriter writer(pty.masterFd(), line);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.written() >= line.size() / 4; }, 20000));
    QElapsedTimer quitting;
    quitting.start();
    program.sendSignal(SIGTERM);
    EXPECT_TRUE(program.waitForEnd(60000));
    EXPECT_LT(quitting.elapsed(), 5000);
}

} // namespace
