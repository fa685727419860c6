// Send File(s)... from a window to the real rb, with a device that prints a banner while the
// user picks the file: the banner is shown as any data, and the send goes through.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "core/TerminalCore.h"

#include "common/FileChooser.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class WindowSendStart : public ConnectTest
{
protected:
    void TearDown() override
    {
        FileChooser::setResponder({});
        ConnectTest::TearDown();
    }

    QTemporaryDir dir;
};

TEST_F(WindowSendStart, ABannerWhileTheFileIsChosenIsShownAndRbGetsTheFile)
{
    connectSerial();
    window->ConnectionTimer()->start(); // the window reads the line on its tick, as it runs
    const QByteArray data = FileBytes::random(6000, 21);
    const QString source = FileBytes::write(dir.filePath("fw.bin"), data);
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    const QByteArray banner = "U-Boot 2024.01 (Jan 01 2024 - 00:00:00)\r\nHit any key\r\n";
    LrzszProcess rb;
    FileChooser::setResponder([&](FileChooser::Kind, const FileChooser::Words &, const QString &) {
        pty.writeMaster(banner);
        EXPECT_TRUE(waitFor(
            [&] { return window->core().counters().ByteCountRX >= quint64(banner.size()); }));
        // The user types rb's command on the device just before choosing the file.
        EXPECT_TRUE(rb.startOnFd("rb", {"-b", "-q"}, target, pty.masterFd()));
        return source;
    });
    window->core().settings().transfer.FileXferMode = 4;
    ASSERT_TRUE(window->MenuItemAction("ConnectionSendFiles"));
    ASSERT_NE(window->fileTransfer().xm(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !rb.running(); }, 60000))
        << window->fileTransfer().xm()->logLines().join('\n').toStdString();
    EXPECT_EQ(rb.exitCode(), 0) << rb.errors().toStdString();
    EXPECT_EQ(FileBytes::read(target + "/fw.bin"), data);
    const QString log = window->fileTransfer().xm()->logLines().join('\n');
    EXPECT_TRUE(log.contains("Transmission successful")) << log.toStdString();
    // No banner byte was taken for rb's first request. Until rb is up the sender hears nothing
    // and says so each second ("got TIMEOUT"), as often as a busy machine makes rb late; and
    // rb's own time-outs on such a machine may have a block sent again, which the file's
    // bytes above cover.
    const QStringList starts =
        window->fileTransfer().xm()->logLines().filter("send error: expected NAK, CRC, EOT or CAN");
    EXPECT_EQ(starts.size(), starts.filter(QRegularExpression("got TIMEOUT$")).size())
        << log.toStdString();
    EXPECT_TRUE(window->core().RXBuffer()->Data().startsWith(banner))
        << receivedText().toStdString();
    // rb leaves without answering the block that ends the batch: no need to wait for that.
    window->fileTransfer().xm()->cancel();
    EXPECT_TRUE(waitFor([&] { return !window->transfer().transferActive(); }, 10000));
}

} // namespace
