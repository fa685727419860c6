// Scripting events over a private session bus: every code through HandleEvent, the events left
// unhandled, and bytes that travel unchanged.
#include "AutomationFixture.h"

#include "HoldingPeer.h"
#include "PrivateSessionBus.h"
#include "UnreadablePaths.h"

#include "automation/InstanceBus.h"
#include "automation/ScriptEvent.h"
#include "automation/ScriptingBus.h"
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum class Reply { None, Integer, Boolean, Text, Bytes };

class ScriptingBusTest : public AutomationTest
{
protected:
    void SetUp() override
    {
        AutomationTest::SetUp();
        ASSERT_TRUE(bus.isUp());
        app().Pref_AppleScriptEnable = true;
        service = std::make_unique<ScriptingBus>(bus.connection());
        ASSERT_TRUE(service->start());
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("scripting-client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override
    {
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("scripting-client"));
        AutomationTest::TearDown();
    }

    QDBusMessage send(const QString &eventClass, const QString &code, const QVariantList &items)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ScriptingBus::serviceName(), ScriptingBus::objectPath(),
            QStringLiteral("org.brenvale.Brenvale.Scripting"), QStringLiteral("HandleEvent"));
        call.setArguments({eventClass, code, QVariant::fromValue(items)});
        QDBusPendingCall pending = client.asyncCall(call);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
        return pending.reply();
    }
    QVariant handled(const QString &code, const QVariantList &items)
    {
        const QDBusMessage reply = send(QStringLiteral("RBMS"), code, items);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << code.toStdString() << " " << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : reply.arguments().first().value<QDBusVariant>().variant();
    }
    bool unhandled(const QString &eventClass, const QString &code, const QVariantList &items)
    {
        const QDBusMessage reply = send(eventClass, code, items);
        return reply.type() == QDBusMessage::ErrorMessage &&
               reply.errorName() == ScriptingBus::unhandledError();
    }

    PrivateSessionBus bus;
    std::unique_ptr<ScriptingBus> service;
    QDBusConnection client{QString()};
};

// Nothing travels as an empty list of variants.
bool isNothing(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("av"))
        return false;
    QVariantList items;
    argument >> items;
    return items.isEmpty();
}

Reply kindOf(const QVariant &value)
{
    if (isNothing(value))
        return Reply::None;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return Reply::Integer;
    case QMetaType::Bool:
        return Reply::Boolean;
    case QMetaType::QString:
        return Reply::Text;
    case QMetaType::QByteArray:
        return Reply::Bytes;
    default:
        return Reply(-1);
    }
}

} // namespace

TEST_F(ScriptingBusTest, EveryCodeRunsItsOperationAndRepliesWithItsKind)
{
    QTemporaryDir dir;
    winTerm *window = openWindow();
    window->core().settings().connection.PortName = QStringLiteral("NULL");
    const qint64 id = idOf(window);
    const qint64 other = idOf(openWindow());
    const QString file = dir.filePath("file.txt");
    struct Row
    {
        const char *code;
        QVariantList items;
        Reply reply;
    };
    const QList<Row> rows = {
        {"neww", {}, Reply::Integer},
        {"load", {dir.filePath("none.BrenvaleSettings")}, Reply::Integer},
        {"save", {id, dir.filePath("saved.BrenvaleSettings")}, Reply::Boolean},
        {"wcnt", {}, Reply::Integer},
        {"wnid", {0}, Reply::Integer},
        {"idnm", {"Untitled_0"}, Reply::Integer},
        {"wnme", {0}, Reply::Text},
        {"indx", {id}, Reply::Integer},
        {"vers", {}, Reply::Text},
        {"show", {id}, Reply::None},
        {"prnt", {id}, Reply::Boolean},
        {"gfmw", {}, Reply::Integer},
        {"sfmw", {id, false}, Reply::None},
        {"paus", {id, false}, Reply::None},
        {"conn", {id}, Reply::Boolean},
        {"isco", {id}, Reply::Boolean},
        {"lerr", {id}, Reply::Integer},
        {"writ", {id, QByteArray("w")}, Reply::None},
        {"wrtl", {id, "line"}, Reply::None},
        {"wrhx", {id, "41 42"}, Reply::None},
        {"blts", {id}, Reply::Integer},
        {"poll", {id}, Reply::None},
        {"recv", {id, "received"}, Reply::None},
        {"btav", {id}, Reply::Integer},
        {"look", {id}, Reply::Bytes},
        {"lkhx", {id}, Reply::Text},
        {"read", {id, 2}, Reply::Bytes},
        {"rdhx", {id, 2}, Reply::Text},
        {"rahx", {id}, Reply::Text},
        {"rdal", {id}, Reply::Bytes},
        {"clrb", {id}, Reply::None},
        {"sbrk", {id}, Reply::None},
        {"flsh", {id}, Reply::None},
        {"rset", {id}, Reply::None},
        {"gdtr", {id}, Reply::Boolean},
        {"sdtr", {id, true}, Reply::None},
        {"grts", {id}, Reply::Boolean},
        {"srts", {id, true}, Reply::None},
        {"gcts", {id}, Reply::Boolean},
        {"gdsr", {id}, Reply::Boolean},
        {"gdcd", {id}, Reply::Boolean},
        {"gris", {id}, Reply::Boolean},
        {"stbk", {id, false}, Reply::None},
        {"gtbk", {id}, Reply::Boolean},
        {"send", {id, file}, Reply::Boolean},
        {"cpst", {id, file}, Reply::Boolean},
        {"cpps", {id}, Reply::None},
        {"cprs", {id}, Reply::None},
        {"cpsp", {id}, Reply::None},
        {"cpap", {id, file}, Reply::Boolean},
        {"rssp", {}, Reply::None},
        {"gspc", {}, Reply::Integer},
        {"gspn", {0}, Reply::Text},
        {"gcsp", {id}, Reply::Integer},
        {"scsp", {id, 0}, Reply::Boolean},
        {"gpar", {id, "BaudRate"}, Reply::Text},
        {"spar", {id, "BaudRate", "19200"}, Reply::Boolean},
        {"galp", {id}, Reply::Text},
        {"dion", {id}, Reply::None},
        {"diof", {id}, Reply::None},
        {"dicl", {id}, Reply::None},
        {"diap", {id, "shown"}, Reply::None},
        {"fltx", {id, file, 1}, Reply::Boolean},
        {"flrx", {id, dir.path(), 4}, Reply::Boolean},
        {"flst", {id}, Reply::Integer},
        {"disc", {id}, Reply::None},
        {"clos", {other}, Reply::None},
        {"quit", {}, Reply::None},
    };
    ASSERT_EQ(rows.size(), ScriptEventCodes::table().size());
    for (const Row &row : rows) {
        ASSERT_NE(ScriptEventCodes::find(row.code), nullptr) << row.code;
        const QVariant reply = handled(row.code, row.items);
        EXPECT_EQ(kindOf(reply), row.reply) << row.code;
        if (QByteArray(row.code) == "vers") {
            EXPECT_EQ(reply.toString(), "2.4.0.3.0.1425");
        }
    }
    ASSERT_TRUE(app().mQuitTimer && app().mQuitTimer->isActive());
    app().mQuitTimer->stop(); // the quit was asked for; the test goes on
    EXPECT_EQ(engine().GetParameter(id, "BaudRate"), "19200");
    EXPECT_EQ(ScriptEngine::terminal(other), nullptr);
    EXPECT_FALSE(app().ScriptIsRunning);
}

TEST_F(ScriptingBusTest, EventsItCannotTakeAreLeftUnhandled)
{
    winTerm *window = openWindow();
    window->core().settings().connection.PortName = QStringLiteral("NULL");
    const qint64 id = idOf(window);
    EXPECT_TRUE(unhandled("RBMX", "neww", {}));
    EXPECT_TRUE(unhandled("RBMS", "nope", {}));
    EXPECT_TRUE(unhandled("RBMS", "conn", {}));
    EXPECT_TRUE(unhandled("RBMS", "writ", {id}));
    EXPECT_TRUE(unhandled("RBMS", "spar", {id, "BaudRate"}));
    for (const qint64 missing : {qint64(300), qint64(-1), qint64(7)}) {
        EXPECT_TRUE(unhandled("RBMS", "conn", {missing}));
        EXPECT_TRUE(unhandled("RBMS", "writ", {missing, "x"}));
    }
    EXPECT_TRUE(unhandled("RBMS", "fltx", {id, "/tmp/a", 0}));
    EXPECT_TRUE(unhandled("RBMS", "flrx", {id, "/tmp", 5}));
    // The flag of paus is read only after the window check.
    EXPECT_TRUE(unhandled("RBMS", "paus", {300, QVariant::fromValue(QVariantMap())}));
    EXPECT_FALSE(window->core().link().PortOpen);
    EXPECT_EQ(engine().WindowCount(), 1);

    // Codes without the window check run for any identifier and give the neutral result.
    EXPECT_EQ(handled("blts", {300}), QVariant(qlonglong(0)));
    EXPECT_EQ(handled("fltx", {300, "/tmp/a", 1}), QVariant(false));
    EXPECT_TRUE(isNothing(handled("sfmw", {300, true})));
    EXPECT_EQ(handled("wnme", {5}), QVariant(QString()));

    // Class and code in any letter case; items beyond those a code reads are ignored.
    EXPECT_EQ(handled("NEWW", {"ignored"}).toLongLong(), 1);
    EXPECT_EQ(
        send("rbms", "Conn", {id, "extra"}).arguments().first().value<QDBusVariant>().variant(),
        QVariant(true));

    // An item of a kind the code cannot read is refused as an invalid argument.
    const QDBusMessage wrong = send("RBMS", "writ", {id, QVariant::fromValue(QVariantMap())});
    EXPECT_EQ(wrong.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    // So is a number that is no whole number within the 64-bit range, for a window or a mode.
    const double inf = std::numeric_limits<double>::infinity();
    for (const double odd : {1e300, -1e300, std::nan(""), inf, -inf, 2.5, 9223372036854775808.0}) {
        EXPECT_EQ(send("RBMS", "isco", {odd}).errorName(), "org.freedesktop.DBus.Error.InvalidArgs")
            << odd;
        EXPECT_EQ(send("RBMS", "fltx", {id, "/tmp/a", odd}).errorName(),
                  "org.freedesktop.DBus.Error.InvalidArgs")
            << odd;
    }
    EXPECT_EQ(send("RBMS", "isco", {QVariant::fromValue(quint64(1) << 63)}).errorName(),
              "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(handled("isco", {double(id)}), QVariant(true)); // connected above

    app().Pref_AppleScriptEnable = false;
    EXPECT_TRUE(unhandled("RBMS", "wcnt", {}));
    app().InitializeScripting(); // the preference off takes the service off the bus
    EXPECT_FALSE(app().mScriptingBus->isRunning());
}

TEST_F(ScriptingBusTest, AllByteValuesTravelUnchanged)
{
    LoopbackServer echo(true);
    const qint64 id = connectedTo(echo);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_TRUE(isNothing(handled("writ", {id, all})));
    ASSERT_TRUE(pollUntil(id, 256));
    EXPECT_EQ(handled("read", {id, 300}), QVariant(all));
    // Received bytes come back as bytes; text items are sent as their UTF-8 bytes.
    EXPECT_TRUE(isNothing(handled("writ", {id, QStringLiteral("é")})));
    ASSERT_TRUE(pollUntil(id, 2));
    EXPECT_EQ(handled("rdal", {id}), QVariant(QByteArray("\xc3\xa9")));
}

TEST_F(ScriptingBusTest, ASecondInstanceGoesOnWithoutScripting)
{
    const QString name = QStringLiteral("scripting-second");
    {
        QDBusConnection other = QDBusConnection::connectToBus(bus.address(), name);
        ScriptingBus second(other);
        EXPECT_FALSE(second.start());
        EXPECT_FALSE(second.isRunning());
    }
    QDBusConnection::disconnectFromBus(name);
    EXPECT_EQ(handled("wcnt", {}), QVariant(qlonglong(0)));
}

// The running program holds its name for its whole life: scripting switched on and off again
// (the preferences window) leaves the name with it, and a later start still finds it.
TEST(ScriptingBusName, SwitchingScriptingOffKeepsTheRunningProgramsName)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    QDBusConnectionInterface *daemon = bus.connection().interface();
    InstanceBus instance(bus.connection());
    ASSERT_EQ(instance.start({}), InstanceBus::Start::First);
    ScriptingBus scripting(bus.connection());
    ASSERT_TRUE(scripting.start());
    scripting.stop();
    EXPECT_EQ(daemon->serviceOwner(InstanceBus::serviceName()).value(),
              bus.connection().baseService());
    // Alone, scripting gives back the name it took.
    PrivateSessionBus other;
    ASSERT_TRUE(other.isUp());
    ScriptingBus alone(other.connection());
    ASSERT_TRUE(alone.start());
    alone.stop();
    EXPECT_FALSE(other.connection().interface()->isServiceRegistered(ScriptingBus::serviceName()));
}

// A settings path that exists but is no settings file answers -1 and leaves no window in the
// list for the lookups that follow.
TEST_F(ScriptingBusTest, LoadingWhatIsNoSettingsFileLeavesNoWindowBehind)
{
    openWindow();
    const UnreadablePaths paths;
    for (const QString &path : paths.all()) {
        EXPECT_EQ(handled("load", {path}), QVariant(qlonglong(-1))) << path.toStdString();
        EXPECT_EQ(handled("wcnt", {}), QVariant(qlonglong(1))) << path.toStdString();
        TerminalFactory::flushDeletes();
        EXPECT_EQ(handled("wnme", {1}), QVariant(QString()));
        EXPECT_EQ(handled("idnm", {QFileInfo(path).fileName()}), QVariant(qlonglong(-1)));
        EXPECT_EQ(handled("wnme", {0}), QVariant(QStringLiteral("Untitled_0")));
    }
}

// Writes to a window whose peer reads nothing: past the bound the callers wait for their answer,
// and writes beyond what may wait are refused as busy; once the peer reads, every write that
// was answered arrives, in order, and none that was refused.
TEST_F(ScriptingBusTest, WritesWaitForRoomAndThoseBeyondTheBoundAreRefused)
{
    HoldingPeer peer;
    winTerm *window = openWindow();
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    const qint64 id = idOf(window);
    ASSERT_TRUE(engine().Connect(id));
    ASSERT_TRUE(peer.waitForClient());
    constexpr int pieces = 14;
    QList<QByteArray> data;
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < pieces; ++i) {
        data.append(QByteArray(1000000, char('a' + i)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            ScriptingBus::serviceName(), ScriptingBus::objectPath(),
            QStringLiteral("org.brenvale.Brenvale.Scripting"), QStringLiteral("HandleEvent"));
        call.setArguments({QStringLiteral("RBMS"), QStringLiteral("writ"),
                           QVariant::fromValue(QVariantList{id, data.last()})});
        calls.append(client.asyncCall(call, 120000));
    }
    const auto held = [&] {
        return window->core().tx().TxBuffer.size() +
               (window->txThread()->isRunning() ? window->txThread()->Data.size() : 0) +
               window->tPort()->TXBytesLeftToSend();
    };
    const auto finished = [&] {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [](const QDBusPendingCall &c) { return c.isFinished(); }));
    };
    // The bus hands a connection's calls over in order: once a call sent after the writes is
    // answered, every write has arrived, and each was taken, refused as busy, or waits. A busy
    // machine may take seconds to carry the megabytes; what arrived after the release would
    // find room.
    QDBusPendingCall probe = client.asyncCall(
        QDBusMessage::createMethodCall(ScriptingBus::serviceName(), ScriptingBus::objectPath(),
                                       QStringLiteral("org.brenvale.Brenvale.Scripting"),
                                       QStringLiteral("HandleEvent"))
            << QStringLiteral("RBMS") << QStringLiteral("wcnt")
            << QVariant::fromValue(QVariantList{}),
        120000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.isFinished(); }, 120000));
    EXPECT_EQ(probe.reply().type(), QDBusMessage::ReplyMessage);
    EXPECT_GE(finished(), 5);
    EXPECT_LT(finished(), pieces);
    // The bound, the write that crossed it, and the connection's own copy of what it took.
    EXPECT_LE(held(), ScriptEngine::sendBacklogLimit + 1000000 + 512 * 1024);

    peer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished() == pieces; }, 60000));
    QByteArray expected;
    int busy = 0;
    for (int i = 0; i < pieces; ++i) {
        const QDBusMessage reply = calls.at(i).reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            EXPECT_EQ(reply.errorName(), ScriptingBus::busyError()) << i;
            ++busy;
        } else {
            expected += data.at(i);
        }
    }
    EXPECT_GT(busy, 0);
    ASSERT_TRUE(peer.waitForBytes(expected.size(), 30000)) << peer.received().size();
    EXPECT_TRUE(peer.received() == expected);
}
