#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
namespace Platform {
template<typename Client>
class WaitingClients;
}

// A terminal window's one connection: a serial port (the base class), a TCP client, a TCP server
// that waits for one client, or a null device. Every operation looks at ConnectionType() and goes
// to the serial port, to the socket, or does the null behaviour, so owners use one object and one
// set of signals whatever the kind. Data travels as bytes; decoding is the reader's business.
class DataConnection : public Platform::SerialPort
{
    Q_OBJECT

public:
    enum ConnectionTypes { Serial = 0, TCP = 1, Null = 2 };
    Q_ENUM(ConnectionTypes)

    // Runs ping with an argument list (never a shell) and returns its whole output.
    using PingRunner = std::function<QString(const QStringList &arguments, int timeoutSeconds)>;

    explicit DataConnection(QObject *parent = nullptr);
    ~DataConnection() override;

    // Setting the kind opens, closes and reconfigures nothing.
    ConnectionTypes ConnectionType() const { return m_type; }
    void setConnectionType(ConnectionTypes type) { m_type = type; }
    // Seconds; a TCP client's ping deadline and the limit of its connect wait, held to these
    // limits (the ConnectionTimeout setting's): its milliseconds must not overflow.
    static constexpr int MinTimeoutSeconds = 1;
    static constexpr int MaxTimeoutSeconds = 3600;
    int ConnectionTimeout() const { return m_timeout; }
    void setConnectionTimeout(int seconds);

    QString TCPAddress() const { return m_address; }
    void setTCPAddress(const QString &address) { m_address = address; }
    int TCPPort() const { return m_port; }
    void setTCPPort(int port) { m_port = port; }
    bool TCPisServer() const { return m_isServer; }
    void setTCPisServer(bool server) { m_isServer = server; }
    // True from a server's Connect() until the owner sees a client (Connected) or Close().
    bool TCPisListening() const { return m_listening; }
    void setTCPisListening(bool listening) { m_listening = listening; }
    // Where a server listens; any interface unless set (tests use 127.0.0.1).
    QHostAddress TCPListenAddress() const { return m_listenAddress; }
    void setTCPListenAddress(const QHostAddress &address) { m_listenAddress = address; }
    bool TCPisConnected() const;
    // The socket error code of the last TCP failure, 0 when there was none.
    int TCPLastErrorCode() const { return m_tcpError; }
    QString TCPRemoteAddress() const;

    qint64 RXBytesAvailable() const;
    // What the connection read ahead is for its owner to take now, not at its next look: it
    // has read as far ahead as it goes (it takes no more from the peer until some of it is
    // read), or a flood that went that far has paused.
    bool readAheadDue() const;
    qint64 TXBytesLeftToSend() const;

    // Serial: opens Device; false with SerialErrorCode() on failure. TCP server: listens (false
    // with TCPLastErrorCode() when the port cannot be had). TCP client: pings, connects and waits
    // at most ConnectionTimeout() seconds; the outcome is TCPisConnected() and TCPLastErrorCode(),
    // the result says the same. The call returns after the ping's deadline plus the connect wait
    // at most; meanwhile the event loop runs without user input (timers, sockets, repaints), so
    // the connection may be closed or even deleted before it returns: callers guard for that.
    // While one attempt runs, another Connect() fails at once. Null: succeeds.
    bool Connect();
    // A TCP client attempt is under way (a nested Connect() is running).
    bool TCPisConnecting() const { return m_connecting; }
    void Close();
    // For an owner about to close: a serial port takes in what its driver still holds and reads
    // no further, so that every byte read from the device is there for Read() until Close().
    void readToTheEnd();
    // A file transfer's line for its run: a serial port lends its descriptor (see lend()); other
    // kinds lend nothing (no descriptor), and the transfer's owner reads them for it.
    Loan lendLine();
    // The line is the connection's again. unread: what the transfer read and did not use; it
    // comes before anything read from now on.
    void takeLineBack(const Loan &loan, const QByteArray &unread);
    // A new descriptor of a TCP connection's socket (close-on-exec), or -1: for a transfer's
    // last words to its peer, which may go on after the connection closes.
    int duplicateSocket() const;
    QByteArray Read(qint64 count);
    QByteArray ReadAll();
    QByteArray LookAhead() const;
    void Write(const QByteArray &data);
    // A stream's write: hands over as much of data as the connection takes without holding more
    // than a short queue of its own (serial: what the driver takes now; TCP: what fits the socket's
    // queue bound). The bytes taken; 0 when it is full, and ReadyToWrite() follows when it has
    // room; -1 when it cannot be written. A null connection takes everything.
    qint64 WriteSome(const char *data, qint64 size);
    // Hands queued bytes on: to the serial driver (waiting up to a second for room) or the socket.
    void Flush();
    // Serial: reads and writes what it can now, raising the events at once. TCP: flushes the
    // socket and, with bytes waiting, raises DataReceived from the event loop.
    void Poll();
    bool EndOfFile() const;
    void SetBreak();
    void ClearBreak();
    void LeaveDTROnClose();
    // Waits until serial output has left the driver, bounded by twice its line time plus a second.
    void XmitWait();
    // Re-applies the serial settings to an open serial port, whatever the kind; false on failure.
    bool Reset();
    void RequestLineChangeNotification(bool on);

    // The serial error code of the last failed serial operation (0 when none).
    int SerialErrorCode() const { return m_serialError; }
    // Sets the serial rate from a rate code (0 to 15, the built-in rates) or a plain rate.
    void setBaud(int codeOrRate);

    // Input lines; a failure to read them raises Error (25 on a pseudo-terminal) and gives false.
    bool GetCTS() { return cts(); }
    bool GetDSR() { return dsr(); }
    bool GetDCD() { return dcd(); }
    bool GetRI() { return ri(); }

    // 1 the host answered, 0 total packet loss, -1 no statistics (ping failed or host unknown).
    static int Ping(const QString &host, int timeoutSeconds);
    // The verdict from ping's output text.
    static int PingResult(const QString &output);
    static void setPingRunner(PingRunner runner);
    static PingRunner defaultPingRunner();

signals:
    void DataReceived();
    void Error(int code);
    void Connected();
    void LineStateChanged(int changedLines);
    // Output has moved on: a WriteSome() that found the connection full may try again.
    void ReadyToWrite();

private:
    bool connectClient();
    bool waitForConnected(QTcpSocket *socket);
    bool listen();
    void adoptSocket(QTcpSocket *socket);
    void dropSocket();
    void onSocketError();
    // A TCP server's clients, as descriptors accepted from the backlog.
    void onIncomingClient(qintptr descriptor);
    bool takeClient(qintptr descriptor);
    void takeHeldClient();
    static void refuseClient(qintptr descriptor);
    void releaseHeldClients();
    bool clientHasLeft() const;
    void onSerialFailure(Platform::SerialPort::Operation operation, int errnoValue);
    void scheduleDataReceived();
    bool hasSocketData() const;

    ConnectionTypes m_type = Serial;
    int m_timeout = 3;
    QString m_address;
    int m_port = 0;
    bool m_isServer = false;
    bool m_listening = false;
    QHostAddress m_listenAddress = QHostAddress(QHostAddress::Any);
    int m_tcpError = 0;
    int m_serialError = 0;
    bool m_connecting = false;
    QTcpSocket *m_socket = nullptr;
    // What a transfer read from the socket and did not use: read before what the socket holds.
    QByteArray m_returned;
    QTcpServer *m_server = nullptr;
    QHostAddress m_listeningOn;
    // Clients that came after the last one had left, before the owner handled that: each waits
    // its turn as a bare descriptor (nothing is read from it) instead of being turned away.
    using HeldClients = Platform::WaitingClients<qintptr>;
    std::unique_ptr<HeldClients> m_heldClients;
};
