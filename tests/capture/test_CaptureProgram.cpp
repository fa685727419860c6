/*
 * Starts the real program with a settings file that connects it to a loopback server, sends bytes
 * from that server and compares the capture file with them. One test covers a large transfer with
 * automatic start, the other the start and stop texts. The settings file must exist before the
 * program starts, and data is sent only once the client has connected. The capture file is
 * compared after the program has quit.
 */
#include "LoopbackServer.h"
#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this function; the calling test goes on with the failure recorded.
// The file is closed on return, so the program can then read all of it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing capture shows up as a difference in
// the comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The event loop runs during the wait, so Qt objects in this process can go on working. The size
// is read once more at the end, so a file that is complete just at the timeout still counts.
bool waitForFileSize(const QString &path, qint64 size, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(path).size() < size && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return QFileInfo(path).size() >= size;
}

// The fixed seed gives the same bytes in each run. A nonzero avoid is replaced by 'x'; leaving out
// '<' means that neither trigger text can turn up by chance in the data.
QByteArray randomBytes(qsizetype size, char avoid = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(19);
    for (char &b : bytes) {
        b = char(generator.bounded(256));
        if (avoid && b == avoid)
            b = 'x';
    }
    return bytes;
}

QByteArray captureSettings(quint16 port, const QString &folder, const QString &extra)
{
    return (QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\nConnectionTimeout = 2\n"
                           "ViewerMode = Hex\nCaptureFormat = Raw\nCapturePath = %2\n"
                           "CaptureAutoAppend = True\n")
                .arg(port)
                .arg(QDir::toNativeSeparators(folder)) +
            extra)
        .toUtf8();
}

TEST(CaptureProgram, FourMegabytesFromAPeerLandInTheAutomaticCaptureFile)
{
    QTemporaryDir dir;
    LoopbackServer server(false);
    const QString settings = dir.filePath("Cap.BrenvaleSettings");
    writeFile(settings,
              captureSettings(server.port(), dir.path(),
                              "CaptureAutostart = True\nCaptureAutoFilename = big.bin\n"));
    ProgramRun program(dir.filePath("config"));
    ASSERT_TRUE(program.start({settings}));
    ASSERT_TRUE(server.waitForClient(30000));
    const QByteArray data = randomBytes(4 * 1024 * 1024);
    // Four megabytes go out as 16 pieces of 256 KiB.
    for (qsizetype at = 0; at < data.size(); at += 256 * 1024)
        server.sendToClient(data.mid(at, 256 * 1024));
    const QString capture = dir.filePath("big.bin");
    EXPECT_TRUE(waitForFileSize(capture, data.size(), 60000)) << QFileInfo(capture).size();
    EXPECT_TRUE(program.quit());
    const QByteArray written = readFile(capture);
    EXPECT_EQ(written.size(), data.size());
    // Compared inside EXPECT_TRUE, so a failure does not print megabytes of data.
    EXPECT_TRUE(written == data);
    EXPECT_FALSE(program.dialogs().contains("Capture to Text File"))
        << program.dialogs().toStdString();
}

TEST(CaptureProgram, OnlyTheBytesBetweenTheTriggersAreCaptured)
{
    QTemporaryDir dir;
    LoopbackServer server(false);
    const QString settings = dir.filePath("Trig.BrenvaleSettings");
    writeFile(settings,
              captureSettings(server.port(), dir.path(),
                              "CaptureAutoFilename = trig.bin\nCaptureStartTriggerEnable = True\n"
                              "CaptureStartTrigger = <GO>\nCaptureStopTriggerEnable = True\n"
                              "CaptureStopTrigger = <END>\n"));
    ProgramRun program(dir.filePath("config"));
    ASSERT_TRUE(program.start({settings}));
    ASSERT_TRUE(server.waitForClient(30000));
    const QByteArray first = randomBytes(1000, '<');
    // As hex digits the 700 bytes become 1400 characters, none of them '<'. Together with the
    // first part the file must reach 2400 bytes.
    const QByteArray second = randomBytes(700, '<').toHex();
    // A chunk that starts the capture is not looked at for the stop text, so the stop text
    // comes later.
    server.sendToClient("before<GO>" + first);
    const QString capture = dir.filePath("trig.bin");
    // Waiting for all 1000 bytes makes sure the capture is running and the starting chunk is over
    // before the stop text is sent.
    ASSERT_TRUE(waitForFileSize(capture, first.size(), 30000));
    server.sendToClient("<END>after");
    // TCP keeps no borders between messages. The pauses let each one arrive as a chunk of its own,
    // so a trigger text is not read together with its neighbours.
    QTest::qWait(300);
    server.sendToClient("noise only");
    QTest::qWait(300);
    server.sendToClient("more<GO>" + second);
    EXPECT_TRUE(waitForFileSize(capture, first.size() + second.size(), 30000));
    server.sendToClient("<END>late");
    QTest::qWait(300);
    EXPECT_TRUE(program.quit());
    EXPECT_TRUE(readFile(capture) == first + second);
}

} // namespace
