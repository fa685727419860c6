#pragma once

// One seed of the soak: which transfer runs (protocol, direction, files), over what line (pty or
// TCP, noise, held answers), how it ends and at which point of the protocol, and what a device
// does on the line afterwards. The same seed gives the same case on every machine.
#include <QList>
#include <QString>
#include <QStringList>

namespace Soak {

enum class Protocol { X1K, Y1K, Y128 };

// Where in the sender's stream an end is applied.
enum class Phase {
    None,
    BeforePeer,   // the receiver's first request, before it passes
    Header,       // a YMODEM header block (block 0 naming a file), at a byte offset
    MidBlock,     // a file's n-th data block, at a byte offset
    Eot,          // a file's first EOT, before it passes
    BetweenFiles, // a file's EOT answered, before the next header is asked for
    EndOfBatch,   // the empty block 0 that ends a batch, at a byte offset
};

enum class End {
    None,
    Cancel,     // the user's Escape on the progress window
    Disconnect, // scripting's Disconnect
    Close,      // scripting's CloseWindow
    Terminate,  // SIGTERM to the program
    PeerCancel, // the tool's cancel: SIGINT, and its cancel sequence
    PeerKilled, // SIGKILL to the tool
    DiskFull,   // our receive under a file-size limit (a phase of its own: the write that fails)
    Unopenable, // our send's last file gone, or a folder, before its turn
};

// What the line does once the tool has gone.
enum class After { Quiet, Prints, Streams };

struct Spot
{
    Phase phase = Phase::None;
    int file = 0;   // Header, MidBlock, Eot, BetweenFiles
    int block = 0;  // MidBlock: the file's n-th data block, from 1
    int offset = 0; // Header, MidBlock, EndOfBatch: the byte of the block, from 0 (its SOH)
    bool operator==(const Spot &) const = default;
};

struct Case
{
    quint64 seed = 0;
    Protocol protocol = Protocol::X1K;
    bool weSend = true;
    bool tcp = false;
    double rate = 0;
    bool holds = false;
    End end = End::None;
    Spot at;
    bool asFolder = false; // Unopenable: the file becomes a folder (else it is gone)
    After after = After::Quiet;
    QList<int> sizes;

    bool batch() const { return protocol != Protocol::X1K; }
    // "Y1K send tcp 3e-4 holds | 0,1025,20480 | Cancel at mid f1 b3+517 | prints"
    QString text() const;
};

// A receive of ours into a folder under this file-size limit fails once a file passes it: the
// program instance kept for disk-full cases runs under it (its own small files stay below).
constexpr int DiskFullLimit = 5000;

Case caseFor(quint64 seed);

// A protocol's lrzsz tools, as a user types them, and our transfer mode for it.
struct Tools
{
    int mode;            // the scripting events' protocol number
    QStringList send;    // the sender and its options; the files follow
    QStringList receive; // the receiver and its options (XMODEM: the file name follows)
};
const Tools &toolsFor(Protocol protocol);

QString nameOf(End end);

} // namespace Soak
