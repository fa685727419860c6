// What a transfer command says in its file choosers, and the peer's bytes that come while the
// command asks its questions: they start the transfer and never reach the view.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"
#include "PtyModemPeer.h"
#include "QtPrinters.h"

#include "common/FileChooser.h"
#include "platform/MessageDialog.h"
#include "transfer/multiModem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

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
        window->FileXferMode = c.mode;
        if (c.send)
            window->DoSendFiles(false);
        else
            window->DoReceiveFiles(false);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.action, c.action);
        EXPECT_EQ(seen.prompt, c.prompt);
        EXPECT_TRUE(window->xm.isNull());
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
    window->FileXferMode = 4;
    window->DoSendFiles(false);
    ASSERT_FALSE(window->xm.isNull());
    QElapsedTimer clock;
    clock.start();
    // The transfer starts on the requests it was handed, without a new one.
    ASSERT_TRUE(waitFor([&] { return window->xm->mpSize > 0; }));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(peer.pumpUntil([&] { return window->xm->isDone && peer.finished(); }, 60000));
    EXPECT_EQ(window->xm->Status, 1) << window->xm->Log.join('\n').toStdString();
    // No block was taken for answered by a request that waited (a loaded machine may still
    // count a silent second before the end of the batch).
    EXPECT_FALSE(window->xm->Log.join('\n').contains("send error: expected ACK"))
        << window->xm->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target + "/a.bin"), data);
    EXPECT_EQ(window->RXBuffer->DataLength(), 0); // no protocol byte in the view
}

TEST_F(TransferStart, WhatComesWhileAReceiveIsChosenNeverReachesTheView)
{
    connectSerial();
    const QByteArray data(3000, 'r');
    const QString source = FileBytes::write(dir.filePath("source"), data);
    const QString target = dir.filePath("copy");
    FileChooser::setResponder([&](FileChooser::Kind, const FileChooser::Words &, const QString &) {
        pty.writeMaster("boot: ready\r\n");
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return target;
    });
    window->FileXferMode = 2;
    window->DoReceiveFiles(false);
    ASSERT_FALSE(window->xm.isNull());
    PtyModemPeer peer(pty.masterFd(), ModemState::XMODEMCRC);
    peer.send({source});
    ASSERT_TRUE(peer.pumpUntil([&] { return window->xm->isDone && peer.finished(); }, 30000));
    EXPECT_EQ(window->xm->Status, 3072) << window->xm->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target), data + QByteArray(72, 0x1A));
    EXPECT_EQ(window->RXBuffer->DataLength(), 0);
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
        window->GetReceivedData(QByteArray());
        return window->ByteCountRX >= 1;
    }));
    FileChooser::setResponder(
        [&](FileChooser::Kind, const FileChooser::Words &, const QString &) { return source; });
    window->FileXferMode = 4;
    window->DoSendFiles(false);
    ASSERT_FALSE(window->xm.isNull());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return window->xm->mpSize > 0; }));
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(peer.pumpUntil([&] { return window->xm->isDone && peer.finished(); }, 60000));
    EXPECT_EQ(window->xm->Status, 1) << window->xm->Log.join('\n').toStdString();
    EXPECT_EQ(FileBytes::read(target + "/b.bin"), data);
}

// Other text last, or a request long gone, starts nothing by itself.
TEST_F(TransferStart, OnlyARecentRequestStandsForOne)
{
    connectSerial();
    pty.writeMaster("boot: ready");
    ASSERT_TRUE(waitFor([&] {
        window->GetReceivedData(QByteArray());
        return window->ByteCountRX == 11;
    }));
    EXPECT_TRUE(window->waitingRequest().isEmpty());
    pty.writeMaster("\x15");
    ASSERT_TRUE(waitFor([&] {
        window->GetReceivedData(QByteArray());
        return window->ByteCountRX == 12;
    }));
    EXPECT_EQ(window->waitingRequest(), QByteArray("\x15"));
}

} // namespace
