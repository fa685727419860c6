#pragma once

// One seed of the soak, run: the program's transfer against an lrzsz tool through the seed's
// line, ended as the case says, with every invariant checked; then the next transfer each way
// on a clean line; and, for a seed that runs to its own end, the lrzsz pair through the same
// line for comparison. A Soaker holds what runs from seed to seed: the display, the program
// (and the one kept for a full disk), the pair's lines.
#include "SoakCase.h"
#include "SoakProgram.h"
#include "XvfbDisplay.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Soak {

// The invariants, as the table names them.
namespace Check {
// No success without the receiver's files whole, on either side: our status > 0, a sending tool
// that exits 0, a receiving tool that exits 0.
inline const QString Whole = QStringLiteral("whole");
// The result is final within FinalWithinMs of the end being known, and never changes.
inline const QString Final = QStringLiteral("final");
// A tool that still listened when ours ended is told: it leaves within ToldMs.
inline const QString Told = QStringLiteral("told");
// After the case, a fresh tool each way on a clean line moves a file whole.
inline const QString Next = QStringLiteral("next");
// The program's resident size stays within MemoryMarginKb of its start.
inline const QString Memory = QStringLiteral("memory");
// What a device prints from 2.3 s after the result on reaches the window.
inline const QString Shown = QStringLiteral("shown");
// Where the lrzsz pair moves the files whole through the seed, ours does too.
inline const QString Pair = QStringLiteral("pair");
// Our transfer starts, and reaches its result by itself within OursLimitMs.
inline const QString Ends = QStringLiteral("ends");
} // namespace Check

// What one seed gave, as a row of the table.
struct Row
{
    quint64 seed = 0;
    QString caseText;
    QString status = QStringLiteral("-"); // ours
    QString tool = QStringLiteral("-");   // the tool's exit code; "killed" when the soak ended it
    QString file = QStringLiteral("-");   // the receiver's files: whole, partial, damaged, none
    double seconds = 0;                   // from our start to our result
    QString pair = QStringLiteral("-");   // the lrzsz pair through the seed
    QStringList broken;
    QStringList details;
    QString verbose; // a verbose run: what passed, the tool's messages, the program's logs

    void breaks(const QString &check, const QString &detail);
    QString line() const;
};

class Soaker
{
public:
    explicit Soaker(bool verbose = false);
    ~Soaker();
    // The display and the program are up.
    bool isUp();
    // The program's own log, for a start that failed.
    QString programLog() const { return m_program.log(); }
    Row run(quint64 seed);

private:
    struct Run;
    SoakProgram &programFor(const Case &c);
    void runOurs(Run &run);
    // The case's end, applied on the relay's thread at its spot while the line is held.
    void endAt(Run &run);
    void endOurs(Run &run);
    void watchTheDevice(Run &run);
    void checkResult(Run &run);
    QString nextTransfer(SoakProgram &program, const Case &c, bool weSend);
    void comparePair(Run &run);

    const bool m_verbose;
    XvfbDisplay m_display;
    SoakProgram m_program;
    std::unique_ptr<SoakProgram> m_diskFull;
    RelayLine m_pairPty{RelayLine::Ends::Ptys};
    RelayLine m_pairTcp{RelayLine::Ends::Tcp};
    QTemporaryDir m_work;
    bool m_started = false;
};

} // namespace Soak
