// The run of a transfer: its checks of the request, the batch around the sender and the receiver,
// and the names that received files get.
#include "FileBytes.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A YMODEM sender that announces the given header texts, each followed by one data block.
struct ScriptedBatch
{
    struct File
    {
        QByteArray header;
        QByteArray data;
    };
    QList<File> files;
    int file = 0;
    enum { WaitStart, HeaderSent, DataSent, EotSent, Done } phase = WaitStart;

    // The receiver can write several bytes at once, such as an ACK and the "C" for the next block,
    // so each byte moves the phase on by itself and the replies are joined into one write.
    QByteArray react(const QByteArray &got)
    {
        QByteArray out;
        for (const char c : got)
            out += onByte(c);
        return out;
    }
    QByteArray onByte(char c)
    {
        // One file runs through C, header, C, data, ACK, EOT, ACK. A byte that the phase does not
        // wait for gets no reply, so the ACK ahead of the second C passes without effect and a NAK
        // resends nothing.
        switch (phase) {
        case WaitStart:
            if (c != 'C')
                return {};
            phase = HeaderSent;
            // Once the files are used up, the block goes out with an empty header, which ends a
            // YMODEM batch.
            return crcBlock(0, file < files.size() ? files.at(file).header : QByteArray());
        case HeaderSent:
            if (c != 'C')
                return {};
            phase = DataSent;
            return crcBlock(1, files.at(file).data);
        case DataSent:
            phase = c == 0x06 ? EotSent : phase;
            return c == 0x06 ? QByteArray("\x04") : QByteArray();
        case EotSent:
            if (c == 0x06) {
                ++file;
                phase = WaitStart;
            }
            return {};
        case Done:
            break;
        }
        return {};
    }
};

TEST(ModemRun, RequestChecks)
{
    QTemporaryDir dir;
    const QString file = FileBytes::write(dir.filePath("f"), "data");
    struct Case
    {
        const char *name;
        int task;
        int mode;
        QStringList files;
        QStringList log;
    };
    // Mode 4 receives into a folder and the modes below it into a file path, so one folder is
    // refused in mode 3 and a file in mode 4. Linux lets nobody, root included, create a file in
    // /proc/self, so that case does not depend on the user who runs the tests.
    const Case cases[] = {
        {"no file", ModemState::SendTask, 1, {}, {"recv: No file specified"}},
        {"empty entry", ModemState::ReceiveTask, 1, {""}, {"recv: Folderitem is nil"}},
        {"raw send", ModemState::SendTask, 0, {file}, {"send: Invalid mode"}},
        {"unknown send mode", ModemState::SendTask, 5, {file}, {"send: Invalid mode"}},
        {"raw receive", ModemState::ReceiveTask, 0, {file}, {"recv: Invalid mode: 0"}},
        {"no task", ModemState::NoTask, 1, {file}, {"Invalid task: 0"}},
        {"folder sent",
         ModemState::SendTask,
         1,
         {dir.path()},
         {"send: " + QFileInfo(dir.path()).fileName() + " is a directory"}},
        {"missing file sent",
         ModemState::SendTask,
         2,
         {dir.filePath("none")},
         {"send: TextInputStream is nil",
          "send: none could not be opened: No such file or directory"}},
        {"receive into a folder",
         ModemState::ReceiveTask,
         3,
         {dir.path()},
         {"recv: " + QFileInfo(dir.path()).fileName() + " is a directory"}},
        {"batch into a file", ModemState::ReceiveTask, 4, {file}, {"recv: f is not a directory"}},
        {"batch into a folder that cannot be written",
         ModemState::ReceiveTask,
         4,
         {"/proc/self"},
         {"recv: TextOutputStream is nil",
          "recv: the folder /proc/self cannot be written: No such file or directory"}},
        // The report names the folder.
        {"unwritable target",
         ModemState::ReceiveTask,
         1,
         {dir.filePath("no/such/dir/x")},
         {"recv: TextOutputStream is nil", "recv: the folder " + dir.filePath("no/such/dir") +
                                               " cannot be written: No such file or directory"}},
    };
    // A peer that the user started may wait for us: however the request fails, it is told.
    const QByteArray cancel = QByteArray(8, 0x18) + QByteArray(8, '\b');
    for (const Case &c : cases) {
        ModemEnd end(c.mode);
        end.state.mTask = c.task;
        end.state.mFiles = c.files;
        // This peer has no react, so a failure can come only from the checks of the request and
        // not from an answer on the line.
        ScriptedPeer silent;
        VirtualLine(end, silent).run();
        EXPECT_EQ(end.state.Status, ModemState::Failed) << c.name;
        EXPECT_EQ(end.state.Log, c.log + QStringList{"Aborting. Sending 8 x CAN"}) << c.name;
        QList<QVariantMap> snapshots;
        for (const QVariantMap &post : std::as_const(end.posts)) {
            if (post.contains("Mode"))
                snapshots.append(post);
        }
        // Starting is posted before the checks and Failed after them. ASSERT, because first() and
        // last() need entries; when it fails it leaves the whole test, so the later cases do not
        // run.
        ASSERT_EQ(snapshots.size(), 2) << c.name;
        EXPECT_EQ(snapshots.first().value("Status").toInt(), ModemState::Starting) << c.name;
        EXPECT_EQ(snapshots.last().value("Status").toInt(), ModemState::Failed) << c.name;
        // The abort line is logged after the reason, yet the reason has to stay the last message,
        // or the user would learn only that the transfer was aborted.
        EXPECT_EQ(end.lastMsg(), c.log.constLast()) << c.name;
        // The whole output is compared: eight CAN and eight backspaces, 16 bytes, with no request
        // or block ahead of them.
        EXPECT_EQ(end.writtenBytes(), cancel) << c.name;
    }
}

TEST(ModemRun, SnapshotCarriesItsKeys)
{
    ModemState state;
    state.mMode = 4;
    state.mTask = 2;
    state.AddLog("first");
    state.AddLog("last");
    const QVariantMap snapshot = state.GetSnapshot();
    // QVariantMap keeps its keys sorted, so this list is alphabetical and a key added to the
    // snapshot has to be entered at its sorted place.
    EXPECT_EQ(
        snapshot.keys(),
        QStringList({"CRCmode", "CurFileName", "CurFileNo", "CurFileSize", "CurPacketSize",
                     "EndUnconfirmed", "ErrorCount", "FilePackets", "KeptFiles", "LastMsg", "Mode",
                     "NumFiles", "PacketSize", "Status", "SuccessCount", "Task", "TotalPackets"}));
    EXPECT_EQ(snapshot.value("LastMsg").toString(), "last");
    // A state that has logged nothing gives an empty text; there is no last entry to take.
    EXPECT_EQ(ModemState().GetSnapshot().value("LastMsg").toString(), "");
}

TEST(ModemRun, XmodemSendTakesOnlyTheFirstFile)
{
    QTemporaryDir dir;
    ModemEnd sender(ModemState::XMODEM);
    ModemEnd receiver(ModemState::XMODEM);
    sender.send({FileBytes::write(dir.filePath("1"), "one"),
                 FileBytes::write(dir.filePath("2"), "two"),
                 FileBytes::write(dir.filePath("3"), "three")});
    receiver.receive(dir.filePath("out"));
    VirtualLine(sender, receiver).run();
    // "one" fills 3 of the 128 bytes of its block. XMODEM sends no length, so the receiver cannot
    // tell padding from data and the 125 bytes of SUB stay.
    EXPECT_EQ(FileBytes::read(dir.filePath("out")), "one" + QByteArray(125, 0x1A));
    EXPECT_EQ(sender.state.numFiles, 1);
    EXPECT_EQ(sender.state.mFileNo, 1);
    EXPECT_EQ(receiver.state.numFiles, 0);
    EXPECT_EQ(receiver.state.mFileNo, 1);
}

// A file of a batch that cannot be opened ends the send there as a failure that names it: the
// receiver is told with the cancel sequence, never with the block that ends a batch (which says
// that all went well), and the report names the files that went whole before.
TEST(ModemRun, AYmodemBatchEndsAtAFileThatCannotBeOpened)
{
    QTemporaryDir source;
    QTemporaryDir target;
    ModemEnd sender(ModemState::YMODEM);
    ModemEnd receiver(ModemState::YMODEM);
    sender.send({FileBytes::write(source.filePath("a"), "A"), source.filePath("gone"),
                 FileBytes::write(source.filePath("c"), "C")});
    receiver.receive(target.path());
    VirtualLine(sender, receiver).run();
    EXPECT_EQ(sender.state.Status, ModemState::Failed);
    EXPECT_EQ(sender.lastMsg(), "send: gone could not be opened: No such file or directory");
    EXPECT_EQ(sender.result().value("KeptFiles").toStringList(), QStringList({"a"}));
    EXPECT_FALSE(sender.state.Log.contains("Sending NUL filename"));
    // A cancel from the other side is no failure of the receiver's own, but it does not give the
    // count of files either: Status is 0 although one file arrived, and KeptFiles is what names
    // it.
    EXPECT_EQ(receiver.state.Status, 0);
    EXPECT_EQ(receiver.result().value("KeptFiles").toStringList(), QStringList({"a"}));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList({"a"}));

    // The same with no file sent before the one that cannot be opened. The target folder is
    // shared, so its listing still holds the "a" of the first run.
    ModemEnd none(ModemState::YMODEM);
    ModemEnd other(ModemState::YMODEM);
    none.send({source.filePath("gone")});
    other.receive(target.path());
    VirtualLine(none, other).run();
    EXPECT_EQ(none.state.Status, ModemState::Failed);
    EXPECT_FALSE(none.state.Log.contains("Sending NUL filename"));
    EXPECT_EQ(other.state.Status, 0);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList({"a"}));
}

TEST(ModemRun, AnnouncedNamesStayInsideTheFolder)
{
    QTemporaryDir outside;
    QTemporaryDir target;
    // The receiver gets a subfolder, so that a name that climbed out with ".." would land in
    // target, where the check after the run can find it.
    const QString inside = target.filePath("in");
    QDir().mkpath(inside);
    ScriptedBatch script;
    // A header text is the name, a NUL and the length in decimal. A string literal would end at
    // that NUL, so it is appended to a QByteArray here and in the entries below.
    const QByteArray evil = "../escaped";
    script.files = {{evil + '\0' + "5", "12345"},
                    {"/tmp/passwd" + QByteArray(1, '\0') + "3", "abc"},
                    {"with blank\x01.txt" + QByteArray(1, '\0') + "2", "hi"},
                    {".." + QByteArray(1, '\0') + "1", "x"},
                    {"long.bin" + QByteArray(1, '\0'), "padded"}};
    ModemEnd receiver(ModemState::YMODEM);
    receiver.receive(inside);
    ScriptedPeer peer;
    peer.react = [&](const QByteArray &got, qint64) { return script.react(got); };
    VirtualLine(receiver, peer).run();

    // The file announced as ".." counts too: an unusable name costs a file its name, not its
    // contents.
    EXPECT_EQ(receiver.state.Status, 5);
    EXPECT_FALSE(QFile::exists(target.filePath("escaped")));
    // Only the last part of the announced path is used, and the announced length of 5 cuts the
    // padding off the block.
    EXPECT_EQ(FileBytes::read(inside + "/escaped"), "12345");
    EXPECT_EQ(FileBytes::read(inside + "/passwd"), "abc");
    EXPECT_EQ(FileBytes::read(inside + "/with blank_.txt"), "hi");
    // No length announced: the padding stays.
    EXPECT_EQ(FileBytes::read(inside + "/long.bin"), "padded" + QByteArray(122, 0x1A));
    const QStringList files = QDir(inside).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 5);
    // ".." is no name: that file keeps its temporary one.
    EXPECT_EQ(files.filter("ymodem_temp_").size(), 1);
}

TEST(ModemRun, ExistingNamesAreNeverReplaced)
{
    QTemporaryDir target;
    FileBytes::write(target.filePath("a.txt"), "old");
    // A link that points nowhere counts as taken too.
    QFile::link(target.filePath("nowhere"), target.filePath("b.txt"));
    ScriptedBatch script;
    script.files = {{"a.txt" + QByteArray(1, '\0') + "3", "new"},
                    {"b.txt" + QByteArray(1, '\0') + "1", "b"}};
    ModemEnd receiver(ModemState::YMODEM);
    receiver.receive(target.path());
    ScriptedPeer peer;
    peer.react = [&](const QByteArray &got, qint64) { return script.react(got); };
    VirtualLine(receiver, peer).run();
    EXPECT_EQ(FileBytes::read(target.filePath("a.txt")), "old");
    // A taken name gets "__" and the temporary name appended. Both files carry the same time, so
    // the announced name in front keeps them apart.
    EXPECT_EQ(FileBytes::read(target.filePath("a.txt__ymodem_temp_2024-03-05 14-07-09")), "new");
    // QFile::exists() follows links, so it says false for b.txt itself before the run. A file at
    // "nowhere" would mean that the receiver had written through the link.
    EXPECT_FALSE(QFile::exists(target.filePath("nowhere")));
    EXPECT_EQ(FileBytes::read(target.filePath("b.txt__ymodem_temp_2024-03-05 14-07-09")), "b");
}

TEST(ModemRun, TemporaryFilesAreMadeAfresh)
{
    QTemporaryDir target;
    // Something of the temporary name is there already: it stays as it is.
    QFile::link(target.filePath("elsewhere"), target.filePath("ymodem_temp_2024-03-05 14-07-09"));
    ScriptedBatch script;
    script.files = {{"f" + QByteArray(1, '\0') + "1", "1"}};
    ModemEnd receiver(ModemState::YMODEM);
    receiver.receive(target.path());
    ScriptedPeer peer;
    peer.react = [&](const QByteArray &got, qint64) { return script.react(got); };
    VirtualLine(receiver, peer).run();
    EXPECT_EQ(receiver.state.Status, 1);
    EXPECT_EQ(FileBytes::read(target.filePath("f")), "1");
    EXPECT_FALSE(QFile::exists(target.filePath("elsewhere")));
    // The receiver had to choose another temporary name. exists() would be false for a link that
    // points nowhere, so isSymLink() looks at the link itself.
    EXPECT_TRUE(QFileInfo(target.filePath("ymodem_temp_2024-03-05 14-07-09")).isSymLink());
}

} // namespace
