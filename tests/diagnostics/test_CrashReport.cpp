/*
 * Compares the text of a crash report with exact expected strings: the header lines, the block of
 * each open terminal, the call stack and the empty lines between them. sample() fills in a report
 * without a system ID or terminals, and the tests add or clear what they are about. The remaining
 * tests cover the static helpers that keep passwords and the plain machine address out of a
 * report, and the name of the system.
 */
#include "diagnostics/CrashReport.h"
#include "diagnostics/SystemModule.h"

#include <gtest/gtest.h>

namespace {

// Fixed dates and a two-line stack keep the expected text independent of the clock and the
// machine.
CrashReport sample()
{
    CrashReport report;
    report.date = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    report.exceptionType = "std::runtime_error";
    report.os = "Linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)";
    report.appVersion = "2.4.0 (Build 1425), Qt, 64-bit, x86";
    report.buildDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    report.stack = {"winTerm::Tick()", "App::Run()"};
    return report;
}

} // namespace

TEST(CrashReport, WithoutTerminalsTheCallStackFollowsOpenTerminals)
{
    const CrashReport report = sample();
    // The system ID is empty in the sample, and its line is then left out altogether instead of
    // being written without a value.
    EXPECT_EQ(report.summaryLines(),
              QStringList({"Date: 2024-03-05 07:08:09", "Exception Type: std::runtime_error",
                           "OS: Linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)",
                           "App Name: Brenvale", "App Version: 2.4.0 (Build 1425), Qt, 64-bit, x86",
                           "App Build Date: 2024-01-02 03:04:05", "", "Open Terminals:"}));
    // With no terminals, "Call Stack:" follows "Open Terminals:" directly, because the empty line
    // before it belongs to a terminal block.
    EXPECT_EQ(QString::fromUtf8(report.fileText()),
              "Date: 2024-03-05 07:08:09\nException Type: std::runtime_error\n"
              "OS: Linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)\nApp Name: Brenvale\n"
              "App Version: 2.4.0 (Build 1425), Qt, 64-bit, x86\n"
              "App Build Date: 2024-01-02 03:04:05\n\nOpen Terminals:\nCall Stack:\n"
              "winTerm::Tick()\nApp::Run()\n\n\n");
}

TEST(CrashReport, TerminalBlocksInOrderWithTheirOwnEmptyLine)
{
    CrashReport report = sample();
    report.systemId = "0123456789ABCDEF";
    // An empty stack still leaves its heading and the two closing empty lines.
    report.stack.clear();
    // Both flags are set in the first block and clear in the second, so this pins down "True" and
    // "False (NIL)" but no mixed case.
    report.terminals = {{"Lab bench", true, true, "Port = ttyUSB0\nBaudRate = 115200"},
                        {"Untitled 2", false, false, "Port = NULL"}};
    const QString text = QString::fromUtf8(report.fileText());
    EXPECT_TRUE(text.contains("App Build Date: 2024-01-02 03:04:05\nSystem ID: 0123456789ABCDEF\n"
                              "\nOpen Terminals:\nLab bench\nPortOpen = True\nPort = ttyUSB0\n"
                              "BaudRate = 115200\n\nUntitled 2\nPortOpen = False (NIL)\n"
                              "Port = NULL\n\nCall Stack:\n\n\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Call Stack:\n\n\n"));
}

TEST(CrashReport, NoPasswordAndOnlyAOneWayMachineId)
{
    // The key decides, in any letter case and wherever it contains the word, so Passwordless is
    // masked too. The value is replaced from the first equals sign on: "x = y" leaves nothing
    // behind.
    EXPECT_EQ(CrashReport::withoutPasswords("Port = TCP:host:1\nProxyPassword = hunter2\n"
                                            "password = x = y\nPasswordless = no"),
              "Port = TCP:host:1\nProxyPassword = (not shown)\npassword = (not shown)\n"
              "Passwordless = (not shown)");
    const QString id = CrashReport::systemIdFor("52:54:00:12:34:56");
    // The same address has to give the same ID, and a change in its last digit a different one. An
    // empty address gives an empty ID, or machines without an address would all share one.
    EXPECT_EQ(id.size(), 16);
    EXPECT_FALSE(id.contains("52:54"));
    EXPECT_EQ(id, CrashReport::systemIdFor("52:54:00:12:34:56"));
    EXPECT_NE(id, CrashReport::systemIdFor("52:54:00:12:34:57"));
    EXPECT_EQ(CrashReport::systemIdFor(""), "");
}

TEST(CrashReport, SystemVersionNamesLinux)
{
    const QString version = SystemModule::SystemVersion();
    EXPECT_TRUE(version.startsWith("Linux ")) << version.toStdString();
    EXPECT_FALSE(version.contains("Version"));
}
