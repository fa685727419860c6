/*
 * Tests how port names that denote TCP endpoints are read. GetTCPconfig turns a name into an
 * address, a port and a client or server role, or into no value; isValidHost judges a host on its
 * own; PortNames::connectionType sorts names into kinds. The kind is the coarser test: a name with
 * too many fields still counts as TCP, although GetTCPconfig refuses it. So a caller that has the
 * kind cannot yet rely on having an endpoint.
 */
#include "connection/PortNames.h"
#include "connection/TCPconfig.h"

#include <gtest/gtest.h>

namespace {

// One row: a port name and what it should give. In rows with valid set to false the last three
// fields are fillers, as the test ends before it compares them.
struct EndpointCase
{
    const char *name;
    bool valid;
    const char *address;
    int port;
    bool server;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same namespace as EndpointCase. A failing row is then shown by its port name and not as a dump
// of bytes.
void PrintTo(const EndpointCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class TCPconfigTable : public ::testing::TestWithParam<EndpointCase>
{
};

TEST_P(TCPconfigTable, ParsesPortName)
{
    const EndpointCase &c = GetParam();
    const auto config = TCPconfig::GetTCPconfig(QString::fromUtf8(c.name));
    // This must be an ASSERT: the checks below dereference the result, which is undefined when it
    // holds no value.
    ASSERT_EQ(config.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(config->Address(), QString::fromUtf8(c.address));
    EXPECT_EQ(config->Port(), c.port);
    EXPECT_EQ(config->isServer(), c.server);
}

// Blanks around a field are dropped, so "tcp: device.local :  23 " gives device.local and 23. A
// sign is dropped and a fraction cut off, not rounded: "-23" and "23.9" both give 23. A client
// name needs three fields, a server name two. "TCP:::1:23" splits at its colons into five, hence
// the brackets around an IPv6 address, which are gone from the resulting address.
INSTANTIATE_TEST_SUITE_P(
    Names, TCPconfigTable,
    ::testing::Values(
        EndpointCase{"TCP:192.168.1.10:23", true, "192.168.1.10", 23, false},
        EndpointCase{"TCPSERVER:502", true, "", 502, true},
        EndpointCase{"tcp: device.local :  23 ", true, "device.local", 23, false},
        EndpointCase{"TcpServer: 8000 ", true, "", 8000, true},
        EndpointCase{"TCP:host:-23", true, "host", 23, false},
        EndpointCase{"TCP:host:23.9", true, "host", 23, false},
        EndpointCase{"TCP:host:1", true, "host", 1, false},
        EndpointCase{"TCP:host:65535", true, "host", 65535, false},
        EndpointCase{"TCP:my-host_1.example.org.:80", true, "my-host_1.example.org.", 80, false},
        // A port that is no number, 0, or above 65535 is refused instead of truncated.
        EndpointCase{"TCP:host:telnet", false, "", 0, false},
        EndpointCase{"TCP:host:0", false, "", 0, false},
        EndpointCase{"TCP:host:65536", false, "", 0, false},
        EndpointCase{"TCP:host:70000", false, "", 0, false},
        EndpointCase{"TCPSERVER:0", false, "", 0, false},
        EndpointCase{"TCPSERVER:70000", false, "", 0, false},
        EndpointCase{"TCPSERVER:", false, "", 0, false},
        // Field counts and first fields.
        EndpointCase{"TCP:23", false, "", 0, false},
        EndpointCase{"TCPSERVER:host:23", false, "", 0, false},
        EndpointCase{"TCP:a:b:23", false, "", 0, false},
        EndpointCase{"UDP:host:23", false, "", 0, false}, EndpointCase{"NULL", false, "", 0, false},
        EndpointCase{"ttyUSB0", false, "", 0, false},
        // An IPv6 literal holds ':': bare it splits into too many fields, in brackets it is one.
        EndpointCase{"TCP:::1:23", false, "", 0, false},
        EndpointCase{"TCP:[::1]:23", true, "::1", 23, false},
        EndpointCase{"TCP:[::1]:0", false, "", 0, false},
        EndpointCase{"TCP:[]:23", false, "", 0, false},
        EndpointCase{"TCP:[::1;x]:23", false, "", 0, false},
        // A host must be a host name or an IP literal: nothing a shell would read.
        EndpointCase{"TCP::23", false, "", 0, false},
        EndpointCase{"TCP:host;reboot:23", false, "", 0, false},
        EndpointCase{"TCP:$(reboot):23", false, "", 0, false},
        EndpointCase{"TCP:`reboot`:23", false, "", 0, false},
        EndpointCase{"TCP:-c9 host:23", false, "", 0, false},
        EndpointCase{"TCP:host name:23", false, "", 0, false},
        EndpointCase{"TCP:-host:23", false, "", 0, false}));

TEST(TCPconfig, HostValidationAcceptsLiteralsAndNamesOnly)
{
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("::1")));
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("fe80::1")));
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("localhost")));
    EXPECT_FALSE(TCPconfig::isValidHost(QString()));
    EXPECT_FALSE(TCPconfig::isValidHost(QStringLiteral("a..b")));
    EXPECT_FALSE(TCPconfig::isValidHost(QStringLiteral("host|cat")));
    // A label of a host name may hold 63 characters, so 64 is the first length that is too long.
    // The next text has 255 characters, and its second label alone has 253.
    EXPECT_FALSE(TCPconfig::isValidHost(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(TCPconfig::isValidHost(QStringLiteral("x.") + QString(253, QLatin1Char('a'))));
}

// The whole text must be the host: an address parser that stops at a NUL or skips blanks must
// not let anything ride along to the ping command line or the socket.
TEST(TCPconfig, HostWithHiddenCharactersIsRefused)
{
    // Many of these begin with a valid host, so a check satisfied with a matching beginning would
    // let them through. "[::1]" is refused because the brackets belong to the port name's syntax
    // and not to the host.
    const QString hostile[] = {
        QStringLiteral("1.2.3.4") + QChar(0) + QStringLiteral("$(reboot)"),
        QStringLiteral("127.0.0.1") + QChar(0),
        QStringLiteral("127.0.0.1\n"),
        QStringLiteral("127.0.0.1\r"),
        QStringLiteral(" 127.0.0.1 "),
        QStringLiteral(" 127.0.0.1"),
        QStringLiteral("127.0.0.1 "),
        QStringLiteral("\t::1"),
        QStringLiteral("local\x01host"),
        QStringLiteral("localhost\x7f"),
        QStringLiteral("host\u00e9"),
        QStringLiteral("127.0.0.1/8"),
        QStringLiteral("[::1]"),
        QStringLiteral("-w1"),
        QStringLiteral("%"),
    };
    for (const QString &host : hostile)
        EXPECT_FALSE(TCPconfig::isValidHost(host)) << host.toStdString();
    // A percent sign may introduce the zone of an IPv6 address, as in "%lo", while "%" alone is
    // among the refused texts above.
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("fe80::1%lo")));
    EXPECT_TRUE(TCPconfig::isValidHost(QStringLiteral("host-1.example.org.")));
    // The configuration's own reading trims the host field before it is checked.
    const auto config = TCPconfig::GetTCPconfig(QStringLiteral("TCP: 127.0.0.1 :23"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Address(), QStringLiteral("127.0.0.1"));
    // Trimming works only at the ends of the field, so a NUL inside it is still there when the
    // host is checked.
    EXPECT_FALSE(
        TCPconfig::GetTCPconfig(QStringLiteral("TCP:1.2.3.4") + QChar(0) + QStringLiteral("x:23")));
}

// Only the prefix counts, and for TCP the colon is part of it: "TCP" alone is a serial name.
// "NULL" must be the whole name, so "NULLMODEM" is serial too. Whatever matches neither falls to
// Serial, and what follows a TCP prefix is not looked at.
TEST(PortNames, KindFollowsPrefixIgnoringCase)
{
    const struct
    {
        const char *name;
        DataConnection::ConnectionTypes type;
    } cases[] = {
        {"TCP:host:23", DataConnection::TCP},   {"tcp:host:23:9", DataConnection::TCP},
        {"TCPSERVER:502", DataConnection::TCP}, {"tcpserver:x", DataConnection::TCP},
        {"NULL", DataConnection::Null},         {"null", DataConnection::Null},
        {"NULLMODEM", DataConnection::Serial},  {"ttyUSB0", DataConnection::Serial},
        {"TCP", DataConnection::Serial},        {"/dev/pts/3", DataConnection::Serial},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PortNames::connectionType(QString::fromUtf8(c.name)), c.type) << c.name;
}

} // namespace
