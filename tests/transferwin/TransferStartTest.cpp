// What a transfer command says in its file choosers, and the peer's bytes that come while the
// command asks its questions: they are received as any data are, and a receiver's request or
// cancel among them counts at the start of a send.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"
#include "PtyModemPeer.h"
#include "QtPrinters.h"
#include "terminal/window/WindowReceive.h"

#include "common/FileChooser.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class TransferStart : public ConnectTest
{
protected:
    void TearDown() override
    {
        FileChooser::setResponder({});
        ConnectTest::TearDown();
    }

    QTemporaryDir dir;
};

TEST_F(TransferStart, ChoosersSayWhatTheyAreFor)
{
    struct Case
    {
        bool send;
        int mode;
        FileChooser::Kind kind;
        QString title, action, prompt;
    };
    const Case cases[] = {
        {true, 0, FileChooser::Kind::Open, "Send File", "Select File", "Select a file to be sent"},
        {true, 3, FileChooser::Kind::Open, "Send File", "Select File", "Select a file to be sent"},
        {true, 4, FileChooser::Kind::OpenMany, "Send File(s)", "Select Files",
         "Select one or more files to be sent"},
        {false, 2, FileChooser::Kind::Save, "Receive File", "Save File",
         "Enter a name for the received file"},
        {false, 4, FileChooser::Kind::Folder, "Receive Files", "Select",
         "Select a folder for the received data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + std::to_string(c.mode));
        FileChooser::Words seen;
        FileChooser::Kind kind = FileChooser::Kind::Save;
        FileChooser::setResponder(
            [&](FileChooser::Kind k, const FileChooser::Words &words, const QString &) {
                kind = k;
                seen = words;
                return QString(); // cancelled: nothing starts
            });
        window->core().settings().transfer.FileXferMode = c.mode;
        if (c.send)
            window->transfer().DoSendFiles(false);
        else
            window->transfer().DoReceiveFiles(false);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.action, c.action);
        EXPECT_EQ(seen.prompt, c.prompt);
        EXPECT_EQ(window->fileTransfer().xm(), nullptr);
    }
}

TEST_F(TransferStart, RequestsMadeWhileTheCommandAsksStartTheTransfer)
{
    connectSerial();
    const QByteArray data = FileBytes::random(5000, 11);
    const QString source = FileBytes::write(dir.filePath("a.bin"), data);
    const QString target = dir.filePath("in");
    QDir().mkpath(target);
    // The receiver asks twice while the file chooser is open, as one waiting on the line does,
    // and then not again for a long while.
    PtyModemPeer peer(pty.masterFd(), ModemState::YMODEM, 4, 30);
    peer.receive(target);
    FileChooser::setResponder([&](FileChooser::Kind, const FileChooser::Words &, const QString &) {
        peer.pump();
        pty.writeMaster("C");
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return source;
    });
    window->core().settings().transfer.FileXferMode = 4;
    window->transfer().DoSendFiles(false);
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    QElapsedTimer clock;
    clock.start();
    // The transfer starts on the requests it was handed, without a new one: its status leaves
    // "starting" as it begins the file.
    ASSERT_TRUE(
        waitFor([&] { return window->transfer().FileXferStatus() != ModemState::Starting; }));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(peer.pumpUntil(
        [&] { return !window->transfer().transferActive() && peer.finished(); }, 60000));
    EXPECT_EQ(window->fileTransfer().xm()->Status, 1)
        << window->fileTransfer().xm()->Log.join('\n').toStdString();
    // No block was taken for answered by a request that waited (a loaded machine may still
    // count a silent second before the end of the batch).
    EXPECT_FALSE(window->fileTransfer().xm()->Log.join('\n').contains("send error: expected ACK"))
        << window->fileTransfer().xm()->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target + "/a.bin"), data);
    // The requests came before the transfer took the line: the view shows them, and nothing of
    // the transfer itself.
    const QByteArray shown = window->core().RXBuffer()->Data();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.count('C'), shown.size()) << shown.toStdString();
}

// A device that prints while the user picks the target: its text reaches the view, the counters
// and the capture as any data do, and the receive that follows gets the file.
TEST_F(TransferStart, WhatComesWhileAReceiveIsChosenIsReceivedAsAnyData)
{
    connectSerial();
    const QByteArray data(3000, 'r');
    const QString source = FileBytes::write(dir.filePath("source"), data);
    const QString target = dir.filePath("copy");
    const QString capture = dir.filePath("capture.txt");
    window->ConnectionTimer()->start(); // the window reads the line on its tick, as it runs
    const QByteArray banner = "boot: ready\r\n";
    QStringList answers = {capture, target};
    FileChooser::setResponder([&](FileChooser::Kind, const FileChooser::Words &, const QString &) {
        if (answers.size() == 1) {
            pty.writeMaster(banner);
            EXPECT_TRUE(waitFor(
                [&] { return window->core().counters().ByteCountRX >= quint64(banner.size()); }));
        }
        return answers.takeFirst();
    });
    ASSERT_TRUE(window->MenuItemAction("CapturetoTextfileStart"));
    window->core().settings().transfer.FileXferMode = 2;
    ASSERT_TRUE(window->MenuItemAction("ConnectionReceiveFiles"));
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    EXPECT_EQ(window->core().counters().ByteCountRX, quint64(banner.size()));
    EXPECT_EQ(window->core().RXBuffer()->Data(), banner);
    PtyModemPeer peer(pty.masterFd(), ModemState::XMODEMCRC);
    peer.send({source});
    ASSERT_TRUE(peer.pumpUntil(
        [&] { return !window->transfer().transferActive() && peer.finished(); }, 30000));
    EXPECT_EQ(window->fileTransfer().xm()->Status, 3072)
        << window->fileTransfer().xm()->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target), data + QByteArray(72, 0x1A));
    EXPECT_EQ(window->core().RXBuffer()->Data(), banner);
    ASSERT_TRUE(window->MenuItemAction("CapturetoTextfileStop"));
    EXPECT_EQ(FileBytes::read(capture), banner);
}

// A device that prints a banner while the user picks the file, and a receiver that starts only
// then: the banner is shown and is no failure of the send, which starts on the receiver's request.
TEST_F(TransferStart, ABannerWhileASendIsChosenIsShownAndTheSendGoesOn)
{
    connectSerial();
    const QByteArray data = FileBytes::random(4000, 13);
    const QString source = FileBytes::write(dir.filePath("c.bin"), data);
    const QString target = dir.filePath("in");
    QDir().mkpath(target);
    const QByteArray banner = "U-Boot 2024.01 (Jan 01 2024 - 00:00:00)\r\nHit any key\r\n";
    PtyModemPeer peer(pty.masterFd(), ModemState::YMODEM, 4, 30);
    window->ConnectionTimer()->start(); // the window reads the line on its tick, as it runs
    FileChooser::setResponder([&](FileChooser::Kind, const FileChooser::Words &, const QString &) {
        pty.writeMaster(banner);
        EXPECT_TRUE(waitFor(
            [&] { return window->core().counters().ByteCountRX >= quint64(banner.size()); }));
        return source;
    });
    window->core().settings().transfer.FileXferMode = 4;
    ASSERT_TRUE(window->MenuItemAction("ConnectionSendFiles"));
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    EXPECT_EQ(window->core().RXBuffer()->Data(), banner);
    peer.receive(target);
    ASSERT_TRUE(peer.pumpUntil(
        [&] { return !window->transfer().transferActive() && peer.finished(); }, 60000));
    EXPECT_EQ(window->fileTransfer().xm()->Status, 1)
        << window->fileTransfer().xm()->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target + "/c.bin"), data);
    EXPECT_EQ(window->core().RXBuffer()->Data(), banner);
}

// A receiver already waiting on the line asked before the command was chosen, and asks again
// only after its own long time-out: the send starts on the request it already made.
TEST_F(TransferStart, ARequestJustBeforeTheCommandStartsTheTransfer)
{
    connectSerial();
    const QByteArray data = FileBytes::random(5000, 12);
    const QString source = FileBytes::write(dir.filePath("b.bin"), data);
    const QString target = dir.filePath("in");
    QDir().mkpath(target);
    PtyModemPeer peer(pty.masterFd(), ModemState::YMODEM, 4, 30);
    peer.receive(target);
    peer.pump();
    pty.writeMaster("C");
    ASSERT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return window->core().counters().ByteCountRX >= 1;
    }));
    FileChooser::setResponder(
        [&](FileChooser::Kind, const FileChooser::Words &, const QString &) { return source; });
    window->core().settings().transfer.FileXferMode = 4;
    window->transfer().DoSendFiles(false);
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        waitFor([&] { return window->transfer().FileXferStatus() != ModemState::Starting; }));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(peer.pumpUntil(
        [&] { return !window->transfer().transferActive() && peer.finished(); }, 60000));
    EXPECT_EQ(window->fileTransfer().xm()->Status, 1)
        << window->fileTransfer().xm()->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target + "/b.bin"), data);
}

// A receiver's cancel that the window saw before a send (one that gave up as the last transfer
// ended, or on an earlier connection) stands for nothing: the send starts with what its own line
// says, and a receiver that starts after the command gets the file.
TEST_F(TransferStart, ACancelSeenBeforeTheCommandEndsNoSend)
{
    enum class Before { Command, TransferEnd, Reconnect };
    const QByteArray toolsCancel = QByteArray(10, '\x18') + QByteArray(10, '\b');
    for (const Before before : {Before::Command, Before::TransferEnd, Before::Reconnect}) {
        SCOPED_TRACE(int(before));
        if (window->core().link().PortOpen)
            window->connection().DoDisconnect();
        connectSerial();
        const quint64 counted = window->core().counters().ByteCountRX;
        if (before == Before::TransferEnd) {
            // A transfer the receiver cancels right after its last answer.
            PtyModemPeer first(pty.masterFd(), ModemState::XMODEMCRC);
            first.receive(dir.filePath("first.bin"));
            ASSERT_TRUE(window->transfer().SendFiles(
                {FileBytes::write(dir.filePath("a.bin"), QByteArray(300, 'a'))},
                ModemState::XMODEMCRC));
            ASSERT_TRUE(first.pumpUntil([&] { return first.finished(); }, 30000));
            pty.writeMaster(toolsCancel);
            ASSERT_TRUE(waitFor([&] { return !window->transfer().transferActive(); }, 10000));
        } else {
            pty.writeMaster(toolsCancel);
        }
        ASSERT_TRUE(waitFor([&] {
            window->receive().GetReceivedData(QByteArray());
            return window->core().counters().ByteCountRX >= counted + toolsCancel.size();
        }));
        if (before == Before::Reconnect) {
            window->connection().DoDisconnect();
            connectSerial();
        }
        const QByteArray data = FileBytes::random(3000, 14);
        const QString source = FileBytes::write(dir.filePath("d.bin"), data);
        ASSERT_TRUE(window->transfer().SendFiles({source}, ModemState::XMODEMCRC));
        multiModem *send = window->fileTransfer().xm();
        PtyModemPeer peer(pty.masterFd(), ModemState::XMODEMCRC);
        peer.receive(dir.filePath("d.out"));
        ASSERT_TRUE(peer.pumpUntil(
            [&] { return !window->transfer().transferActive() && peer.finished(); }, 30000));
        EXPECT_EQ(send->Status, 3072) << send->Log.join('\n').toStdString();
        EXPECT_EQ(FileBytes::read(dir.filePath("d.out")), data + QByteArray(72, 0x1A));
    }
}

// A script that waits for the end reads the status right after the start: it reads "starting"
// (-3), never a final value, whether or not the transfer's thread has run yet.
TEST_F(TransferStart, TheStatusIsStartingFromTheMomentAStartIsAccepted)
{
    connectSerial();
    const QString file = FileBytes::write(dir.filePath("out.bin"), QByteArray(3000, 'o'));
    for (const bool send : {true, false}) {
        SCOPED_TRACE(send ? "send" : "receive");
        ASSERT_TRUE(
            send ? window->transfer().SendFiles({file}, ModemState::XMODEM1K)
                 : window->transfer().ReceiveFiles(dir.filePath("in.bin"), ModemState::XMODEM1K));
        EXPECT_EQ(window->transfer().FileXferStatus(), ModemState::Starting);
        // Nobody answers on the pty: the status stays so until the user cancels.
        window->fileTransfer().cancel();
        ASSERT_TRUE(waitFor([&] { return !window->transfer().FileXferRunning(); }, 10000));
        EXPECT_EQ(window->transfer().FileXferStatus(), ModemState::UserCanceled);
    }
}

} // namespace
