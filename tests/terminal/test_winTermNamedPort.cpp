/*
 * Opens a window's serial port through a symbolic link and checks what the user is asked. The
 * first test links to the far side of a pty and runs connect, one write each way, disconnect and a
 * port scan three times over. The second uses a path that leads to no terminal and expects a
 * closed port and one recorded dialog.
 */
#include "ConnectFixture.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowConnection.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

// A pty reached through a link the user names, as socat makes them: every connect opens it
// without a question, before and after re-scans, and data flows both ways.
TEST_F(ConnectTest, ANamedTerminalPathConnectsWithoutAQuestionEveryTime)
{
    PtyPair other;
    ASSERT_TRUE(other.isValid());
    QTemporaryDir dir;
    const QString link = dir.path() + "/x";
    ASSERT_TRUE(QFile::link(other.slavePath(), link));
    window->core().settings().connection.PortName = link;
    for (int round = 0; round < 3; ++round) {
        window->connection().DoConnect();
        ASSERT_TRUE(window->core().link().PortOpen) << round;
        EXPECT_TRUE(factory.dialogs().entries().isEmpty()) << round;
        ASSERT_TRUE(other.writeMaster("ping\n"));
        EXPECT_TRUE(waitFor([&] {
            window->connection().ConnectionTimerAction();
            // The received text is kept across reconnects, so the count of pings grows to 1, 2 and
            // 3.
            return receivedText().count("ping") == round + 1;
        }));
        window->tPort()->Write("pong");
        EXPECT_EQ(other.readMaster(4), QByteArray("pong"));
        window->connection().DoDisconnect();
        ASSERT_FALSE(window->core().link().PortOpen);
        // The flag is true only in round 1, so the connects of rounds 1 and 2 each follow a
        // different kind of scan.
        factory.app().GetSerialPorts(false, round == 1);
    }
    EXPECT_GE(factory.app().GetPortNumber(link), 0);
}

TEST_F(ConnectTest, APathThatIsNoTerminalStillAsks)
{
    QTemporaryDir dir;
    const QString link = dir.path() + "/null";
    ASSERT_TRUE(QFile::link("/dev/null", link));
    for (const QString &path : {QString("/dev/null"), link}) {
        // Emptied for each path, so that the single entry expected below belongs to this connect.
        factory.dialogs().clear();
        window->core().settings().connection.PortName = path;
        window->connection().DoConnect();
        EXPECT_FALSE(window->core().link().PortOpen);
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_EQ(shown.size(), 1) << path.toStdString();
        EXPECT_EQ(shown.at(0).value("message").toString(),
                  "The current serial port selection is not valid.");
    }
}
