// The real program with both servers switched on in its preferences file, driven from outside.
#include "ProgramRun.h"
#include "RemoteClient.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void writePrefs(const QString &folder, const QString &entries)
{
    QDir().mkpath(folder);
    QFile file(folder + "/Brenvale_Prefs.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(entries.toUtf8());
}

QString entry(const char *key, const QString &value)
{
    return QStringLiteral("<key>%1</key><string>%2</string>").arg(QLatin1String(key), value);
}

// One form post on a connection of its own; the whole reply.
QByteArray post(int port, const QByteArray &body)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    (void)QTest::qWaitFor(
        [&] {
            reply += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    return reply + socket.readAll();
}

} // namespace

TEST(ServersProgram, BothServersRunFromThePreferencesAndQuitEndsTheProgram)
{
    TempConfigHome home;
    const int remotePort = freePort();
    const int httpPort = freePort();
    writePrefs(home.appFolder(), entry("Pref_RemoteSocketEnable", "True") +
                                     entry("Pref_RemoteSocketPort", QString::number(remotePort)) +
                                     entry("Pref_HTTPSocketEnable", "True") +
                                     entry("Pref_HTTPSocketPort", QString::number(httpPort)) +
                                     entry("SkipPortEnumeration", "True"));
    ProgramRun program(home.path());
    ASSERT_TRUE(program.start({}));

    RemoteClient remote;
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.connectTo(quint16(remotePort)); }, 20000));
    const RemoteClient::Answer version = remote.request(30, 0);
    EXPECT_EQ(version.ack, 255);
    EXPECT_TRUE(version.data.startsWith("2.4.0")) << version.data.toStdString();

    const QByteArray reply = post(httpPort, "WINID=0&CMD=WindowCount&DATA=");
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.left(200).toStdString();
    EXPECT_EQ(remote.request(23, 0).data, "1"); // the blank window of a first start

    EXPECT_EQ(remote.request(29, 0).ack, 255);
    EXPECT_TRUE(program.waitForExit(20000));
}
