#include "platform/SerialPort.h"

#include "platform/SerialDeviceList.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// What the port reads ahead of its owner. Beyond it the device waits (its driver's buffer fills
// and a sender is held up by the flow control there is) until the owner reads: memory stays
// bounded, and the buffer, kept from read to read, is not grown and faulted in anew each time.
constexpr qsizetype ReadAhead = 1 << 20;

// The devices lent out, by their real path: an opening waits for a borrower that still holds
// the device. The window's thread only.
QHash<QString, std::weak_ptr<SerialPort::LoanReturn>> &loansOut()
{
    static QHash<QString, std::weak_ptr<SerialPort::LoanReturn>> loans;
    return loans;
}

QString deviceKey(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

} // namespace

SerialPort::SerialPort(QObject *parent)
    : QObject(parent)
    , m_lines(std::make_shared<SerialLines>())
    , m_reader(ReadAhead)
{}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::setLineDriver(std::shared_ptr<SerialLines> driver)
{
    m_lines = driver ? std::move(driver) : std::make_shared<SerialLines>();
}

void SerialPort::setDevice(const QString &nameOrPath)
{
    m_device = nameOrPath;
}

QString SerialPort::devicePath() const
{
    if (m_device.contains(QLatin1Char('/')))
        return m_device;
    return QStringLiteral("/dev/") + m_device;
}

bool SerialPort::open()
{
    close();
    // A borrower of an earlier opening (of this port or another) may hold the device (and its
    // lock) for a moment more.
    if (const std::shared_ptr<LoanReturn> loan = loansOut().value(deviceKey(devicePath())).lock())
        loan->waitReturned(LoanReturnMs);
    const QByteArray path = devicePath().toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(OpenOperation, errno, false);
        return false;
    }
    if (int err = m_lines->lockExclusive(fd)) {
        ::close(fd);
        fail(OpenOperation, err, false);
        return false;
    }
    if (int err = m_lines->applySettings(fd, m_settings)) {
        ::close(fd);
        fail(SettingsOperation, err, false);
        return false;
    }
    m_fd = fd;
    // A device without modem lines (a pseudo-terminal) still opens.
    m_lines->setModemLines(fd, LineDTR, m_dtr);
    m_lines->setModemLines(fd, LineRTS, m_rts);
    noteBaseSpeed();
    m_countsSupported = m_lines->errorCounts(fd, &m_counts) == 0;
    m_linesSupported = true;
    m_lastLines = -1;
    ++m_opening;
    if (!startReader()) {
        const int err = errno;
        m_fd = -1;
        ::close(fd);
        fail(OpenOperation, err, false);
        return false;
    }
    // While this thread waits in its event loop it reads for itself, at once, as the reader
    // would; the reader serves while it is busy.
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SerialPort::onReadable);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SerialPort::onWritable);
    m_lastErrno = 0;
    return true;
}

bool SerialPort::startReader()
{
    // The reader's news reaches this thread through the event loop; posting is all it does.
    return m_reader.start(m_fd, [this] {
        QMetaObject::invokeMethod(this, &SerialPort::onReaderNews, Qt::QueuedConnection);
    });
}

SerialPort::Loan SerialPort::lend()
{
    Loan loan;
    if (m_fd < 0 || m_hungUp || m_lent)
        return loan;
    loan.fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (loan.fd < 0)
        return loan;
    m_lent = true;
    loan.back = std::make_shared<LoanReturn>();
    loansOut().insert(deviceKey(devicePath()), loan.back);
    m_reader.stop();
    m_reader.takeNews();
    loan.received = m_reader.take(std::numeric_limits<qsizetype>::max());
    loan.opening = m_opening;
    updateReadNotifier();
    return loan;
}

void SerialPort::LoanReturn::returned()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_returned = true;
    m_done.notify_all();
}

bool SerialPort::LoanReturn::waitReturned(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_returned; });
}

void SerialPort::takeBack(const Loan &loan, const QByteArray &unread)
{
    if (!m_lent || loan.opening != m_opening || m_fd < 0)
        return;
    m_lent = false;
    m_reader.restore(unread);
    // A device that ended meanwhile is found so by the reader at once, and told as ever.
    if (!startReader()) {
        hangUp(errno);
        return;
    }
    updateReadNotifier();
    if (m_reader.available() > 0)
        tellLater();
}

// What the driver says of the device's speed is read where the device is open anyway: opening a
// port only to ask would raise and drop its DTR line, which resets many boards.
void SerialPort::noteBaseSpeed()
{
    int rate = 0;
    if (m_lines->baseSpeed(m_fd, &rate) == 0 && rate > 0)
        SerialDeviceList::noteBaseSpeed(devicePath(), rate);
}

void SerialPort::close()
{
    // close() may run inside a notifier's own signal: retire the notifiers later.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    // The reader stops before the descriptor goes, so it never reads a reused number.
    m_reader.stop();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_reader.clear();
    m_writeBuffer.clear();
    m_writeOffset = 0;
    m_wantWritable = false;
    m_hungUp = false;
    m_lent = false;
}

bool SerialPort::reset()
{
    if (m_fd < 0)
        return true;
    if (int err = m_lines->applySettings(m_fd, m_settings)) {
        fail(SettingsOperation, err, true);
        return false;
    }
    return applyOutputs();
}

bool SerialPort::applyOutputs()
{
    int err = m_lines->setModemLines(m_fd, LineDTR, m_dtr);
    if (!err)
        err = m_lines->setModemLines(m_fd, LineRTS, m_rts);
    if (err) {
        fail(LineOperation, err, true);
        return false;
    }
    return true;
}

void SerialPort::leaveDTROnClose()
{
    m_settings.hangUpOnClose = false;
    if (m_fd >= 0)
        m_lines->applySettings(m_fd, m_settings);
}

qint64 SerialPort::bytesToWrite() const
{
    qint64 queued = m_writeBuffer.size() - m_writeOffset;
    int inDriver = 0;
    if (m_fd >= 0 && m_lines->outputQueue(m_fd, &inDriver) == 0)
        queued += inDriver;
    return queued;
}

QByteArray SerialPort::read(qint64 maxSize)
{
    QByteArray out = m_reader.take(maxSize);
    updateReadNotifier();
    return out;
}

QByteArray SerialPort::readAll()
{
    return read(std::numeric_limits<qsizetype>::max());
}

void SerialPort::updateReadNotifier()
{
    // Full: the notifier would only wake the loop for nothing until the owner reads. Flooding:
    // the reader takes it all, and this thread's time goes to showing it. Reading has ended (the
    // device hung up, or the owner is closing): nothing more is read.
    if (m_readNotifier)
        m_readNotifier->setEnabled(m_reader.running() && !m_hungUp && !m_reader.full() &&
                                   !m_reader.flooding());
}

bool SerialPort::readBufferFull() const
{
    return m_reader.full();
}

qint64 SerialPort::write(const QByteArray &data)
{
    if (m_fd < 0 || m_hungUp)
        return -1;
    m_writeBuffer.append(data);
    // Right after a writeNow() found the driver full a write would only meet EAGAIN; the
    // notifier, on for that writer, hands this over with the room.
    if (m_wantWritable)
        updateWriteNotifier();
    else
        writePending();
    return data.size();
}

qint64 SerialPort::writeNow(const char *data, qint64 size)
{
    if (m_fd < 0 || m_hungUp)
        return -1;
    if (m_writeOffset < m_writeBuffer.size() || size <= 0)
        return 0; // what waits here goes first; the notifier says when it has left
    for (;;) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            hangUp(errno);
            return -1;
        }
        const qint64 taken = qMax<qint64>(n, 0);
        m_wantWritable = taken < size;
        m_askedAgain = true;
        updateWriteNotifier();
        return taken;
    }
}

void SerialPort::onWritable()
{
    writePending();
    if (m_fd < 0 || m_hungUp || m_writeOffset < m_writeBuffer.size())
        return;
    // Said while the notifier is still on: a writer that takes the room inside the signal and
    // asks again keeps it on, rather than switching it off and on (each switch costs the event
    // loop a wake-up).
    m_askedAgain = false;
    emit readyToWrite();
    if (!m_askedAgain)
        m_wantWritable = false;
    updateWriteNotifier();
}

void SerialPort::poll()
{
    if (m_fd < 0)
        return;
    const bool got = readAvailable();
    writePending();
    checkErrorCounts();
    if (m_watchLines)
        checkLines();
    QPointer<SerialPort> self(this);
    if (got)
        emit readyRead();
    if (self)
        reportEnd();
}

void SerialPort::tellLater()
{
    // One notice for any number of such reads: each post costs the event loop a wake-up.
    if (m_readNewsPosted)
        return;
    m_readNewsPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readNewsPosted = false;
            if (m_fd >= 0 && !m_hungUp)
                emit readyRead();
        },
        Qt::QueuedConnection);
}

void SerialPort::finishReading()
{
    if (m_fd < 0 || m_lent)
        return;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    m_reader.finish(ReadAhead);
}

bool SerialPort::readAvailable()
{
    if (m_fd < 0 || m_hungUp || m_lent)
        return false;
    const bool got = m_reader.readNow();
    checkErrorCounts();
    updateReadNotifier();
    return got;
}

void SerialPort::onReadable()
{
    QPointer<SerialPort> self(this);
    if (readAvailable())
        emit readyRead();
    if (self)
        reportEnd();
}

void SerialPort::onReaderNews()
{
    // News may be left over from an earlier opening, or come after the device was given up or
    // lent.
    if (m_fd < 0 || m_hungUp || m_lent)
        return;
    const bool got = m_reader.takeNews();
    QPointer<SerialPort> self(this);
    checkErrorCounts();
    updateReadNotifier();
    if (got && self && m_fd >= 0)
        emit readyRead();
    if (self)
        reportEnd();
}

// The bytes before the device's end are heard of before the end itself.
void SerialPort::reportEnd()
{
    if (m_fd < 0 || m_hungUp)
        return;
    if (const int err = m_reader.endErrno())
        hangUp(err);
}

void SerialPort::writePending()
{
    while (m_fd >= 0 && m_writeOffset < m_writeBuffer.size()) {
        const ssize_t n = ::write(m_fd, m_writeBuffer.constData() + m_writeOffset,
                                  size_t(m_writeBuffer.size() - m_writeOffset));
        if (n > 0) {
            const bool partial = n < m_writeBuffer.size() - m_writeOffset;
            m_writeOffset += n;
            // A short write means the driver is full for now; asking again would only find
            // EAGAIN. The write notifier brings us back when it has room.
            if (partial)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            hangUp(errno);
        break;
    }
    if (m_writeOffset >= m_writeBuffer.size()) {
        m_writeBuffer.clear();
        m_writeOffset = 0;
    } else if (m_writeOffset > m_writeBuffer.size() / 2) {
        m_writeBuffer.remove(0, m_writeOffset);
        m_writeOffset = 0;
    }
    updateWriteNotifier();
}

void SerialPort::updateWriteNotifier()
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(m_writeOffset < m_writeBuffer.size() || m_wantWritable);
}

void SerialPort::hangUp(int errnoValue)
{
    // The device is gone or hung up: stop listening, keep the descriptor until the owner closes,
    // and say so once.
    if (m_hungUp)
        return;
    m_hungUp = true;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    m_writeBuffer.clear();
    m_writeOffset = 0;
    // What the driver still holds is the device's last word: it is read before the end is told
    // (by the borrower, while the line is lent).
    QPointer<SerialPort> self(this);
    if (!m_lent && m_reader.finish(ReadAhead))
        emit readyRead();
    if (self)
        fail(InputOutputOperation, errnoValue, true);
}

void SerialPort::checkErrorCounts()
{
    if (m_fd < 0 || !m_countsSupported)
        return;
    SerialErrorCounts now;
    if (m_lines->errorCounts(m_fd, &now) != 0) {
        m_countsSupported = false;
        return;
    }
    const SerialErrorCounts before = m_counts;
    m_counts = now;
    if (now.breaks > before.breaks)
        fail(ReceivedBreak, 0, true);
    if (now.framing > before.framing)
        fail(ReceivedFramingError, 0, true);
}

bool SerialPort::discardBuffers()
{
    m_writeBuffer.clear();
    m_writeOffset = 0;
    updateWriteNotifier();
    if (m_fd < 0) {
        m_reader.clear();
        return true;
    }
    // Reading waits meanwhile: nothing the driver held before arrives after.
    int err = 0;
    m_reader.discard([&] { err = m_lines->discardBuffers(m_fd); });
    updateReadNotifier();
    if (err) {
        fail(LineOperation, err, true);
        return false;
    }
    return true;
}

bool SerialPort::pushQueued(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    writePending();
    while (m_fd >= 0 && m_writeOffset < m_writeBuffer.size()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, int(qMin<qint64>(left, 50)));
        writePending();
    }
    return m_fd >= 0;
}

bool SerialPort::drain(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!pushQueued(timeoutMs))
        return false;
    // tcdrain() could block for ever on a halted flow; wait on the driver's queue instead.
    int inDriver = 0;
    while (m_lines->outputQueue(m_fd, &inDriver) == 0 && inDriver > 0) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        ::usleep(1000);
    }
    return true;
}

bool SerialPort::setBreak(bool on)
{
    if (m_fd < 0)
        return true;
    if (int err = m_lines->setBreak(m_fd, on)) {
        fail(LineOperation, err, true);
        return false;
    }
    return true;
}

bool SerialPort::readLines(int *lines)
{
    *lines = 0;
    // The line lamps' poll: a device that has said it has no modem lines is not asked again.
    return m_linesSupported && askLines(lines);
}

bool SerialPort::inputLine(int line)
{
    // A direct ask always asks the device, and reports a failure every time.
    int lines = 0;
    return askLines(&lines) && (lines & line);
}

bool SerialPort::askLines(int *lines)
{
    if (m_fd < 0)
        return false;
    if (int err = queryLines(lines)) {
        fail(LineOperation, err, true);
        return false;
    }
    return true;
}

int SerialPort::queryLines(int *lines)
{
    const int err = m_lines->modemLines(m_fd, lines);
    // The answer does not change while the device stays open.
    if (err == ENOTTY || err == EINVAL)
        m_linesSupported = false;
    return err;
}

bool SerialPort::cts()
{
    return inputLine(LineCTS);
}

bool SerialPort::dsr()
{
    return inputLine(LineDSR);
}

bool SerialPort::dcd()
{
    return inputLine(LineDCD);
}

bool SerialPort::ri()
{
    return inputLine(LineRI);
}

int SerialPort::deviceBaudRate() const
{
    int rate = -1;
    if (m_fd < 0 || m_lines->currentBaudRate(m_fd, &rate) != 0)
        return -1;
    return rate;
}

void SerialPort::requestLineChangeNotification(bool on)
{
    m_watchLines = on;
    m_lastLines = -1;
}

void SerialPort::checkLines()
{
    int lines = 0;
    // Quietly: a device without modem lines would otherwise fail on every poll.
    if (!m_linesSupported || queryLines(&lines) != 0)
        return;
    const int changed = m_lastLines < 0 ? 0 : (lines ^ m_lastLines);
    m_lastLines = lines;
    if (changed)
        emit lineStateChanged(changed);
}

void SerialPort::fail(Operation operation, int errnoValue, bool signal)
{
    m_lastOperation = operation;
    m_lastErrno = errnoValue;
    if (signal)
        emit failed(operation, errnoValue);
}

} // namespace Platform
