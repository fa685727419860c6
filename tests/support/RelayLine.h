#pragma once

// A line between two ends that carries bytes as a serial line does: no faster than its speed,
// and, when asked, spoilt as a noisy one spoils them. The bench measures transfers through it
// and the soak runs them through it at their worst. End a is where the program sits: a pty whose
// other side it opens, or a listening TCP socket on 127.0.0.1 that it connects to as to a serial
// server. End b is where a tool sits: a pty, or a socket pair per tool (a device behind the
// server: its leaving does not close end a). One thread carries both ways.
#include "RawPty.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How long an end must stay quiet to count as emptied: what a sender still had on its way (a
// relay's slice, socat's buffer) arrives well within it.
constexpr int DrainQuietMs = 150;
// Reads what waits at a descriptor until it has been quiet for DrainQuietMs, and throws it away.
void drainDescriptor(int fd);

// What the relay's owner learns of the line's own bytes as they pass (not of what is said on an
// end's behalf), on the relay's thread.
class RelayWatch
{
public:
    virtual ~RelayWatch() = default;
    // Before a byte passes: may block, the line held meanwhile. Returns how long nothing passes
    // either way before it goes (ms; 0: it goes now).
    virtual int beforeByte(bool fromSender, char byte) = 0;
    // The byte has passed: intact (delivered unchanged at least once) or not.
    virtual void passed(bool fromSender, char byte, bool intact) = 0;
};

// What the line does to its bytes. Noise is drawn per byte index and direction (sender to
// receiver, receiver to sender) from the seed alone, so that the program's run and the tools'
// run through one seed meet it at the same places of their streams.
struct LineKind
{
    int baud = 0;          // 8N1; 0: bytes cross at once
    double rate = 0;       // per byte: dropped, doubled or one bit flipped, each as likely
    quint64 seed = 0;      // the noise's seed
    bool senderAtA = true; // the sender's end, for the noise's directions and the watch
};

class RelayLine
{
public:
    enum class Ends { Ptys, Tcp };
    // A device on end b's side once the tool has gone: quiet, a line every DevicePrintMs, or
    // text as fast as the line carries it.
    enum class Device { Quiet, Prints, Streams };
    static constexpr int DevicePrintMs = 300;

    explicit RelayLine(Ends ends = Ends::Ptys, const LineKind &kind = {});
    ~RelayLine();
    RelayLine(const RelayLine &) = delete;
    RelayLine &operator=(const RelayLine &) = delete;

    bool isUp() const;
    QString a() const { return m_ptyA ? m_ptyA->path : QString(); } // Ptys: the program's path
    QString b() const { return m_ptyB ? m_ptyB->path : QString(); } // Ptys: a tool's path
    quint16 port() const { return m_port; }                         // Tcp: where end a listens

    // Tcp: a new socket pair for the next tool; the old one goes. The caller hands the returned
    // descriptor to the tool and closes its own copy.
    int newToolSocket();
    // Ptys: the tool at end b has left, or one is about to open it. While none is there, what
    // comes for it is lost, with what the last one left unread, as on a serial port that nobody
    // has open (over TCP the socket pair's end does the same).
    void toolLeft();
    void toolArrives();

    // From now on the line is of this kind; what is on its way stays on it.
    void lay(const LineKind &kind);
    // Throws away what is on its way, what the ends said, and what waits for the tool at end b
    // (and for the program at end a, when asked): a fresh start.
    void drain(bool endA = false);
    void setWatch(RelayWatch *watch);
    // Bytes as if end b said them, after what it said before: clean, at the line's pace.
    void sayToA(const QByteArray &bytes);
    void playDevice(Device device);
    // How many lines the device has printed so far; its lines read "device line <n>".
    quint64 deviceLines() const;
    // Nothing waits to pass either way.
    bool idle() const;
    int spoilt() const;

private:
    struct Way;
    using Clock = std::chrono::steady_clock;
    // Applies a change on the relay's thread; waits for it unless called there (by the watch).
    void command(const std::function<void()> &change);
    void carry();
    int aEnd() const;
    int bEnd() const;
    int pollTimeoutMs() const;
    static bool canMove(const Way &way);
    void readFrom(bool atA);
    void pump(Way &way);
    void deliver(Way &way, char byte, bool fromLine);
    void writeOut(Way &way, bool towardA);
    void playOn();
    void sayOnA(const QByteArray &bytes);
    void closeEnd(bool atA);
    // What was on its way to an end that has gone is lost with it.
    void loseWhatGoesTo(bool atA);
    void drainNow(bool endA);

    Ends m_ends;
    std::unique_ptr<RawPty> m_ptyA;
    std::unique_ptr<RawPty> m_ptyB;
    int m_listen = -1;
    quint16 m_port = 0;
    int m_client = -1;       // Tcp: the program's connection
    int m_tool = -1;         // Tcp: the relay's end of the tool's socket pair
    bool m_toolThere = true; // Ptys: a tool holds end b
    int m_wake = -1;
    std::unique_ptr<Way> m_ab;
    std::unique_ptr<Way> m_ba;

    // Shared with other threads, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_applied;
    std::vector<std::function<void()>> m_changes;
    quint64 m_asked = 0;
    quint64 m_done = 0;
    bool m_idle = true;
    quint64 m_deviceLines = 0;
    int m_spoilt = 0;

    // The relay thread's own.
    LineKind m_kind;
    qint64 m_charNs = 0;
    RelayWatch *m_watch = nullptr;
    Device m_device = Device::Quiet;
    Clock::time_point m_holdUntil;
    Clock::time_point m_nextLine;
    bool m_stop = false;
    std::thread m_thread;
};
