// Every way one of our transfers fails on our side, in each direction, against the real lrzsz
// tools on a pty and over TCP: the disk fills, the target's folder goes, the file to send cannot be
// opened or read. The result is a failure, final at once and naming the file or the folder; the
// tool is told and leaves on it; nothing partial stays; the line takes the next transfer whole.
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "LiveWait.h"
#include "LoopbackLine.h"
#include "LrzszProcess.h"
#include "PaddedCopy.h"
#include "PtyPair.h"

#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Line { Pty, Tcp };
enum class Fault { DiskFull, FolderGone, ReadError, CannotOpen };

// A whole number of blocks of either size: the last block the tool sends is a full one too.
constexpr int SentBytes = 256 * 1024;
// The tools wait ten seconds for a word at each step: one that leaves sooner was told.
constexpr qint64 ToolLeavesWithinMs = 5000;

struct Case
{
    const char *name;
    Fault fault;
    // The file-size limit of a disk that fills: how much of the file fits.
    rlim_t diskBytes = 0;
};

const Case cases[] = {
    {"DiskFullAtTheFirstBlock", Fault::DiskFull, 100},
    {"DiskFullMidway", Fault::DiskFull, SentBytes / 2 + 300},
    {"DiskFullAtTheLastBlock", Fault::DiskFull, SentBytes - 100},
    {"DiskFullBeforeTheStart", Fault::DiskFull, 0},
    {"FolderRemoved", Fault::FolderGone},
    {"ReadError", Fault::ReadError},
    {"FileGone", Fault::CannotOpen},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

using Param = std::tuple<Line, Case, int>;

bool weSend(Fault fault)
{
    return fault == Fault::ReadError || fault == Fault::CannotOpen;
}

// The line's far end: a pty's master side, or a TCP client of the test's own. Either outlives the
// tools that take it over in turn, as a device's line does.
class FarEnd
{
public:
    ~FarEnd()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }

    ::testing::AssertionResult open(Line line, DataConnection &connection)
    {
        if (line == Line::Pty) {
            if (!m_pty.isValid())
                return ::testing::AssertionFailure() << "no pty";
            connection.setDevice(m_pty.slavePath());
            connection.setBaudRate(115200);
            if (!connection.Connect())
                return ::testing::AssertionFailure() << "the pty did not open";
            m_fd = m_pty.masterFd();
            return ::testing::AssertionSuccess();
        }
        const quint16 port = listenOnLoopback(connection);
        if (port == 0)
            return ::testing::AssertionFailure() << "no server";
        m_socket = connectToLoopback(port);
        if (m_socket < 0)
            return ::testing::AssertionFailure() << "no connection to " << port;
        m_fd = m_socket;
        if (!waitLive([&] { return connection.TCPisConnected(); }, 5000))
            return ::testing::AssertionFailure() << "the server took no client";
        return ::testing::AssertionSuccess();
    }

    int fd() const { return m_fd; }
    // What waits there for the next tool to read.
    int unread() const
    {
        int bytes = -1;
        ::ioctl(m_fd, FIONREAD, &bytes);
        return bytes;
    }

private:
    PtyPair m_pty;
    int m_socket = -1;
    int m_fd = -1;
};

class TransferErrorPath : public ::testing::TestWithParam<Param>
{
protected:
    Line line() const { return std::get<0>(GetParam()); }
    const Case &errorCase() const { return std::get<1>(GetParam()); }
    int mode() const { return std::get<2>(GetParam()); }
    bool batch() const { return mode() == ModemState::YMODEM; }

    void SetUp() override
    {
        DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
        ASSERT_TRUE(ourDir.isValid());
        ASSERT_TRUE(farEnd.open(line(), connection));
    }
    void TearDown() override
    {
        transfer.reset();
        connection.Close();
        DataConnection::setPingRunner({});
    }

    // A fresh tool on the line's far end, in a folder of its own (rb refuses a file it has).
    void startTool(const QStringList &arguments, const QByteArray &file = {})
    {
        toolDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(toolDir->isValid());
        if (!file.isNull())
            FileBytes::write(toolDir->filePath("theirs.bin"), file);
        tool = std::make_unique<LrzszProcess>();
        const QString program = arguments.constFirst();
        ASSERT_TRUE(tool->startOnFd(program, arguments.mid(1), toolDir->path(), farEnd.fd()));
    }
    void startSender(const QByteArray &data)
    {
        startTool(batch() ? QStringList{"sb", "-b", "-q", "theirs.bin"}
                          : QStringList{"sx", "-k", "-b", "-q", "theirs.bin"},
                  data);
    }
    void startReceiver()
    {
        startTool(batch() ? QStringList{"rb", "-b", "-q"}
                          : QStringList{"rx", "-c", "-b", "-q", "out.bin"});
    }

    // Ours, with short limits: a tool that was not told would outlast them.
    multiModem &ours(std::optional<int> otherMode = std::nullopt)
    {
        // What came since the last transfer is the window's to show, not the next one's.
        connection.ReadAll();
        transfer = std::make_unique<multiModem>(&connection, otherMode.value_or(mode()), 3, 2);
        QObject::connect(transfer.get(), &multiModem::userInterfaceUpdate, transfer.get(),
                         [this](const QList<QVariantMap> &batch) {
                             for (const QVariantMap &report : batch) {
                                 if (report.contains("Status"))
                                     lastSnapshot = report;
                             }
                         });
        return *transfer;
    }

    // As the window does: the receiver's request that came before the command goes to the send.
    void sendOnRequest(const QString &path)
    {
        ASSERT_TRUE(waitLive([&] { return !connection.LookAhead().isEmpty(); }, 10000))
            << tool->errors().toStdString();
        const QByteArray request = connection.ReadAll();
        multiModem &send = ours();
        send.takeEarlyInput(request);
        send.Send({path});
    }

    // Lets both ends run until ours has ended and the tool has left; notes when each happened.
    ::testing::AssertionResult finish(int timeoutMs = 30000)
    {
        const bool ended = waitLive(
            [&] {
                if (!decidedAt && transfer->decided())
                    decidedAt = clock.elapsed();
                if (!toolGoneAt && !tool->running())
                    toolGoneAt = clock.elapsed();
                return !transfer->isRunning() && !tool->running();
            },
            timeoutMs);
        if (ended)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "ours " << (transfer->isRunning() ? "running" : "ended") << " (status "
               << transfer->Status << "), the tool " << (tool->running() ? "running" : "ended")
               << ": " << tool->errors().toStdString() << "\n"
               << log();
    }

    std::string log() const { return transfer->logLines().join('\n').toStdString(); }

    // Why the transfer failed: the line before the cancel sequence, or the last when none went.
    QString reason() const
    {
        const QStringList lines = transfer->logLines();
        const qsizetype abort = lines.indexOf("Aborting. Sending 8 x CAN");
        if (abort > 0)
            return lines.at(abort - 1);
        return lines.isEmpty() ? QString() : lines.constLast();
    }

    // The next transfer: a small file from a fresh sx, which takes a single CAN left on the line
    // for a cancel and so is the first to show what an end leaves there.
    void nextTransferRunsWhole()
    {
        const QByteArray small = FileBytes::random(3000, 31);
        QTemporaryDir target;
        startTool({"sx", "-k", "-b", "-q", "theirs.bin"}, small);
        decidedAt.reset();
        toolGoneAt.reset();
        ours(ModemState::XMODEM1K).Receive(target.filePath("small.bin"));
        ASSERT_TRUE(finish());
        EXPECT_GT(transfer->Status, 0) << log() << "\nafter:\n" << failedLog;
        EXPECT_EQ(tool->exitCode(), 0) << tool->errors().toStdString() << log();
        EXPECT_TRUE(paddedCopy(FileBytes::read(target.filePath("small.bin")), small)) << log();
    }

    QTemporaryDir ourDir;
    FarEnd farEnd;
    DataConnection connection;
    std::unique_ptr<QTemporaryDir> toolDir;
    std::unique_ptr<LrzszProcess> tool;
    std::unique_ptr<multiModem> transfer;
    QVariantMap lastSnapshot;
    std::string failedLog;
    QElapsedTimer clock;
    std::optional<qint64> decidedAt, toolGoneAt;
};

// The folder goes once half the file is written: on the transfer's thread, between a block and
// its answer, as a look from here would come after the end of a file that fast.
void removeFolderMidway(multiModem &receive, const QString &folder)
{
    receive.post = [deliver = receive.post, folder,
                    removed = false](const QVariantMap &snapshot) mutable {
        const qint64 written = snapshot.value("TotalPackets").toLongLong() *
                               snapshot.value("CurPacketSize").toLongLong();
        if (!removed && written >= SentBytes / 2)
            removed = QDir(folder).removeRecursively();
        deliver(snapshot);
    };
}

TEST_P(TransferErrorPath, FailsNamingWhyTellsTheToolAndLeavesTheLineUsable)
{
    const Fault fault = errorCase().fault;
    const QString folder = ourDir.filePath("in");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = batch() ? folder : QDir(folder).filePath("in.bin");
    QString path; // what we send
    // What the reason names.
    QStringList named;
    if (fault == Fault::ReadError) {
        // Its size reads as nought and its first read fails.
        path = "/proc/self/mem";
        named = {"mem"};
    } else if (fault == Fault::CannotOpen) {
        path = FileBytes::write(ourDir.filePath("gone.bin"), "soon gone");
        ASSERT_TRUE(QFile::remove(path));
        named = {"gone.bin"};
    } else if (fault == Fault::DiskFull) {
        named = {batch() ? "theirs.bin" : "in.bin", QDir::toNativeSeparators(folder)};
    } else {
        named = {QDir::toNativeSeparators(folder)};
    }
    // The tool first: the file-size limit is ours alone.
    const bool sending = weSend(fault);
    if (sending)
        startReceiver();
    else
        startSender(FileBytes::random(SentBytes, 30));

    clock.start();
    std::unique_ptr<FileSizeLimit> disk;
    if (sending) {
        sendOnRequest(path);
    } else {
        if (fault == Fault::DiskFull)
            disk = std::make_unique<FileSizeLimit>(errorCase().diskBytes);
        multiModem &receive = ours();
        if (fault == Fault::FolderGone)
            removeFolderMidway(receive, folder);
        receive.Receive(target);
    }
    ASSERT_TRUE(waitLive([&] { return transfer->decided(); }, 30000)) << log();
    disk.reset();
    ASSERT_TRUE(finish());

    // Failed, and final from the moment it was decided.
    EXPECT_EQ(transfer->Status, ModemState::Failed) << log();
    EXPECT_EQ(lastSnapshot.value("Status").toLongLong(), qint64(ModemState::Failed)) << log();
    const QString why = reason();
    EXPECT_EQ(lastSnapshot.value("LastMsg").toString(), why) << log();
    for (const QString &name : named)
        EXPECT_TRUE(why.contains(name)) << name.toStdString() << " not in: " << why.toStdString();
    if (fault == Fault::DiskFull) {
        // It ended at the block that did not fit.
        EXPECT_EQ(lastSnapshot.value("TotalPackets").toLongLong(),
                  qint64(errorCase().diskBytes) / lastSnapshot.value("CurPacketSize").toLongLong())
            << log();
    }

    // The tool was told after the result and left on it, long before its own time-outs. A sender
    // whose end we answered before the folder turned out gone had the whole file acknowledged:
    // sx has left by then, and sb, told as it waits to end its batch, leaves content.
    const bool toolHadLeft = fault == Fault::FolderGone && !batch();
    const bool toolFails = fault != Fault::FolderGone;
    ASSERT_TRUE(decidedAt && toolGoneAt);
    EXPECT_TRUE(tool->exitedNormally());
    EXPECT_EQ(tool->exitCode() != 0, toolFails) << tool->errors().toStdString() << log();
    EXPECT_EQ(transfer->logLines().contains("Aborting. Sending 8 x CAN"), !toolHadLeft) << log();
    if (!toolHadLeft) {
        EXPECT_FALSE(transfer->logLines().join('\n').contains("No CAN sent")) << log();
        EXPECT_LE(*decidedAt, *toolGoneAt);
        EXPECT_LT(*toolGoneAt - *decidedAt, ToolLeavesWithinMs) << log();
    }

    // Nothing is left of the file that did not come whole, on either side.
    if (fault == Fault::FolderGone) {
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    const QDir targetFolder(sending ? toolDir->path() : folder);
    const QStringList left = targetFolder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // What we told the tool, it read before it left: nothing of it waits for the next one.
    EXPECT_EQ(farEnd.unread(), 0) << log();
    RecordProperty("ResultMs", int(*decidedAt));
    RecordProperty("ToolGoneAfterResultMs", int(*toolGoneAt - *decidedAt));

    failedLog = log();
    nextTransferRunsWhole();
}

std::string caseName(const ::testing::TestParamInfo<Param> &info)
{
    return std::string(std::get<0>(info.param) == Line::Pty ? "Pty" : "Tcp") +
           (std::get<2>(info.param) == ModemState::YMODEM ? "Ymodem" : "Xmodem1k") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferErrorPath,
    ::testing::Combine(::testing::Values(Line::Pty, Line::Tcp), ::testing::ValuesIn(cases),
                       ::testing::Values(int(ModemState::XMODEM1K), int(ModemState::YMODEM))),
    caseName);

} // namespace
