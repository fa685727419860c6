// The remote-control server against frames a careless or hostile client sends: settings paths
// that are no settings files, and random frames of every opcode.
#include "FifoGuard.h"
#include "RemoteClient.h"
#include "ServerFixture.h"
#include "UnreadablePaths.h"

#include "servers/OPCodes.h"
#include "servers/Remote_Socket.h"
#include "terminal/window/winTerm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace {

enum : quint8 {
    NewWindow = 20,
    LoadSetting = 21,
    WindowCount = 23,
    WindowIdFromName = 25,
    WindowName = 26,
    CloseWindow = 28,
    Quit = 29,
    Success = 255
};

class RemoteHostileTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        port = freePort();
        app().Pref_RemoteSocketEnable = true;
        app().Pref_RemoteSocketPort = port;
        app().InitializeRemoteSocket();
        ASSERT_TRUE(listening(app().remoteSocket()));
        ASSERT_TRUE(client.connectTo(quint16(port)));
        openWindow();
    }

    QByteArray ok(quint8 opcode, quint8 window, const QByteArray &data = QByteArray())
    {
        const RemoteClient::Answer answer = client.request(opcode, window, data);
        EXPECT_TRUE(answer.arrived) << int(opcode);
        EXPECT_EQ(answer.ack, Success) << int(opcode) << " " << data.toStdString();
        return answer.data;
    }

    int port = 0;
    RemoteClient client;
};

// How many random frames of each opcode a run sends; a long campaign (under the sanitizers)
// asks for more.
int framesPerOpcode()
{
    const int asked = qEnvironmentVariableIntValue("BRENVALE_RANDOM_FRAMES");
    return asked > 0 ? asked : 6;
}

// Random frames of one opcode: data of the kinds its operation reads (paths among files that
// are no settings, numbers, flags, names, pairs, junk), for windows that exist and some that do
// not. Junk never holds a '/', so no frame names a path outside the test's folder.
class FrameMaker
{
public:
    FrameMaker(const UnreadablePaths &paths, QRandomGenerator &random)
        : mPaths(paths)
        , mRandom(random)
    {
        mGood = paths.dir.filePath("good.BrenvaleSettings");
        QFile file(mGood);
        if (file.open(QIODevice::WriteOnly))
            file.write("BaudRate = 19200\n");
    }

    QByteArray frame(quint8 opcode)
    {
        static const quint8 windows[] = {0, 1, 2, 3, 255};
        const quint8 window =
            mRandom.bounded(4) == 0 ? quint8(mRandom.bounded(256)) : windows[mRandom.bounded(5)];
        return RemoteClient::frame(quint8(mRandom.bounded(256)), opcode, window, data(opcode));
    }

private:
    QByteArray data(quint8 opcode)
    {
        switch (mRandom.bounded(7)) {
        case 0:
            return QByteArray();
        case 1:
            return QByteArray::number(qint64(mRandom.bounded(600)) - 100);
        case 2:
            return mRandom.bounded(2) ? "True" : "False";
        case 3:
            return path(opcode).toUtf8();
        case 4:
            return names[mRandom.bounded(int(std::size(names)))] + QByteArray(1, '\0') +
                   QByteArray::number(mRandom.bounded(100000));
        case 5:
            return QByteArray("Untitled_") + QByteArray::number(mRandom.bounded(5));
        default:
            return junk();
        }
    }
    QString path(quint8 opcode)
    {
        QStringList choices = {mGood,
                               mPaths.folder,
                               mPaths.fifo,
                               QStringLiteral("/dev/zero"),
                               mPaths.dir.filePath("missing.BrenvaleSettings"),
                               mPaths.dir.filePath("out.txt")};
        // Only loading stops at the size; other operations would read the whole file.
        if (opcode == LoadSetting)
            choices << mPaths.large;
        return choices.at(mRandom.bounded(int(choices.size())));
    }
    QByteArray junk()
    {
        QByteArray bytes(int(mRandom.bounded(48)), '\0');
        for (char &c : bytes)
            c = char(mRandom.bounded(256));
        bytes.replace('/', '_');
        return bytes;
    }

    static constexpr const char *names[] = {"BaudRate",      "LocalEcho", "TerminalMode",
                                            "CaptureFormat", "DataBits",  "NoSuchKey"};
    const UnreadablePaths &mPaths;
    QRandomGenerator &mRandom;
    QString mGood;
};

} // namespace

// A path that exists but cannot be read as settings answers -1 and leaves no window behind:
// the next lookups by index and by name find only the windows that are open.
TEST_F(RemoteHostileTest, LoadingWhatIsNoSettingsFileLeavesNoWindowBehind)
{
    const UnreadablePaths paths;
    for (const QString &path : paths.all()) {
        EXPECT_EQ(ok(LoadSetting, 0, path.toUtf8()), "-1") << path.toStdString();
        EXPECT_EQ(ok(WindowCount, 0), "1") << path.toStdString();
        TerminalFactory::flushDeletes();
        EXPECT_EQ(ok(WindowName, 0, "1"), "") << path.toStdString();
        EXPECT_EQ(ok(WindowName, 0, "0"), "Untitled_0");
        EXPECT_EQ(ok(WindowIdFromName, 0, QFileInfo(path).fileName().toUtf8()), "-1");
        EXPECT_EQ(ok(WindowCount, 0), "1");
    }
    EXPECT_EQ(app().mTerminalStore->Count(), 1);
}

// Random frames of every opcode, pipelined, with settings paths among them that are no
// settings files: every frame is answered in order and the window list stays whole.
TEST_F(RemoteHostileTest, RandomFramesOfEveryOpcodeAreAllAnswered)
{
    const UnreadablePaths paths;
    QRandomGenerator random(43);
    FrameMaker maker(paths, random);
    QList<quint8> opcodes;
    for (int code = 0; code < 256; ++code) {
        const bool known = !OPCodes::Name(quint8(code)).startsWith("Unknown");
        // Quitting would end the run; codes no request uses stand for all unknown ones.
        if (code != Quit && (known || code % 37 == 0))
            opcodes.append(quint8(code));
    }
    QList<quint8> order;
    for (quint8 code : std::as_const(opcodes))
        order.append(QList<quint8>(framesPerOpcode(), code));
    std::shuffle(order.begin(), order.end(), std::mt19937(43));
    constexpr int batch = 16;
    for (qsizetype at = 0; at < order.size(); at += batch) {
        // New windows come as asked, but the run keeps their number small.
        while (engine().WindowCount() > 6)
            client.request(CloseWindow, quint8(engine().WindowID(engine().WindowCount() - 1)));
        QByteArray frames;
        const qsizetype n = qMin<qsizetype>(batch, order.size() - at);
        for (qsizetype i = 0; i < n; ++i)
            frames += maker.frame(order.at(at + i));
        client.sendRaw(frames);
        for (qsizetype i = 0; i < n; ++i) {
            const RemoteClient::Answer answer = client.waitForAnswer(30000);
            ASSERT_TRUE(answer.arrived)
                << "frame " << at + i << " opcode " << int(order.at(at + i));
            EXPECT_EQ(answer.window, 255);
        }
        TerminalFactory::flushDeletes();
        const int count = engine().WindowCount();
        for (int index = 0; index < count; ++index)
            EXPECT_GE(engine().WindowID(index), 0);
    }
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.request(30, 0).ack, Success);
}

// A capture onto a FIFO that no one reads, or onto a device, is refused at once, and the
// server answers on; a regular file and a new one are taken.
TEST_F(RemoteHostileTest, CaptureOntoAFifoOrADeviceIsRefusedWithoutWaiting)
{
    enum : quint8 { CaptureStart = 91, CaptureStop = 94, CaptureAppend = 95 };
    QTemporaryDir dir;
    const QString fifo = dir.filePath("capture.txt");
    const FifoGuard guard(fifo, 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ok(CaptureStart, 0, fifo.toUtf8()), "False");
    EXPECT_EQ(ok(CaptureAppend, 0, fifo.toUtf8()), "False");
    EXPECT_EQ(ok(CaptureStart, 0, "/dev/null"), "False");
    EXPECT_EQ(ok(CaptureAppend, 0, dir.path().toUtf8()), "False");
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(guard.released());
    EXPECT_EQ(ok(30, 0), "2.4.0.3.0.1425");
    const QByteArray file = dir.filePath("new.txt").toUtf8();
    EXPECT_EQ(ok(CaptureStart, 0, file), "True");
    ok(CaptureStop, 0);
    EXPECT_EQ(ok(CaptureAppend, 0, file), "True");
    ok(CaptureStop, 0);
}
