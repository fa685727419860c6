// The real program with both servers switched on in its preferences file, driven from outside.
#include "ByteNames.h"
#include "FreePort.h"
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "RemoteClient.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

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

// Both servers on, on the ports given; no port search at start.
void writeBothServers(const QString &folder, int remotePort, int httpPort)
{
    writePrefs(folder, entry("Pref_RemoteSocketEnable", "True") +
                           entry("Pref_RemoteSocketPort", QString::number(remotePort)) +
                           entry("Pref_HTTPSocketEnable", "True") +
                           entry("Pref_HTTPSocketPort", QString::number(httpPort)) +
                           entry("SkipPortEnumeration", "True"));
}

// One form post on a connection of its own; the whole reply. A client that half-closes shuts its
// sending side right after the request (as "printf ... | nc -q0" does).
enum class Close { Whole, Half };

QByteArray post(int port, const QByteArray &body, Close close = Close::Whole)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    if (close == Close::Half) {
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    }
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
    writeBothServers(home.appFolder(), remotePort, httpPort);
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

namespace {

// The result text of the HTTP server's answer page.
QByteArray pageResult(const QByteArray &reply)
{
    const QByteArray open = "<pre id=\"response\">";
    const qsizetype start = reply.indexOf(open);
    const qsizetype end = reply.indexOf("</pre>", start);
    return start < 0 || end < 0 ? QByteArray("(no result page)")
                                : reply.mid(start + open.size(), end - start - open.size());
}

// Bytes as a D-Bus byte array in gdbus's notation.
QString byteArrayItem(const QByteArray &bytes)
{
    QStringList items;
    for (const char byte : bytes)
        items << QStringLiteral("0x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    return QStringLiteral("<[byte %1]>").arg(items.join(", "));
}

} // namespace

// A settings file whose name holds bytes that are no UTF-8 loads and is saved back by its name
// through each way in: remote-control frames and HTTP form data carry the name's bytes as they
// are, a scripting event carries them as bytes (ay).
TEST(ServersProgram, ASettingsFileNamedInBytesThatAreNoUtf8LoadsAndSavesByName)
{
    TempConfigHome home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    LoopbackServer peer(false);
    const ByteNames::TempFolder dir;
    const int remotePort = freePort();
    const int httpPort = freePort();
    writeBothServers(home.appFolder(), remotePort, httpPort);
    ProgramRun program(home.path());
    program.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(program.start({}));
    RemoteClient remote;
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.connectTo(quint16(remotePort)); }, 20000));

    struct Way
    {
        const char *name;
        std::function<QByteArray(const QByteArray &path)> load;
        std::function<QByteArray(const QByteArray &id, const QByteArray &path)> save;
    };
    const Way ways[] = {
        {"remote control", [&](const QByteArray &path) { return remote.request(21, 0, path).data; },
         [&](const QByteArray &id, const QByteArray &path) {
             return remote.request(22, quint8(id.toInt()), path).data;
         }},
        {"HTTP",
         [&](const QByteArray &path) {
             return pageResult(
                 post(httpPort, "WINID=0&CMD=LoadSetting&DATA=" + path.toPercentEncoding()));
         },
         [&](const QByteArray &id, const QByteArray &path) {
             return pageResult(post(
                 httpPort, "WINID=" + id + "&CMD=SaveSetting&DATA=" + path.toPercentEncoding()));
         }},
        {"scripting event",
         [&](const QByteArray &path) {
             return bus.scriptingEvent("load", "[" + byteArrayItem(path) + "]").toUtf8();
         },
         [&](const QByteArray &id, const QByteArray &path) {
             return bus.scriptingEvent("save", "[<" + id + ">, " + byteArrayItem(path) + "]")
                 .toUtf8();
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // A folder of its own for each way: the file is new to the program each time.
        const QByteArray folder = dir.path() + '/' + way.name;
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        const QByteArray path = folder + '/' + ByteNames::settingsName();
        ASSERT_TRUE(
            ByteNames::write(path, "Port = TCP:127.0.0.1:" + QByteArray::number(peer.port()) +
                                       "\nAutoConnect = true\n"));
        const int clients = peer.clientCount();

        const QByteArray loaded = way.load(path);
        // The window's identifier is the answer's last number.
        const QRegularExpressionMatch id = QRegularExpression("(-?\\d+)\\D*$").match(loaded);
        ASSERT_TRUE(id.hasMatch() && id.captured(1).toInt() >= 0) << loaded.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clientCount() > clients; }, 20000));

        const QByteArray saved = way.save(id.captured(1).toLatin1(), path);
        EXPECT_TRUE(saved.contains("True") || saved.contains("true")) << saved.toStdString();
        // Written over the file it came from: the whole settings text, and no other file.
        EXPECT_EQ(ByteNames::entries(folder), QList<QByteArray>{ByteNames::settingsName()});
        EXPECT_TRUE(ByteNames::read(path).contains("BaudRate = ")) << ByteNames::read(path).data();
    }
    // Only the blank window's own question: nothing about the files.
    EXPECT_FALSE(program.dialogs().contains("settings file")) << program.dialogs().toStdString();
    EXPECT_TRUE(program.quit());
}

// A break for the window without a port, asked by clients that half-close right after their
// request, over both servers and on a new window too: each is answered, and the program keeps
// its windows, asks for no quit and serves on until it is told to quit.
TEST(ServersProgram, BreaksFromHalfClosingClientsAreAnsweredAndTheProgramRunsOn)
{
    TempConfigHome home;
    const int remotePort = freePort();
    const int httpPort = freePort();
    writeBothServers(home.appFolder(), remotePort, httpPort);
    ProgramRun program(home.path());
    program.collectErrors();
    ASSERT_TRUE(program.start({}));
    RemoteClient first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.connectTo(quint16(remotePort)); }, 20000));
    EXPECT_EQ(first.request(20, 0).data, "1"); // a new window
    first.close();

    for (const quint8 window : {0, 1}) {
        SCOPED_TRACE(int(window));
        RemoteClient remote;
        ASSERT_TRUE(remote.connectTo(quint16(remotePort)));
        remote.sendRaw(RemoteClient::frame(9, 70, window, {}));
        remote.finishSending();
        const RemoteClient::Answer answer = remote.waitForAnswer();
        EXPECT_EQ(answer.packetId, 9);
        EXPECT_EQ(answer.ack, 255);
        EXPECT_TRUE(remote.waitForEnd());
        const QByteArray form = "WINID=" + QByteArray::number(window) + "&CMD=SendBreak&DATA=";
        EXPECT_EQ(pageResult(post(httpPort, form, Close::Half)), "");
    }
    RemoteClient last;
    ASSERT_TRUE(last.connectTo(quint16(remotePort)));
    EXPECT_EQ(last.request(23, 0).data, "2");
    EXPECT_TRUE(program.running());
    EXPECT_FALSE(program.errors().contains("as Brenvale quits")) << program.errors().toStdString();
    EXPECT_EQ(last.request(29, 0).ack, 255);
    EXPECT_TRUE(program.waitForExit(20000)) << program.errors().toStdString();
}
