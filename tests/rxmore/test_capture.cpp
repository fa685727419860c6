/*
 * Checks how received data ends up in a capture file. The tests build an RxMoreWindow, set options
 * on the core, start a capture through the window's capture object, feed it blocks and compare the
 * file with the expected bytes. CaptureEnabled, CaptureStream and ByteCount live in the core and
 * change as a capture is started, paused, resumed and stopped, so they are read between those
 * steps. Options are set before StartCapture where they shape the file, and StopCapture comes
 * before the final comparison because it also writes text still held back.
 */
#include "RxMoreWindow.h"

#include "PtyPair.h"
#include "app/App.h"
#include "capture/CaptureWriter.h"
#include "common/FileChooser.h"
#include "connection/DataConnection.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Capture, ReceivedBlocksReachTheFileRawAndInOrder)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    ASSERT_TRUE(w->capture().StartCapture(t.path("cap.txt"), false));
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    EXPECT_NE(w->core().capture().CaptureStream.data(), nullptr);
    // The capture sees each block before the clearing codes and the display's stamps.
    w->core().settings().rules.EnableFormFeed = true;
    w->core().settings().stamps.RXDataTimeStamp = true;
    t.receive("one\r\n");
    // The length is given because the block holds a zero byte, at which a plain C string would
    // end. 3 + 1 + 5 + 2 bytes make 11, and with the 5 of the first block the byte count comes to
    // 16.
    t.receive(QByteArray("two\x0cthree\x00\xff", 11));
    // The form feed emptied the buffer; the display's stamps went into it, not the file.
    EXPECT_FALSE(w->core().RXBuffer()->Data().contains("one"));
    EXPECT_TRUE(w->core().RXBuffer()->Data().contains("three"));
    EXPECT_EQ(w->core().capture().ByteCount, 16u);
    w->capture().StopCapture();
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureStream.data(), nullptr);
    EXPECT_EQ(t.fileBytes("cap.txt"), QByteArray("one\r\ntwo\x0cthree\x00\xff", 16));
}

TEST(Capture, DataFromTheDeviceIsCapturedWithLabels)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    PtyPair pty;
    w->tPort()->setConnectionType(DataConnection::Serial);
    w->tPort()->setDevice(pty.slavePath());
    ASSERT_TRUE(w->tPort()->Connect());
    w->core().settings().capture.CaptureLabelRXTX = true;
    ASSERT_TRUE(w->capture().StartCapture(t.path("labels.txt"), false));
    ASSERT_TRUE(pty.writeMaster("hello"));
    QElapsedTimer clock;
    clock.start();
    // The bytes cross a real pseudo terminal, so their arrival is polled for, with five seconds as
    // the limit. RXDataAvailable is set by hand in each round so that GetReceivedData looks at the
    // port without waiting for a notification.
    while (w->core().counters().ByteCountRX < 5 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w->tPort()->Poll();
        w->core().flow().RXDataAvailable = true;
        w->receive().GetReceivedData();
    }
    // This block bypasses the port and so gets a label of its own. Its single byte also checks the
    // singular "1 Byte" in the label.
    w->receive().Receive("!");
    w->capture().StopCapture();
    w->tPort()->Close();
    const QByteArray file = t.fileBytes("labels.txt");
    EXPECT_TRUE(file.startsWith("\n-----> Received ")) << file.constData();
    EXPECT_TRUE(file.endsWith("hello\n-----> Received 1 Byte:\n!")) << file.constData();
}

// Only terminated lines are written while the capture runs. The "b" that ends the first block
// waits for the "c\r\n" of the second and comes out as one line "bc" with one stamp. "rest" never
// gets its terminator, so StopCapture writes it, stamped and closed with a line feed. The received
// CR LF pairs become a single line feed in the file.
TEST(Capture, StampedTerminatedLinesAndTheRestAtStop)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureTimeStamp = true;
    w->settings().setSettingValue(SettingId::CaptureWaitForTerminationString, true);
    ASSERT_TRUE(w->capture().StartCapture(t.path("stamped.txt"), false));
    // A fixed text in place of the clock lets the whole file be compared exactly.
    w->capture().captureWriter().timeStamp = [] { return QStringLiteral("STAMP"); };
    t.receive("a\r\nb");
    t.receive("c\r\nrest");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("stamped.txt"), "STAMP\ta\nSTAMP\tbc\nSTAMP\trest\n");
}

TEST(Capture, PauseResumeAndAppend)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    QSignalSpy changes(w, &winTerm::captureStateChanged);
    ASSERT_TRUE(w->capture().StartCapture(t.path("p.txt"), false));
    t.receive("1");
    w->capture().PauseCapture();
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_NE(w->core().capture().CaptureStream.data(),
              nullptr); // the file stays open while paused
    // A block received during the pause is dropped, not queued: the file later reads "13".
    t.receive("2");
    w->capture().ResumeCapture();
    t.receive("3");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("p.txt"), "13");
    // Start, pause, resume and stop each announce one change. The count is read here because the
    // captures started further down would add to it.
    EXPECT_EQ(changes.count(), 4);
    // Appending keeps what the file holds; starting anew empties it.
    ASSERT_TRUE(w->capture().StartCapture(t.path("p.txt"), true));
    t.receive("4");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("p.txt"), "134");
    ASSERT_TRUE(w->capture().StartCapture(t.path("p.txt"), false));
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("p.txt"), "");
}

TEST(Capture, FileReopenedForEachWriteWhenItDoesNotStayOpen)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureFileStaysOpen = false;
    ASSERT_TRUE(w->capture().StartCapture(t.path("o.txt"), false));
    // A stream object exists as soon as the capture has started, but it is left closed between
    // writes.
    EXPECT_FALSE(w->core().capture().CaptureStream->isOpen());
    t.receive("ab");
    // Another reader sees the data at once.
    EXPECT_EQ(t.fileBytes("o.txt"), "ab");
    t.receive("c");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("o.txt"), "abc");
}

TEST(Capture, FailedStartsReportByKind)
{
    // A null title marks the case in which no dialog may appear, because a script is running.
    struct Case
    {
        bool append;
        bool script;
        const char *title;
        const char *explanation;
    };
    const Case cases[] = {
        {false, false, "Capture to Text File (", "The capture file could not be created."},
        {true, false, "Append to Text File (", "The capture file could not be opened."},
        {false, true, nullptr, nullptr},
    };
    // A new window for each case keeps the dialogs of one case out of the count of the next.
    for (const Case &c : cases) {
        RxMoreWindow t;
        winTerm *w = t.window();
        w->core().flags().ScriptIsRunning = c.script;
        EXPECT_FALSE(w->capture().StartCapture(t.path("missing/folder/x.txt"), c.append));
        // Both starts fail, but only one dialog is expected for the pair, so one of the two
        // failures stays silent.
        EXPECT_FALSE(w->capture().StartCapture(QString(), c.append));
        EXPECT_FALSE(w->core().capture().CaptureEnabled);
        const auto dialogs = t.factory().dialogs().entries();
        if (!c.title) {
            EXPECT_TRUE(dialogs.isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_TRUE(dialogs[0]["title"].toString().startsWith(c.title));
        EXPECT_EQ(dialogs[0]["message"].toString(), "An error occured.");
        EXPECT_EQ(dialogs[0]["explanation"].toString(), c.explanation);
    }
}

TEST(Capture, NothingIsWrittenWithoutAnOpenCapture)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("quiet");
    // The enabled flag and the open file are separate states. Resuming sets only the flag, so the
    // byte count must stay at 0, and stopping must still work and clear the flag.
    w->capture().ResumeCapture(); // enabled without a file: still nowhere to write
    t.receive("still quiet");
    EXPECT_EQ(w->core().capture().ByteCount, 0u);
    w->capture().StopCapture();
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
}

} // namespace

namespace {

TEST(Capture, ProposedNameAndDialogStarts)
{
    const QDateTime when(QDate(2026, 12, 12), QTime(11, 13, 25));
    // The trailing asterisk and the spaces around the title are dropped, and the time is written
    // with hyphens. Only the milliseconds within the second are used, padded to three digits: 4123
    // gives 123 and 7 gives 007.
    EXPECT_EQ(WindowCapture::proposedCaptureName("Untitled_1 *", when, 4123),
              "Brenvale Capture (Untitled_1) 2026-12-12 11-13-25-123.txt");
    EXPECT_EQ(WindowCapture::proposedCaptureName(" ** ", when, 7),
              "Brenvale Capture () 2026-12-12 11-13-25-007.txt");

    RxMoreWindow t;
    winTerm *w = t.window();
    QStringList starts;
    QList<FileChooser::Kind> kinds;
    QString answer = t.path("first.txt");
    // The responder holds the local variables by reference, so changing "answer" later changes
    // what the next dialog returns. An empty answer counts as a cancelled dialog.
    FileChooser::setResponder([&](FileChooser::Kind kind, const QString &, const QString &start) {
        kinds << kind;
        starts << start;
        return answer;
    });
    w->capture().DoStartCapture();
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureFile, t.path("first.txt"));
    t.receive("x");
    w->capture().StopCapture();
    // Appending starts where the last capture file was chosen.
    w->capture().DoAppendCapture();
    t.receive("y");
    w->capture().StopCapture();
    answer.clear(); // cancelled: nothing starts
    w->capture().DoStartCapture();
    // The responder is static and refers to locals of this test. It is removed before the first
    // ASSERT that follows, since a failing ASSERT returns at once and would leave it installed.
    FileChooser::setResponder(nullptr);
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(t.fileBytes("first.txt"), "xy");
    // Three dialogs were asked for: the start, the append and the cancelled start.
    ASSERT_EQ(kinds.size(), 3);
    EXPECT_EQ(kinds[1], FileChooser::Kind::Open);
    EXPECT_TRUE(QFileInfo(starts[0]).fileName().startsWith("Brenvale Capture ("));
    EXPECT_EQ(starts[1], QFileInfo(t.path("first.txt")).absolutePath());
    EXPECT_EQ(t.factory().app().LastCaptureFolder, starts[1]);
}

} // namespace
