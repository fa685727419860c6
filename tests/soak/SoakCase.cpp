/*
 * Turns a seed into one soak case and its one-line text. caseFor takes its choices from a single
 * Draws chain in a fixed order, so the seed alone settles the case; adding, dropping or moving a
 * draw changes the values drawn after it. The end is chosen once the files are known, because
 * spotsFor offers only points that these files and this protocol have. toolsFor then gives the
 * commands and mode for the protocol.
 */
#include "SoakCase.h"

#include "SeedMix.h"

namespace Soak {

namespace {

// Draws from a seed, one after another.
class Draws
{
public:
    explicit Draws(quint64 seed)
        : m_state(seedMix(seed))
    {}
    // Gives 0 to n - 1, or 0 when n is not positive; the state steps on in both cases.
    int below(int n)
    {
        m_state = seedMix(m_state);
        return n > 0 ? int(m_state % quint64(n)) : 0;
    }
    // The list must hold an item: an empty one would still be asked for item 0.
    template<typename T>
    T oneOf(const QList<T> &items)
    {
        return items.at(below(int(items.size())));
    }

private:
    quint64 m_state;
};

// Sizes around the block sizes and the ends of blocks, and files of a few KiB up to 32 KiB.
int drawSize(Draws &draw)
{
    switch (draw.below(7)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 128;
    case 3:
        return 1024;
    case 4:
        return 1025;
    case 5:
        return 2048 + draw.below(6144);
    default:
        return 8192 + draw.below(24577);
    }
}

// Every data block of this number exists whatever the sender's block size (1 KiB or 128).
int blocksOf(int size)
{
    // Rounds up: 0 gives 0, 1 gives 1, 1025 gives 2. In 128-byte blocks those 1025 bytes make 9,
    // so block 2 exists there too.
    return (size + 1023) / 1024;
}

// The data block's bytes from its number on, or block 0's from its first data byte on: the
// shortest block (128 bytes) holds them all.
constexpr int ShortBlockBytes = 3 + 128;

// BeforePeer is in the list whatever the case, so oneOf has something to pick. Offsets are drawn
// for each candidate, also for those dropped or not chosen later.
QList<Spot> spotsFor(const Case &c, Draws &draw)
{
    QList<Spot> spots{{Phase::BeforePeer}};
    const int files = int(c.sizes.size());
    for (int f = 0; f < files; ++f) {
        if (c.batch())
            spots.append({Phase::Header, f, 0, 3 + draw.below(ShortBlockBytes - 3)});
        // An empty file has no data block to stop in. The offset runs from 1 to 130, and the
        // braces evaluate left to right, so the block is drawn before it.
        if (c.sizes[f] > 0)
            spots.append({Phase::MidBlock, f, 1 + draw.below(blocksOf(c.sizes[f])),
                          1 + draw.below(ShortBlockBytes - 1)});
        spots.append({Phase::Eot, f});
        if (f + 1 < files)
            spots.append({Phase::BetweenFiles, f});
    }
    if (c.batch())
        spots.append({Phase::EndOfBatch, 0, 0, 3 + draw.below(ShortBlockBytes - 3)});
    // The last file goes before its own turn comes: at the start, or while an earlier one goes.
    if (c.end == End::Unopenable) {
        QList<Spot> before;
        for (const Spot &spot : spots) {
            // EndOfBatch carries file 0 but comes after the last file, so its phase has to rule it
            // out. With one file only BeforePeer remains; with three, the spots of files 0 and 1
            // stay as well.
            const bool earlier = spot.phase == Phase::BeforePeer ||
                                 (spot.phase != Phase::EndOfBatch && spot.file < files - 1);
            if (earlier)
                before.append(spot);
        }
        return before;
    }
    return spots;
}

QString spotText(const Spot &at)
{
    switch (at.phase) {
    case Phase::None:
        return QString();
    case Phase::BeforePeer:
        return QStringLiteral("before-peer");
    case Phase::Header:
        return QStringLiteral("header f%1+%2").arg(at.file).arg(at.offset);
    case Phase::MidBlock:
        return QStringLiteral("mid f%1 b%2+%3").arg(at.file).arg(at.block).arg(at.offset);
    case Phase::Eot:
        return QStringLiteral("eot f%1").arg(at.file);
    case Phase::BetweenFiles:
        return QStringLiteral("between f%1").arg(at.file);
    case Phase::EndOfBatch:
        return QStringLiteral("end-of-batch+%1").arg(at.offset);
    }
    return QString();
}

} // namespace

QString nameOf(End end)
{
    // Indexed by the enum's value, so the order must follow End.
    static const char *const names[] = {"None",       "Cancel",    "Disconnect",
                                        "Close",      "Terminate", "PeerCancel",
                                        "PeerKilled", "DiskFull",  "Unopenable"};
    return QString::fromLatin1(names[int(end)]);
}

Case caseFor(quint64 seed)
{
    Draws draw(seed);
    Case c;
    c.seed = seed;
    c.protocol = draw.oneOf<Protocol>({Protocol::X1K, Protocol::Y1K, Protocol::Y128});
    c.weSend = draw.below(2) == 0;
    c.tcp = draw.below(2) == 0;
    c.rate = draw.oneOf<double>({0, 1e-4, 3e-4, 1e-3});
    c.holds = draw.below(2) == 0;
    const int files = c.batch() ? 1 + draw.below(3) : 1;
    for (int f = 0; f < files; ++f)
        c.sizes.append(drawSize(draw));
    // Four seeds in ten run to their own end: the comparison with the tools needs them.
    QList<End> ends{End::Cancel,
                    End::Disconnect,
                    End::Close,
                    End::Terminate,
                    End::PeerCancel,
                    End::PeerKilled,
                    c.weSend ? End::Unopenable : End::DiskFull};
    c.end = draw.below(10) < 4 ? End::None : draw.oneOf(ends);
    // Gives 5001 to 32768 bytes, so the last file is sure to pass the limit. The spot stays None:
    // the failing write is the moment.
    if (c.end == End::DiskFull)
        c.sizes.last() = DiskFullLimit + 1 + draw.below(32768 - DiskFullLimit);
    else if (c.end != End::None)
        c.at = draw.oneOf(spotsFor(c, draw));
    // The second draw is spent only on Unopenable.
    c.asFolder = c.end == End::Unopenable && draw.below(2) == 0;
    c.after = draw.oneOf<After>({After::Quiet, After::Prints, After::Streams});
    return c;
}

QString Case::text() const
{
    static const char *const protocols[] = {"X1K", "Y1K", "Y128"};
    static const char *const afters[] = {"quiet", "prints", "streams"};
    QStringList sizeTexts;
    for (const int size : sizes)
        sizeTexts.append(QString::number(size));
    QString ending = nameOf(end);
    if (end == End::Unopenable)
        ending += asFolder ? QStringLiteral("(folder)") : QStringLiteral("(gone)");
    if (at.phase != Phase::None)
        ending += QStringLiteral(" at ") + spotText(at);
    return QStringLiteral("%1 %2 %3 %4%5 | %6 | %7 | %8")
        .arg(QLatin1String(protocols[int(protocol)]), weSend ? "send" : "receive",
             tcp ? "tcp" : "pty", rate > 0 ? QString::number(rate) : QStringLiteral("0"),
             holds ? QStringLiteral(" holds") : QString(), sizeTexts.join(QLatin1Char(',')), ending,
             QLatin1String(afters[int(after)]));
}

// Y1K and Y128 share mode 4 and the receiver; the sender's -k tells them apart. The statics last,
// so callers may keep the reference.
const Tools &toolsFor(Protocol protocol)
{
    static const Tools x1k{3, {"sx", "-k"}, {"rx", "-c"}};
    static const Tools y1k{4, {"sb", "-k"}, {"rb"}};
    static const Tools y128{4, {"sb"}, {"rb"}};
    return protocol == Protocol::X1K ? x1k : protocol == Protocol::Y1K ? y1k : y128;
}

} // namespace Soak
