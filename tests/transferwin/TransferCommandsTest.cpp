// The terminal window's transfer commands, its handling of the thread's reports, and whole
// transfers through a window against our own protocol on the pty's other side.
#include "../terminal/ConnectFixture.h"
#include "FakeOpener.h"
#include "FileBytes.h"
#include "PtyModemPeer.h"
#include "QtPrinters.h"
#include "terminal/window/WindowReceive.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"
#include "windows/transfer/WinFileXferProgress.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {

// A report as the window gets it from a transfer: the first file of one, 5000 bytes, two packets
// of 1024 done. The status decides what the window makes of it. In these tests -2 and -3 are a
// transfer still under way, while 0, -1, -10 and positive values end it.
QVariantMap snapshot(qint64 status, const QString &lastMsg = QString())
{
    return {
        {"Mode", 1},           {"Task", 1},         {"Status", status},  {"CurFileName", "a"},
        {"CurFileSize", 5000}, {"CurFileNo", 1},    {"CRCmode", true},   {"CurPacketSize", 1024},
        {"PacketSize", 1024},  {"TotalPackets", 2}, {"SuccessCount", 2}, {"NumFiles", 1},
        {"ErrorCount", 0},     {"LastMsg", lastMsg}};
}

class TransferCommands : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        // The title shows up in brackets in the transfer dialogs' own title, which
        // TheEndIsReportedOnce compares.
        window->setWindowTitle("Lab");
    }
    void TearDown() override
    {
        // The responders are set through static functions and some hold references to a test's
        // locals, so they have to go before the next test runs.
        FileChooser::setResponder({});
        Platform::setDialogResponder({});
        ConnectTest::TearDown();
    }
    QList<QJsonObject> dialogs() { return factory.dialogs().entries(); }

    QTemporaryDir dir;
};

// The transfer object here is never started; it only stands as the source of the reports, which
// the test hands to the window directly. A lamp's State is 0 while lit and 1 while dark.
TEST_F(TransferCommands, ByteCountsDriveTheLampsAndCounters)
{
    multiModem transfer(nullptr, 1, 16, 20);
    window->transfer().FileXferStatusUpdateHandler(&transfer,
                                                   {{{"TXbytes", 133}}, {{"RXbytes", 7}}});
    EXPECT_EQ(window->core().counters().ByteCountTX, 133u);
    EXPECT_EQ(window->core().counters().ByteCountRX, 7u);
    EXPECT_EQ(window->LEDTX()->State(), 0);
    EXPECT_EQ(window->LEDRX()->State(), 0);
    // A count of zero adds nothing, so the counter stays at 133, but it puts the lamp out.
    window->transfer().FileXferStatusUpdateHandler(&transfer, {{{"TXbytes", 0}}});
    EXPECT_EQ(window->core().counters().ByteCountTX, 133u);
    EXPECT_EQ(window->LEDTX()->State(), 1);
    // Lit by hand, so that the next batch has a sending lamp to turn off.
    window->LEDTX()->Update(0, false);
    // A batch's snapshot comes after its counts: a lamp whose bytes moved in it stays lit, the
    // other goes off.
    window->transfer().FileXferStatusUpdateHandler(&transfer, {{{"RXbytes", 9}}, snapshot(-2)});
    EXPECT_EQ(window->LEDRX()->State(), 0);
    EXPECT_EQ(window->LEDTX()->State(), 1);
    // No bytes moved in this batch, so its snapshot also turns off the receiving lamp that the
    // batch before left lit.
    window->transfer().FileXferStatusUpdateHandler(&transfer, {snapshot(-2)});
    EXPECT_EQ(window->LEDRX()->State(), 1);
    EXPECT_FALSE(transfer.isDone);
}

TEST_F(TransferCommands, RunningSnapshotsFeedTheProgressWindow)
{
    multiModem transfer(nullptr, 1, 16, 20);
    // The window finds this progress window by itself: the test passes it only its owner, and the
    // reports below still reach its labels.
    auto *progress = new WinFileXferProgress(window);
    QVariantMap later = snapshot(-2);
    later["TotalPackets"] = 4;
    // With two snapshots in one batch the labels end up showing the later one, packet 4. The total
    // of 5 is 5000 bytes in packets of 1024, rounded up. The byte count after them doesn't disturb
    // the text.
    window->transfer().FileXferStatusUpdateHandler(&transfer,
                                                   {snapshot(-2), later, {{"TXbytes", 5}}});
    ASSERT_NE(window->fileTransfer().progressWindow(), nullptr);
    EXPECT_EQ(progress->lbProg()->text(), "Pkt 4/5");
    EXPECT_EQ(progress->lbDesc()->text(), "Sending: a");
    EXPECT_EQ(progress->lbInfo()->text(), "Mode: XMODEM, CRC, Packet Size: 1024");
    EXPECT_TRUE(dialogs().isEmpty());
    // Status -3 replaces the file's name with the connecting text, though the snapshot still
    // carries a name.
    window->transfer().FileXferStatusUpdateHandler(&transfer, {snapshot(-3)});
    EXPECT_EQ(progress->lbDesc()->text(), "Connecting...");
    progress->close();
}

TEST_F(TransferCommands, TheEndIsReportedOnce)
{
    struct Case
    {
        qint64 status;
        QString message;
        QString explanation;
        QString icon;
    };
    // In XMODEM a positive status is the number of bytes sent, and it makes up the explanation
    // itself. Status 0 is a cancel, explained by the snapshot's last message; the successful row
    // gets the same message and must not show it.
    const Case cases[] = {
        {5120, "Transmission successful.", "5120 byte(s) sent successfully.", "none"},
        {0, "Transmission canceled.", "Transmission canceled: received 2xCAN", "caution"},
    };
    for (const Case &c : cases) {
        factory.dialogs().clear();
        // Each row needs a new transfer, since isDone stays set once the end was handled, and a
        // new progress window, since the end takes the old one away.
        multiModem transfer(nullptr, 1, 16, 20);
        new WinFileXferProgress(window);
        window->core().flags().ScriptIsRunning = false;
        window->transfer().FileXferStatusUpdateHandler(
            &transfer, {snapshot(c.status, "Transmission canceled: received 2xCAN")});
        EXPECT_EQ(window->fileTransfer().progressWindow(), nullptr);
        EXPECT_TRUE(transfer.isDone);
        auto lines = dialogs();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - File Transfer (Lab)");
        EXPECT_EQ(lines[0]["message"].toString(), c.message);
        EXPECT_EQ(lines[0]["explanation"].toString(), c.explanation);
        EXPECT_EQ(lines[0]["icon"].toString(), c.icon);
        window->transfer().FileXferStatusUpdateHandler(&transfer, {snapshot(c.status)});
        EXPECT_EQ(dialogs().size(), 1); // handled before: nothing more
    }
}

TEST_F(TransferCommands, UserCancelAndScriptedTransfersShowNothing)
{
    // Status -10 is the user's own cancel: the progress window goes and the script flag is
    // cleared, but no dialog tells the user what they just did.
    multiModem cancelled(nullptr, 1, 16, 20);
    new WinFileXferProgress(window);
    window->core().flags().ScriptIsRunning = true;
    window->transfer().FileXferStatusUpdateHandler(&cancelled, {snapshot(-10)});
    EXPECT_EQ(window->fileTransfer().progressWindow(), nullptr);
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);

    // A second transfer object, as the end of the first has been handled and further reports from
    // it would be ignored.
    multiModem scripted(nullptr, 1, 16, 20);
    window->core().flags().ScriptIsRunning = true;
    // With a script running and these notifications off, even a failure (-1) stays without a
    // dialog. The flag must still be cleared.
    window->core().settings().connection.UseConnectionErrorNotifications = false;
    window->transfer().FileXferStatusUpdateHandler(&scripted,
                                                   {snapshot(-1, "recv: No file specified")});
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(TransferCommands, FailureDialogWritesTheLogIntoTheTemporaryFolder)
{
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // The guard puts the variable back on every way out, also when an ASSERT leaves the test
    // early; later tests would otherwise get a folder that is deleted with this one.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
    FakeOpener opener(0);
    multiModem transfer(nullptr, 4, 16, 20);
    transfer.Log = QStringList{"first", "send error: error_count reached 16, aborting."};
    // Answers the dialog as if its log button were pressed: the answer is the button's index in
    // the request, here 1 of "Ok" and "Show log...".
    Platform::setDialogResponder([](const Platform::DialogRequest &request) {
        return int(request.buttons.indexOf("Show log..."));
    });
    window->transfer().FileXferStatusUpdateHandler(&transfer,
                                                   {snapshot(-1, transfer.Log.constLast())});
    const auto lines = dialogs();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["message"].toString(),
              "Transmission failed.\n\nsend error: error_count reached 16, aborting.");
    EXPECT_EQ(lines[0]["buttons"].toArray().toVariantList(), QVariantList({"Ok", "Show log..."}));
    EXPECT_EQ(lines[0]["icon"].toString(), "caution");
    // The log is handed to the opener, which may happen after the handler has returned, so the
    // test waits for it before reading the path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 10000));
    const QString path = QUrl(opener.opened().constFirst()).toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    // The protocol's name in the file name comes from the transfer's mode, 4.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Brenvale_YMODEM_"));
    EXPECT_EQ(FileBytes::read(path), "first\nsend error: error_count reached 16, aborting.");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask leaves only the permission bits of the mode. The log must be readable and writable
    // by its owner alone, whatever the temporary folder allows.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TransferCommands, RepeatCommandsNeedWhatTheyRepeat)
{
    // True repeats the last transfer without asking for files. Nothing is remembered yet, so
    // neither command may create a transfer.
    window->transfer().DoSendFiles(true);
    window->transfer().DoReceiveFiles(true);
    EXPECT_EQ(window->fileTransfer().xm(), nullptr);

    const QString a = dir.filePath("a.txt");
    FileBytes::write(a, "first");
    FileBytes::write(dir.filePath("b.txt"), "second");
    // One of the three files is missing, and that stops the whole repeat: the two that exist are
    // not sent either, and the remembered list stays as it was.
    window->fileTransfer().setFiles({a, dir.filePath("b.txt"), dir.filePath("gone.txt")});
    window->core().settings().transfer.FileXferMode = 4;
    window->transfer().DoSendFiles(true);
    EXPECT_EQ(window->fileTransfer().xm(), nullptr);
    EXPECT_EQ(window->fileTransfer().files().size(), 3);

    // Raw: the first file goes as text, the others not at all.
    window->fileTransfer().setFiles(window->fileTransfer().files().mid(0, 2));
    window->core().settings().transfer.FileXferMode = 0;
    window->transfer().DoSendFiles(true);
    EXPECT_EQ(window->fileTransfer().xm(), nullptr);
    EXPECT_EQ(window->transmit().txSender()->CurrentSendFile, "a.txt");

    // Two receives that can't be repeated: first the remembered target doesn't exist, then it
    // exists but the mode is 0, raw, which has no receive.
    window->fileTransfer().setReceiveFolderitem(dir.filePath("gone.bin"));
    window->core().settings().transfer.FileXferMode = 1;
    window->transfer().DoReceiveFiles(true);
    window->fileTransfer().setReceiveFolderitem(a);
    window->core().settings().transfer.FileXferMode = 0;
    window->transfer().DoReceiveFiles(true);
    EXPECT_EQ(window->fileTransfer().xm(), nullptr);
}

TEST_F(TransferCommands, SendFilesTakesTheChosenFilesInOrder)
{
    QStringList four;
    // The names are out of alphabetical order, so a list that got sorted on its way to the
    // transfer would differ from this one.
    for (const char *name : {"d", "b", "c", "a"}) {
        four << dir.filePath(name);
        FileBytes::write(four.constLast(), name);
    }
    QString start;
    // Plays the file dialog: several paths come back as one string joined with "|", and any other
    // kind of dialog gets an empty answer, which counts as cancelled.
    FileChooser::setResponder([&](FileChooser::Kind kind, const QString &, const QString &from) {
        start = from;
        return kind == FileChooser::Kind::OpenMany ? four.join('|') : QString();
    });
    // The window has no folder of its own yet, so the dialog must start in the application's.
    // After the choice both remember the folder of the chosen files.
    App::instance()->LastSendTextFolder = "/elsewhere";
    window->core().settings().transfer.FileXferMode = 4;
    window->transfer().DoSendFiles(false);
    EXPECT_EQ(start, "/elsewhere");
    EXPECT_EQ(window->fileTransfer().files(), four);
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    EXPECT_EQ(window->fileTransfer().xm()->mFiles, four);
    EXPECT_EQ(window->fileTransfer().xm()->Mode(), 4);
    EXPECT_EQ(window->fileTransfer().xm()->mTask, 1);
    EXPECT_EQ(window->dialogMemory().LastSendTextFolder(), dir.path());
    EXPECT_EQ(App::instance()->LastSendTextFolder, dir.path());
    // Not connected: the thread ends at once and says why.
    ASSERT_TRUE(waitFor([&] { return !window->transfer().transferActive(); }));
    EXPECT_EQ(window->fileTransfer().xm()->Status, ModemState::Failed);
    EXPECT_EQ(dialogs().last()["message"].toString(),
              "Transmission failed.\n\nThe connection is not open.");
}

TEST_F(TransferCommands, CancelledFileDialogKeepsOnlyTheProtocol)
{
    FileChooser::setResponder(
        [](FileChooser::Kind, const QString &, const QString &) { return QString(); });
    window->core().settings().transfer.FileXferMode = 0;
    // Values that only a completed choice may replace.
    window->fileTransfer().setReceiveFolderitem("kept");
    window->fileTransfer().setLastReceiveFolder("also kept");
    window->transfer().DoReceiveFiles(false);
    EXPECT_EQ(window->core().settings().transfer.FileXferMode, 1); // the receive chooser has no Raw
    EXPECT_EQ(window->fileTransfer().ReceiveFolderitem(), "kept");
    EXPECT_EQ(window->fileTransfer().LastReceiveFolder(), "also kept");
    EXPECT_EQ(window->fileTransfer().xm(), nullptr);
}

TEST_F(TransferCommands, ReceiveFolderIsRememberedForEveryWindow)
{
    const QString folder = dir.filePath("in");
    QDir().mkpath(folder);
    // Collects the folder each dialog starts in, one entry for each window that asks.
    QStringList starts;
    FileChooser::setResponder(
        [&](FileChooser::Kind kind, const QString &title, const QString &from) {
            starts << from;
            EXPECT_EQ(kind, FileChooser::Kind::Folder);
            EXPECT_EQ(title, "Receive Files");
            return folder;
        });
    window->core().settings().transfer.FileXferMode = 4;
    window->transfer().DoReceiveFiles(false);
    EXPECT_EQ(window->fileTransfer().ReceiveFolderitem(), folder);
    // What is remembered is the parent of the chosen folder, so the next dialog opens where "in"
    // can be seen and chosen again.
    EXPECT_EQ(window->fileTransfer().LastReceiveFolder(), dir.path());
    EXPECT_EQ(App::instance()->LastReceiveFolder, dir.path());
    ASSERT_TRUE(waitFor(
        [&] { return !window->transfer().transferActive(); })); // not connected: it fails at once

    // Nothing but the mode is set on the second window, so its starting folder can only come from
    // what the first one left in the application.
    winTerm *other = factory.open();
    other->core().settings().transfer.FileXferMode = 4;
    other->transfer().DoReceiveFiles(false);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts.at(1), dir.path());
}

TEST_F(TransferCommands, ProtocolIsSavedInTheSettings)
{
    window->core().settings().transfer.FileXferMode = 3;
    EXPECT_TRUE(window->RetrieveSettings(false, false).contains("FileXferMode = XMODEM1K\n"));
    // A number without a protocol is still written, as a word that reads back as 0.
    window->core().settings().transfer.FileXferMode = 7;
    EXPECT_TRUE(window->RetrieveSettings(false, false).contains("FileXferMode = Unknown\n"));
    // The words must match exactly: "XMODEM-1K" with its hyphen is not the saved spelling and
    // gives 0, the same as "Unknown".
    const QPair<QString, int> words[] = {
        {"XMODEMCRC", 2}, {"XMODEM1K", 3}, {"YMODEM", 4}, {"XMODEM-1K", 0}, {"Unknown", 0}};
    for (const auto &[word, mode] : words) {
        // 9 is none of the expected results, so a line that was not applied at all would show up
        // as a failure, also for the words that give 0.
        window->core().settings().transfer.FileXferMode = 9;
        window->ApplySettings("FileXferMode = " + word);
        EXPECT_EQ(window->core().settings().transfer.FileXferMode, mode) << word.toStdString();
    }
}

TEST_F(TransferCommands, WindowSendsABatchAndTakesItsLineBackAfterwards)
{
    connectSerial();
    // 3000 bytes need more than one block and don't fill the last, so the comparison below also
    // shows that the padding was cut off. YMODEM can do that because it sends the file's size
    // ahead.
    FileBytes::write(dir.filePath("one.bin"), QByteArray(3000, 'x'));
    FileBytes::write(dir.filePath("two.bin"), "two");
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    PtyModemPeer peer(pty.masterFd(), ModemState::YMODEM);
    peer.receive(target);
    ASSERT_TRUE(
        window->transfer().SendFiles({dir.filePath("one.bin"), dir.filePath("two.bin")}, 4));
    // One transfer at a time in a window.
    EXPECT_FALSE(window->transfer().ReceiveFiles(target, 4));
    EXPECT_EQ(dialogs().last()["message"].toString(), "A file transfer is running in this window.");
    // Both ends have to finish. The peer moves only while it is pumped, so waiting for the window
    // alone would leave it without answers.
    ASSERT_TRUE(
        peer.pumpUntil([&] { return !window->transfer().transferActive() && peer.finished(); }));

    // For a YMODEM batch the status counts files, where XMODEM's counts bytes.
    EXPECT_EQ(peer.state.Status, 2);
    EXPECT_EQ(FileBytes::read(target + "/one.bin"), QByteArray(3000, 'x'));
    EXPECT_EQ(FileBytes::read(target + "/two.bin"), "two");
    EXPECT_EQ(window->fileTransfer().xm()->Status, 2);
    EXPECT_EQ(dialogs().last()["explanation"].toString(), "2/2 files(s) sent successfully.");
    // More than the first file's 3000 bytes, since the second file and the blocks' framing are
    // counted too.
    EXPECT_GT(window->core().counters().ByteCountTX, 3000u);
    EXPECT_EQ(window->core().RXBuffer()->DataLength(),
              0); // the protocol's bytes never reached the view
    // Text written after the transfer must reach the view, which shows that the window reads its
    // line again.
    ASSERT_TRUE(pty.writeMaster("after"));
    ASSERT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return receivedText() == "after";
    }));
}

TEST_F(TransferCommands, WindowReceivesAFileAndItsCancelReachesThePeer)
{
    connectSerial();
    FileBytes::write(dir.filePath("source"), QByteArray(2000, 's'));
    PtyModemPeer peer(pty.masterFd(), ModemState::XMODEMCRC);
    peer.send({dir.filePath("source")});
    ASSERT_TRUE(window->transfer().ReceiveFiles(dir.filePath("copy"), 2));
    ASSERT_TRUE(
        peer.pumpUntil([&] { return !window->transfer().transferActive() && peer.finished(); }));
    // XMODEM sends no file size, so the receiver keeps the padding: 2000 bytes fill 16 blocks of
    // 128, which is 2048, and the 48 left over are 0x1A. The dialog reports the padded size as
    // well.
    EXPECT_EQ(FileBytes::read(dir.filePath("copy")), QByteArray(2000, 's') + QByteArray(48, 0x1A));
    EXPECT_EQ(dialogs().last()["explanation"].toString(), "2048 byte(s) received successfully.");

    // Emptied so that the check at the end speaks of the cancelled transfer alone.
    factory.dialogs().clear();
    FileBytes::write(dir.filePath("big"), QByteArray(200000, 'b'));
    PtyModemPeer sender(pty.masterFd(), ModemState::XMODEM1K);
    sender.send({dir.filePath("big")});
    ASSERT_TRUE(window->transfer().ReceiveFiles(dir.filePath("partial"), 3));
    // Five packets of about 196 put the cancel well inside the transfer, with blocks still on
    // their way.
    ASSERT_TRUE(sender.pumpUntil([&] { return sender.state.total_packets >= 5; }));
    ASSERT_NE(window->fileTransfer().progressWindow(), nullptr);
    qobject_cast<WinFileXferProgress *>(window->fileTransfer().progressWindow())
        ->btnCancel()
        ->click();
    ASSERT_TRUE(sender.pumpUntil(
        [&] { return !window->transfer().transferActive() && sender.finished(); }));
    EXPECT_EQ(window->fileTransfer().xm()->Status, ModemState::UserCanceled);
    EXPECT_EQ(sender.state.Status, 0); // the peer saw our CAN bytes
    EXPECT_EQ(window->fileTransfer().progressWindow(), nullptr);
    EXPECT_TRUE(dialogs().isEmpty());
}

} // namespace

namespace {

// A transfer that the window ends without its own end, by a disconnect or by closing, tells the
// peer: it sees two CAN bytes in a row and ends at once rather than by its time-outs.
TEST_F(TransferCommands, ATransferEndedByADisconnectOrACloseTellsThePeer)
{
    struct Case
    {
        const char *name;
        bool weSend;
        bool close;
    };
    // Large enough, at 293 blocks of 1024, that the transfer is still running when it is ended
    // after five.
    FileBytes::write(dir.filePath("big"), QByteArray(300000, 'b'));
    for (const Case c :
         {Case{"send, disconnect", true, false}, Case{"receive, disconnect", false, false},
          Case{"send, close", true, true}, Case{"receive, close", false, true}}) {
        // A row that closed its window left none for the next, which opens its own.
        if (!window)
            window = factory.open();
        connectSerial();
        pty.readMaster(1 << 20, 50); // what the row before left on the line
        // The peer's time-out of 20 seconds is longer than the 10 that pumpUntil waits. A peer
        // that had to find out by its time-out would therefore fail the row, and only one that was
        // told ends soon enough.
        PtyModemPeer peer(pty.masterFd(), ModemState::XMODEM1K, 8, 20);
        if (c.weSend) {
            peer.receive(dir.filePath("partial"));
            ASSERT_TRUE(window->transfer().SendFiles({dir.filePath("big")}, 3)) << c.name;
        } else {
            peer.send({dir.filePath("big")});
            ASSERT_TRUE(window->transfer().ReceiveFiles(dir.filePath("partial"), 3)) << c.name;
        }
        ASSERT_TRUE(peer.pumpUntil([&] { return peer.state.total_packets >= 5; })) << c.name;
        // A guarded pointer, because closing the window may delete the transfer; only the
        // disconnect rows use it afterwards.
        QPointer<multiModem> transfer = window->fileTransfer().xm();
        if (c.close) {
            window->core().flags().ScriptIsRunning = true; // closes without a question
            window->close();
            window = nullptr;
        } else {
            window->connection().DoDisconnect();
            // Checked without any wait: the transfer must have stopped by the time the disconnect
            // returns. Its status is a failure, not the user's cancel that the progress window's
            // button gives.
            EXPECT_FALSE(transfer->isRunning()) << c.name;
            EXPECT_EQ(transfer->Status, ModemState::Failed) << c.name;
        }
        // The peer has to be pumped further to read the two CAN bytes, which may still lie on the
        // line after the window has gone.
        ASSERT_TRUE(peer.pumpUntil([&] { return peer.finished(); })) << c.name;
        EXPECT_EQ(peer.state.Status, ModemState::PeerCanceled) << c.name;
        TerminalFactory::flushDeletes();
    }
}

} // namespace
