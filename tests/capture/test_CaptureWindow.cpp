/*
 * Tests capturing inside a terminal window: received bytes go in through the test window, sent
 * ones through CaptureSent(), and the results are read from the files, the capture state and the
 * recorded dialogs. The tests cover trigger texts, automatic file names, pausing, replacing and
 * closing a capture, and files that cannot be opened or written. Settings must be in place before
 * the data they govern arrives. Work put off by sent data is done only when the event loop runs,
 * so those tests check the state both before and after processEvents().
 */
#include "FifoGuard.h"
#include "HandlerLog.h"
#include "RxMoreWindow.h"

#include "app/App.h"
#include "capture/CaptureWriter.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// An empty text also switches its trigger off, so one call can set up either trigger alone.
void setTriggers(winTerm *w, const QString &start, const QString &stop)
{
    SettingsBinding &s = w->settings();
    s.setSettingValue(SettingId::CaptureStartTriggerEnable, !start.isEmpty());
    s.setSettingValue(SettingId::CaptureStartTrigger, start);
    s.setSettingValue(SettingId::CaptureStopTriggerEnable, !stop.isEmpty());
    s.setSettingValue(SettingId::CaptureStopTrigger, stop);
}

// With append on, the name is used as given and the file grows. With it off, the moment is added
// to the name and each start makes a new file.
void setAutoCapture(winTerm *w, const QString &folder, const QString &name, bool append)
{
    SettingsBinding &s = w->settings();
    s.setSettingValue(SettingId::CapturePath, QDir::toNativeSeparators(folder));
    s.setSettingValue(SettingId::CaptureAutoFilename, name);
    s.setSettingValue(SettingId::CaptureAutoAppend, append);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(CaptureWindow, TriggersCaptureOnlyWhatLiesBetweenThem)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    const QString folder = t.path("auto");
    QDir().mkpath(folder);
    setAutoCapture(w, folder, "between.txt", true);
    setTriggers(w, "<GO>", "<END>");
    // The kept parts are "first " from this chunk, "part" from the next, then "second<END>" whole,
    // because that chunk started the capture, and at last "!". Joined, they are the text expected
    // in the file.
    t.receive("noise<GO>first ");
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    t.receive("part<END>ignored");
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    t.receive("more noise");
    // A chunk that starts the capture is not looked at for the stop text as well.
    t.receive("x<GO>second<END>");
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    t.receive("!<END>");
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    // With appending, one growing file of a fixed name.
    EXPECT_EQ(filesIn(folder), QStringList{"between.txt"});
    EXPECT_EQ(t.fileBytes("auto/between.txt"), "first partsecond<END>!");
}

TEST(CaptureWindow, EachTriggeredStartMakesANewFileWithoutAppending)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    const QString folder = t.path("auto");
    QDir().mkpath(folder);
    setAutoCapture(w, folder, "run.log", false);
    setTriggers(w, "<GO>", "<END>");
    t.receive("<GO>one");
    t.receive("<END>");
    QThread::msleep(3); // the names differ in their millisecond digits
    t.receive("<GO>two");
    t.receive("<END>");
    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    for (const QString &name : files)
        EXPECT_TRUE(
            QRegularExpression("^run \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d-\\d{3}\\.log$")
                .match(name)
                .hasMatch())
            << name.toStdString();
    // The contents are compared after sorting, so the test does not depend on which file is listed
    // first.
    QStringList contents;
    for (const QString &name : files)
        contents << QString::fromLatin1(t.fileBytes("auto/" + name));
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"one", "two"}));
}

TEST(CaptureWindow, StartTriggerWhilePausedReplacesTheCapture)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    setAutoCapture(w, t.path(""), "auto.txt", true);
    setTriggers(w, "<GO>", "");
    ASSERT_TRUE(w->capture().StartCapture(t.path("manual.txt"), false));
    t.receive("kept");
    w->capture().PauseCapture();
    // A paused capture counts as not running, so the start text is looked for. What stands before
    // it reaches neither file, and "new" opens the automatic one.
    t.receive("dropped<GO>new");
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureFile, QDir(t.path("")).filePath("auto.txt"));
    // The count starts over with the new capture: three bytes for "new", without the four of
    // "kept".
    EXPECT_EQ(w->core().capture().ByteCount, 3u);
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("manual.txt"), "kept");
    EXPECT_EQ(t.fileBytes("auto.txt"), "new");
}

TEST(CaptureWindow, StopTriggerWritesThePendingStampedLine)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureTimeStamp = true;
    w->settings().setSettingValue(SettingId::CaptureWaitForTerminationString, true);
    setTriggers(w, "", "STOP");
    ASSERT_TRUE(w->capture().StartCapture(t.path("s.txt"), false));
    w->capture().captureWriter().timeStamp = [] { return QStringLiteral("T"); };
    // The stop text cuts the chunk to "a\r\nbc". The first line is complete and written, "bc" has
    // no end yet and is written when the capture stops, and what follows the stop text is dropped.
    t.receive("a\r\nbcSTOPd\r\n");
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(t.fileBytes("s.txt"), "T\ta\nT\tbc\n");
}

TEST(CaptureWindow, EmptyChunksTestNothing)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureLabelRXTX = true;
    setTriggers(w, "", "");
    ASSERT_TRUE(w->capture().StartCapture(t.path("e.txt"), false));
    // The writer on its own puts out a label even for an empty chunk, as its own tests show. Here
    // the window has to keep the empty chunk from it, or the file would hold a label without data.
    w->capture().Capture(QByteArray(), QStringLiteral("Sent 0 Byte:"), true);
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("e.txt"), "");
}

TEST(CaptureWindow, StartingOverAnOpenCaptureClosesItsFile)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    ASSERT_TRUE(w->capture().StartCapture(t.path("a.txt"), false));
    t.receive("for a");
    // The QPointer becomes null when the device is deleted, so the check below accepts a closed or
    // a deleted stream and never touches a freed object.
    const QPointer<QIODevice> first = w->core().capture().CaptureStream;
    ASSERT_TRUE(w->capture().StartCapture(t.path("b.txt"), false));
    EXPECT_TRUE(first.isNull() || !first->isOpen());
    t.receive("for b");
    // A start that fails leaves the open capture as it was.
    EXPECT_FALSE(w->capture().StartCapture(t.path("no/such/folder/c.txt"), false));
    t.receive("!");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("a.txt"), "for a");
    EXPECT_EQ(t.fileBytes("b.txt"), "for b!");
}

TEST(CaptureWindow, ClosingTheWindowStopsItsCapture)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureTimeStamp = true;
    w->settings().setSettingValue(SettingId::CaptureWaitForTerminationString, true);
    ASSERT_TRUE(w->capture().StartCapture(t.path("close.txt"), false));
    w->capture().captureWriter().timeStamp = [] { return QStringLiteral("T"); };
    // No termination string follows, so the text is still held when the window closes. It reaches
    // the file only because closing stops the capture, which writes the stamped rest.
    t.receive("pending");
    w->core().link().PortOpen = false; // closing asks nothing about a closed connection
    w->setContentsChanged(false);
    // Has to exist before Close(), so that the StopCapture call made while closing is recorded.
    HandlerLog log(w);
    ASSERT_TRUE(w->Close());
    EXPECT_TRUE(log.names.contains("StopCapture"));
    EXPECT_EQ(t.fileBytes("close.txt"), "T\tpending\n");
}

// A file that cannot grow any more: the capture stops with a message, what was written stays.
TEST(CaptureWindow, AFailedWriteStopsTheCaptureWithAMessage)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->setWindowTitle("Meter");
    ASSERT_TRUE(w->capture().StartCapture(t.path("full.txt"), false));
    const QByteArray first(600, 'a');
    const QByteArray second(600, 'b');
    // By default this signal ends the process when a file grows past the limit. Ignored, it leaves
    // the write to fail with an error that the capture can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    t.receive(first);
    t.receive(second);
    QCoreApplication::processEvents(); // the bytes go to the file when the event loop runs
    // The limit holds for the whole process, so it is lifted before anything else may write a
    // file.
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureStream.data(), nullptr);
    const QByteArray file = t.fileBytes("full.txt");
    EXPECT_TRUE(file.startsWith(first));
    // Of the 1200 bytes received, the first 600 and 400 of the second block fit below the limit.
    EXPECT_EQ(file.size(), 1000);
    const auto dialogs = t.factory().dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]["title"].toString(), "Capture to Text File (Meter)");
    EXPECT_EQ(dialogs[0]["message"].toString(), "An error occured.");
    EXPECT_EQ(dialogs[0]["explanation"].toString(),
              "The capture data could not be written. Capturing will be stopped.");
    // Receiving goes on.
    t.receive("after");
    EXPECT_TRUE(w->core().RXBuffer()->Data().endsWith("after"));
}

// A capture target that is no regular file (a FIFO without a reader, a device, a folder) is
// refused at once with the capture's own message; opening never waits for a reader.
TEST(CaptureWindow, ATargetThatIsNoRegularFileIsRefusedWithTheCapturesMessage)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->setWindowTitle("Meter");
    // On POSIX systems, opening a FIFO for writing waits for a reader unless non-blocking mode is
    // requested, so this is the target that could hang the test.
    const FifoGuard guard(t.path("pipe.txt"), 5000);
    QDir().mkpath(t.path("folder.txt"));
    for (const QString &target :
         {t.path("pipe.txt"), QStringLiteral("/dev/null"), t.path("folder.txt")}) {
        for (const bool append : {false, true}) {
            // Cleared for each attempt, so that the count of one below belongs to this target and
            // this mode alone.
            t.factory().dialogs().clear();
            EXPECT_FALSE(w->capture().StartCapture(target, append)) << target.toStdString();
            EXPECT_FALSE(w->core().capture().CaptureEnabled);
            const auto dialogs = t.factory().dialogs().entries();
            ASSERT_EQ(dialogs.size(), 1) << target.toStdString();
            EXPECT_EQ(dialogs[0]["title"].toString(),
                      append ? "Append to Text File (Meter)" : "Capture to Text File (Meter)");
            EXPECT_EQ(dialogs[0]["explanation"].toString(),
                      append ? "The capture file could not be opened."
                             : "The capture file could not be created.");
        }
    }
    EXPECT_FALSE(guard.released());
    // A regular file is emptied when started anew and kept when appended to.
    QFile old(t.path("old.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("before ");
    old.close();
    // Appending keeps "before " and adds to it. The second start, without appending, must leave
    // only "anew".
    ASSERT_TRUE(w->capture().StartCapture(t.path("old.txt"), true));
    t.receive("after");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("old.txt"), "before after");
    ASSERT_TRUE(w->capture().StartCapture(t.path("old.txt"), false));
    t.receive("anew");
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("old.txt"), "anew");
}

TEST(CaptureWindow, SentDataWaitsWithItsMessageUntilTheTransmitStepEnds)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().capture.CaptureFileStaysOpen = false; // each call writes through at once
    ASSERT_TRUE(w->capture().StartCapture(t.path("full.txt"), false));
    // A file that can take no byte: the write fails (a device is no capture target).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    // At most one byte can be written, so the four bytes of "sent" cannot all reach the file.
    limit.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    w->capture().CaptureSent("sent", QString(), false);
    setrlimit(RLIMIT_FSIZE, &before);
    // The capture is off as soon as the call returns, but its message is held back until events
    // are processed. A dialog opened inside the call would run in the middle of the transmit step.
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_TRUE(t.factory().dialogs().entries().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(t.factory().dialogs().entries().size(), 1);
}

TEST(CaptureWindow, StartTriggerInSentDataStartsAfterTheTransmitStep)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    setAutoCapture(w, t.path(""), "sent.txt", true);
    setTriggers(w, "<GO>", "");
    // The start is put off, but the bytes after the trigger text are not lost: "abc" is kept until
    // the event loop runs and is then the first data in the file.
    w->capture().CaptureSent("<GO>abc", QString(), false);
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    w->capture().StopCapture();
    EXPECT_EQ(t.fileBytes("sent.txt"), "abc");
}

TEST(CaptureWindow, AppendingWithoutANameAsksFirst)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    setAutoCapture(w, t.path(""), "", true);
    HandlerLog log(w);
    // The default answer is "Enter File name...": the options open on the capture page.
    w->capture().StartAutoCapture(false);
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->dialogMemory().LastPrefTab(), 4);
    EXPECT_TRUE(log.names.contains("DoOptions"));
    const auto dialogs = t.factory().dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]["message"].toString(), "No auto capture file name has been specified.");
    // An automation call is not asked: the default name is used.
    w->core().flags().ScriptIsRunning = true;
    w->capture().StartAutoCapture(true);
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureFile,
              QDir(t.path("")).filePath("Brenvale Capture (Default).txt"));
    // Still the one dialog from the first call, so the automation call added none.
    EXPECT_EQ(t.factory().dialogs().entries().size(), 1);
    w->capture().StopCapture();
}

TEST(CaptureWindow, AMissingCaptureFolderFallsBackToTheDefaultFolder)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->settings().setDefaultCapturePath(QDir::toNativeSeparators(t.path("")));
    // The folder "gone" is never created, so the capture has to go to the default folder set
    // above, under the same file name and without a dialog.
    setAutoCapture(w, t.path("gone"), "fallback.txt", true);
    w->capture().StartAutoCapture(false);
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    EXPECT_EQ(w->core().capture().CaptureFile, QDir(t.path("")).filePath("fallback.txt"));
    EXPECT_TRUE(t.factory().dialogs().entries().isEmpty());
    w->capture().StopCapture();
}

TEST(CaptureWindow, ANewFileOfTheAskedNameWithTheProposedNameConfirmed)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    setAutoCapture(w, t.path(""), "ask.txt", false);
    w->settings().setSettingValue(SettingId::CaptureAskForFilename, true);
    // Under the test hook the dialog confirms what it shows: the proposed name.
    w->capture().StartAutoCapture(false);
    EXPECT_TRUE(w->core().capture().CaptureEnabled);
    // The name contains the time of the start and cannot be known beforehand. It is therefore
    // compared with the name the window remembered, and the pattern below checks its form.
    EXPECT_EQ(QFileInfo(w->core().capture().CaptureFile).fileName(),
              w->dialogMemory().CustomCaptureName());
    EXPECT_TRUE(QRegularExpression("^ask \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d-\\d{3}\\.txt$")
                    .match(w->dialogMemory().CustomCaptureName())
                    .hasMatch())
        << w->dialogMemory().CustomCaptureName().toStdString();
    w->capture().StopCapture();
}

} // namespace
