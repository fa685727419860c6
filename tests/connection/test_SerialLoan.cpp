// A serial port lends its device to a file transfer for the transfer's run: each byte is read
// once, by whoever has the line when it comes, and the device opens again only once the borrower
// has let it go.
#include "connection/DataConnection.h"

#include "PtyPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What the borrower's descriptor brings within timeoutMs, until count bytes came.
QByteArray readLoan(int fd, qsizetype count, int timeoutMs = 5000)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    char chunk[256];
    while (bytes.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, n);
        }
    }
    return bytes;
}

class SerialLoan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        port.setDevice(pty.slavePath());
        port.setBaudRate(115200);
        ASSERT_TRUE(port.Connect());
    }

    PtyPair pty;
    DataConnection port;
};

TEST_F(SerialLoan, EachByteIsReadOnceWhoeverHasTheLine)
{
    ASSERT_TRUE(pty.writeMaster("before "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.RXBytesAvailable() == 7; }));
    // What the port had read and nobody took goes with the loan.
    DataConnection::Loan loan = port.lendLine();
    ASSERT_GE(loan.fd, 0);
    EXPECT_EQ(loan.received, "before ");
    EXPECT_EQ(port.RXBytesAvailable(), 0);
    // While lent, the borrower reads what comes, and the port reads nothing of it.
    ASSERT_TRUE(pty.writeMaster("during"));
    EXPECT_EQ(readLoan(loan.fd, 6), "during");
    QCoreApplication::processEvents();
    EXPECT_EQ(port.RXBytesAvailable(), 0);
    ASSERT_EQ(::write(loan.fd, "out", 3), 3);
    EXPECT_EQ(pty.readMaster(3), "out");
    // What the borrower read and did not use comes back first, then what came since.
    ASSERT_TRUE(pty.writeMaster(" after"));
    const QByteArray unused = readLoan(loan.fd, 6);
    ::close(loan.fd);
    loan.back->returned();
    port.takeLineBack(loan, "ing" + unused);
    ASSERT_TRUE(pty.writeMaster(" more"));
    QByteArray back;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        back += port.ReadAll();
        return back.size() >= 14;
    }));
    EXPECT_EQ(back, "ing after more");
}

TEST_F(SerialLoan, ALoanOutlivesItsPortsCloseAndTheNextOpeningWaitsForIt)
{
    DataConnection::Loan loan = port.lendLine();
    ASSERT_GE(loan.fd, 0);
    port.Close();
    // The borrower still tells its peer something after the port has closed.
    ASSERT_EQ(::write(loan.fd, "bye", 3), 3);
    EXPECT_EQ(pty.readMaster(3), "bye");
    std::atomic<bool> letGo{false};
    std::thread borrower([&] {
        QTest::qSleep(100);
        ::close(loan.fd);
        letGo = true;
        loan.back->returned();
    });
    EXPECT_TRUE(port.Connect());
    EXPECT_TRUE(letGo);
    borrower.join();
    // A loan taken back after its port was opened anew changes nothing.
    port.takeLineBack(loan, "stale");
    EXPECT_EQ(port.RXBytesAvailable(), 0);
}

TEST_F(SerialLoan, AnOpeningWaitsForABorrowerThatNeverLetsGoOnlySoLong)
{
    DataConnection::Loan loan = port.lendLine();
    ASSERT_GE(loan.fd, 0);
    port.Close();
    QElapsedTimer clock;
    clock.start();
    // The borrower still holds the device's lock: the port is busy.
    EXPECT_FALSE(port.Connect());
    EXPECT_GE(clock.elapsed(), DataConnection::LoanReturnMs);
    ::close(loan.fd);
    loan.back->returned();
    EXPECT_TRUE(port.Connect());
}

} // namespace
