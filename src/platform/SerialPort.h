#pragma once

#include "platform/DeviceReader.h"
#include "platform/SerialLines.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace Platform {

// A serial device on a non-blocking descriptor. A reader thread drains the device into a bounded
// buffer while the owner's thread is busy, and the owner's thread reads too while it waits in its
// event loop; bytes after a quiet spell, and a device that hangs up, the reader reads at once.
// The owner sees the bytes and hears of them (readyRead) on its own thread, where writing, lines
// and errors are handled too. A file transfer may borrow the device for its run (lend()).
// Settings are stored by the setters and reach the device on open() and reset(). Failures are
// reported as an operation and an errno value; the connection layer turns them into the
// program's error codes.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    enum DataBits { Data5 = 0, Data6 = 1, Data7 = 2, Data8 = 3 };
    enum Parity { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParitySpace = 3, ParityMark = 4 };
    enum StopBits { StopBits1 = 0, StopBits1_5 = 1, StopBits2 = 2 };
    // What failed; ReceivedBreak and ReceivedFramingError are line conditions, not errno failures.
    enum Operation {
        OpenOperation,
        SettingsOperation,
        InputOutputOperation,
        LineOperation,
        ReceivedBreak,
        ReceivedFramingError,
    };
    Q_ENUM(Operation)

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    void setLineDriver(std::shared_ptr<SerialLines> driver);
    SerialLines *lineDriver() const { return m_lines.get(); }

    // A device file name ("ttyUSB0", looked for in /dev) or a full path.
    void setDevice(const QString &nameOrPath);
    QString device() const { return m_device; }
    QString devicePath() const;

    void setBaudRate(int rate) { m_settings.baudRate = rate; }
    int baudRate() const { return m_settings.baudRate; }
    void setDataBits(DataBits bits) { m_settings.dataBits = 5 + int(bits); }
    DataBits dataBits() const { return DataBits(m_settings.dataBits - 5); }
    void setParity(Parity parity) { m_settings.parity = int(parity); }
    Parity parity() const { return Parity(m_settings.parity); }
    void setStopBits(StopBits bits) { m_settings.stopBits = int(bits); }
    StopBits stopBits() const { return StopBits(m_settings.stopBits); }
    void setFlowControlCTS(bool on) { m_settings.flowCTS = on; }
    bool flowControlCTS() const { return m_settings.flowCTS; }
    // Linux drivers have no DTR/DSR flow control: the switch is kept for the owner, not applied.
    void setFlowControlDTR(bool on) { m_flowDTR = on; }
    bool flowControlDTR() const { return m_flowDTR; }
    void setFlowControlXON(bool on) { m_settings.flowXON = on; }
    bool flowControlXON() const { return m_settings.flowXON; }
    void setDTR(bool on) { m_dtr = on; }
    bool dtr() const { return m_dtr; }
    void setRTS(bool on) { m_rts = on; }
    bool rts() const { return m_rts; }
    const SerialSettings &settings() const { return m_settings; }

    bool open();
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // A file transfer owns the line for its run and reads it on a thread of its own: the port
    // stops reading, and what it had read that nobody took goes with the loan, so that each byte
    // is read once. The loan's descriptor is a duplicate that the borrower closes: the device
    // stays open for it (to tell its peer it ends) also when the port is closed meanwhile. Writes
    // of the port's own still go out. No descriptor (-1) when the port is closed or hung up.
    // The borrower says when it has closed its descriptor: the port opens the device again only
    // after that (a borrower may still be telling its peer that its transfer ended).
    class LoanReturn
    {
    public:
        void returned();
        // True once returned, false when timeoutMs passed first.
        bool waitReturned(int timeoutMs);

    private:
        std::mutex m_lock;
        std::condition_variable m_done;
        bool m_returned = false;
    };
    struct Loan
    {
        int fd = -1;
        QByteArray received;
        quint64 opening = 0;
        std::shared_ptr<LoanReturn> back;
    };
    // How long an opening waits for a borrower of the last opening to give the device back: the
    // longest a borrower takes to tell its peer, with room for a busy machine.
    static constexpr int LoanReturnMs = 2000;
    Loan lend();
    // Reading goes on here, unread first (what the borrower read and did not use). Nothing when
    // the port was closed or opened anew since the loan.
    void takeBack(const Loan &loan, const QByteArray &unread);
    bool isLent() const { return m_lent; }
    // Puts the stored settings and output lines onto the open device; true when closed.
    bool reset();
    // Keeps DTR up when the device is closed.
    void leaveDTROnClose();

    Operation lastErrorOperation() const { return m_lastOperation; }
    int lastErrno() const { return m_lastErrno; }

    qint64 bytesAvailable() const { return m_reader.available(); }
    // The port has read as far ahead as it goes: it takes no more from the device until some of
    // what it holds is read.
    bool readBufferFull() const;
    // A flood that filled that buffer has paused with bytes still held.
    bool floodPaused() const { return m_reader.floodPaused(); }
    qint64 bytesToWrite() const;
    QByteArray read(qint64 maxSize);
    QByteArray readAll();
    QByteArray peekAll() const { return m_reader.peek(); }
    qint64 write(const QByteArray &data);
    // Hands the driver as much of data as it takes now, queueing nothing: the bytes taken, 0 when
    // it is full or earlier output still waits here (readyToWrite() follows when it has room),
    // -1 when the port is closed or gone.
    qint64 writeNow(const char *data, qint64 size);
    // Reads what the device holds, writes what is queued and looks at the error counts now.
    void poll();
    // For an owner about to close: stops reading ahead and takes in what the driver still holds
    // (a read-ahead's worth at most), so that every byte read from the device is there for
    // read() until close(). No news follows; nothing more is read until the next open().
    void finishReading();
    // Discards unread input and unsent output, in the driver and here.
    bool discardBuffers();
    // Hands queued output to the driver, waiting at most timeoutMs for room.
    bool pushQueued(int timeoutMs);
    // Waits until queued output has left the driver, at most timeoutMs.
    bool drain(int timeoutMs);
    bool setBreak(bool on);

    // The modem lines now (outputs and inputs); false and a line failure when they cannot be read.
    // A device that answered it has no modem lines (a pseudo-terminal) is not asked again until
    // it is opened anew: false, without a failure.
    bool readLines(int *lines);
    bool cts();
    bool dsr();
    bool dcd();
    bool ri();
    // With notification on, poll() compares the lines with the last look and reports changes.
    void requestLineChangeNotification(bool on);
    SerialErrorCounts errorCounts() const { return m_counts; }
    // Whether poll() can find anything the device does not report by itself: modem-line changes
    // or error counts. A pseudo-terminal answers neither.
    bool needsPolling() const { return m_fd >= 0 && (m_linesSupported || m_countsSupported); }
    // The rate the open device runs at, as the driver reports it; -1 when closed or unknown.
    int deviceBaudRate() const;

signals:
    void readyRead();
    // Output queued here has gone to the driver, or the driver took a writeNow() only in part and
    // has room again. Emitted only from the write notifier's handler, which after it only
    // switches the notifier.
    void readyToWrite();
    void failed(Platform::SerialPort::Operation operation, int errnoValue);
    void lineStateChanged(int changedLines);

private:
    bool applyOutputs();
    bool startReader();
    void noteBaseSpeed();
    bool readAvailable();
    // Says readyRead() on the next pass of the event loop.
    void tellLater();
    void onReadable();
    void onReaderNews();
    void reportEnd();
    void updateReadNotifier();
    void writePending();
    void onWritable();
    void checkErrorCounts();
    void checkLines();
    bool askLines(int *lines);
    int queryLines(int *lines);
    void fail(Operation operation, int errnoValue, bool signal);
    void hangUp(int errnoValue);
    void updateWriteNotifier();
    bool inputLine(int line);

    std::shared_ptr<SerialLines> m_lines;
    QString m_device;
    SerialSettings m_settings;
    bool m_flowDTR = false;
    bool m_dtr = true;
    bool m_rts = true;
    int m_fd = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    DeviceReader m_reader;
    QByteArray m_writeBuffer;
    qsizetype m_writeOffset = 0;
    bool m_wantWritable = false;   // a writeNow() was cut short: say when the driver has room
    bool m_askedAgain = false;     // a writeNow() came since the notifier last said so
    bool m_readNewsPosted = false; // a readyRead() waits for the event loop
    SerialErrorCounts m_counts;
    bool m_countsSupported = true;
    // Cleared when the device answers a modem-line query with "no such request" (a
    // pseudo-terminal): it is then not asked again until the next open.
    bool m_linesSupported = true;
    bool m_hungUp = false;
    bool m_lent = false;
    quint64 m_opening = 0; // counts the openings, so that a loan returns only to its own
    bool m_watchLines = false;
    int m_lastLines = -1;
    Operation m_lastOperation = OpenOperation;
    int m_lastErrno = 0;
};

} // namespace Platform
