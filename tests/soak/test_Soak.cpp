// The soak: the real program's XMODEM-1K and YMODEM transfers against the lrzsz tools through a
// seeded hostile line (bytes dropped, doubled or flipped, answers held back, pty or TCP), ended
// at a seeded point of the protocol in every way a user, a peer or the machine ends them, with
// its invariants checked on every run and each seed that runs to its end compared with the lrzsz
// pair through the same line. CI runs the fixed seeds; scripts/soak.sh runs thousands.
#include "SoakRun.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace Soak;

// Quick seeds that cover together every end and every phase, both lines and directions, each
// protocol, noise and held answers; and every seed that once found a fault.
// To their own end: 6 XMODEM-1K receive over TCP, 174 XMODEM-1K send at 1e-3 with held answers,
// 76 YMODEM receive with held answers, then a streaming device. Ended: 170 Escape mid-block, 22
// Disconnect between files, 132 Close in the block that ends a batch, 143 the tool killed before
// it spoke, 28 SIGTERM mid-block, 49 a full disk, 35 a file that became a folder, at a header.
// Found faults: 5, 219, 246, 273, the tool's cancel right behind an EOT (then quiet, a printing
// device, over TCP with held answers and over a pty), once skipped as noise; 228, the window
// closed mid-block in a send over TCP, the cancel swallowed by the rest of the block (355 the
// same in a YMODEM send, too slow for every run).
const QList<quint64> FixedSeeds = {6,  174, 76, 170, 22,  132, 143, 28,
                                   49, 35,  5,  219, 246, 273, 228};

// Seeds that found a fault and keep every invariant now, but take a minute or more each: the
// script's and the disabled tests' (--gtest_also_run_disabled_tests). 355 as 228 in a YMODEM send;
// 313, 342 YMODEM sends over TCP at 1e-3 (rb, out of step with copies sent at once behind a
// damaged long block, read them as headers; long blocks came back after 32 clean short ones and
// met a dense stretch of noise).
const QList<quint64> SlowSeeds = {355, 313, 342};

bool verbose()
{
    return qEnvironmentVariableIntValue("BRENVALE_SOAK_VERBOSE") > 0;
}

Soaker &soaker()
{
    static Soaker instance(verbose());
    return instance;
}

::testing::AssertionResult keptEveryInvariant(const Row &row)
{
    if (row.broken.isEmpty())
        return ::testing::AssertionSuccess() << row.line().toStdString();
    return ::testing::AssertionFailure()
           << row.line().toStdString() << "\n  " << row.details.join("\n  ").toStdString() << "\n"
           << row.verbose.toStdString();
}

class SoakSeed : public ::testing::TestWithParam<quint64>
{
};

TEST_P(SoakSeed, KeepsEveryInvariant)
{
    ASSERT_TRUE(soaker().isUp()) << soaker().programLog().toStdString();
    EXPECT_TRUE(keptEveryInvariant(soaker().run(GetParam())));
}

std::string seedName(const ::testing::TestParamInfo<quint64> &info)
{
    return "seed" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Fixed, SoakSeed, ::testing::ValuesIn(FixedSeeds), seedName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Slow, SoakSeed, ::testing::ValuesIn(SlowSeeds), seedName);

// The seeds of a list such as "1-1000" or "7,12,30-40".
QList<quint64> seedsOf(const QString &list)
{
    QList<quint64> seeds;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        for (quint64 seed = ends.first().toULongLong(); seed <= ends.last().toULongLong(); ++seed)
            seeds.append(seed);
    }
    return seeds;
}

// scripts/soak.sh: the seeds of BRENVALE_SOAK_SEEDS, every BRENVALE_SOAK_WORKERS-th from the
// BRENVALE_SOAK_WORKER-th on; a table row each on standard output as it ends, with the details
// of what broke.
TEST(Soak, DISABLED_Seeds)
{
    const QList<quint64> seeds = seedsOf(qEnvironmentVariable("BRENVALE_SOAK_SEEDS"));
    const int workers = qMax(1, qEnvironmentVariableIntValue("BRENVALE_SOAK_WORKERS"));
    const int worker = qEnvironmentVariableIntValue("BRENVALE_SOAK_WORKER");
    ASSERT_TRUE(soaker().isUp()) << soaker().programLog().toStdString();
    QTextStream out(stdout);
    for (qsizetype i = worker; i < seeds.size(); i += workers) {
        const Row row = soaker().run(seeds[i]);
        out << row.line() << '\n';
        for (const QString &detail : row.details)
            out << "    " << detail << '\n';
        if (verbose())
            out << row.verbose << '\n';
        out.flush();
    }
}

} // namespace
