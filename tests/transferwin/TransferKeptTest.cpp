// The user's Cancel of a YMODEM batch against the real tools: no box, as before, and the status
// bar says which files went whole before it (sent, or received and kept) only when one did. The
// next transfer's start takes the note away.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"
#include "LiveWait.h"
#include "LrzszProcess.h"

#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"
#include "windows/transfer/WinFileXferProgress.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <ostream>

namespace {

struct Case
{
    const char *name;
    bool weSend;
    int cancelInFile; // 1 or 2 of the batch
    const char *note;
};

const Case cases[] = {
    {"SendInTheSecondFile", true, 2, "Sent whole before the end: a.bin."},
    {"ReceiveInTheSecondFile", false, 2, "Received whole and kept: a.bin."},
    {"SendInTheFirstFile", true, 1, ""},
    {"ReceiveInTheFirstFile", false, 1, ""},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// A file that takes seconds on a pty, so that the Cancel comes while it runs; and a small one.
constexpr int BigBytes = 16 << 20;
constexpr int SmallBytes = 3000;
// The batch up to its Cancel, on a busy machine.
constexpr int ReachedWithinMs = 60000;

class TransferKept : public ConnectTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        ASSERT_TRUE(ourDir.isValid() && peerDir.isValid());
    }

    QTemporaryDir ourDir;
    QTemporaryDir peerDir;
};

TEST_P(TransferKept, TheStatusBarNamesTheFilesAUserCancelKept)
{
    const Case &c = GetParam();
    const QByteArray first = FileBytes::random(c.cancelInFile == 2 ? SmallBytes : BigBytes, 1);
    const QByteArray second = FileBytes::random(BigBytes, 2);
    const QString sending = c.weSend ? ourDir.path() : peerDir.path();
    FileBytes::write(sending + "/a.bin", first);
    FileBytes::write(sending + "/b.bin", second);
    connectSerial();
    LrzszProcess tool;
    if (c.weSend) {
        ASSERT_TRUE(tool.startOnFd("rb", {"-b", "-q"}, peerDir.path(), pty.masterFd()));
        ASSERT_TRUE(window->transfer().SendFiles(
            {ourDir.filePath("a.bin"), ourDir.filePath("b.bin")}, ModemState::YMODEM));
    } else {
        ASSERT_TRUE(
            tool.startOnFd("sb", {"-b", "-q", "a.bin", "b.bin"}, peerDir.path(), pty.masterFd()));
        ASSERT_TRUE(window->transfer().ReceiveFiles(ourDir.path(), ModemState::YMODEM));
    }
    // Where the batch is, as the window hears it.
    QVariantMap shown;
    const QMetaObject::Connection hearing =
        QObject::connect(window->fileTransfer().xm(), &multiModem::userInterfaceUpdate, window,
                         [&](const QList<QVariantMap> &batch) {
                             for (const QVariantMap &report : batch) {
                                 if (report.contains("Status"))
                                     shown = report;
                             }
                         });
    const auto stopHearing = qScopeGuard([&] { QObject::disconnect(hearing); });
    ASSERT_TRUE(waitLive(
        [&] {
            return shown.value("CurFileNo").toInt() == c.cancelInFile &&
                   shown.value("TotalPackets").toInt() > 1;
        },
        ReachedWithinMs))
        << window->fileTransfer().xm()->logLines().join('\n').toStdString();
    auto *progress = qobject_cast<WinFileXferProgress *>(window->fileTransfer().progressWindow());
    ASSERT_NE(progress, nullptr);
    progress->btnCancel()->click();
    ASSERT_TRUE(waitLive([&] {
        return !window->transfer().FileXferRunning() && !window->fileTransfer().progressWindow();
    }));

    EXPECT_EQ(window->transfer().FileXferStatus(), ModemState::UserCanceled);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
    const QString state = window->labStatus(1)->text();
    EXPECT_EQ(window->transfer().endNote(), QString::fromLatin1(c.note));
    if (*c.note) {
        EXPECT_TRUE(state.endsWith(QStringLiteral(", ") + c.note)) << state.toStdString();
    } else {
        EXPECT_FALSE(state.contains("whole")) << state.toStdString();
    }
    if (c.cancelInFile == 2) {
        const QString receiving = c.weSend ? peerDir.path() : ourDir.path();
        EXPECT_EQ(FileBytes::read(receiving + "/a.bin"), first);
    }
    ASSERT_TRUE(waitLive([&] { return !tool.running(); }, 10000));
    if (!*c.note)
        return;

    // The next transfer's start: its own state only.
    ASSERT_TRUE(waitLive([&] { return !window->transfer().transferActive(); }));
    ASSERT_TRUE(window->transfer().ReceiveFiles(ourDir.filePath("next.bin"), ModemState::XMODEM));
    EXPECT_TRUE(window->transfer().endNote().isEmpty());
    EXPECT_FALSE(window->labStatus(1)->text().contains("whole"));
    window->fileTransfer().cancel();
    EXPECT_TRUE(waitLive([&] { return !window->transfer().transferActive(); }));
}

INSTANTIATE_TEST_SUITE_P(Cancels, TransferKept, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
