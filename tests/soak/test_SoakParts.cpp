// The soak's parts on their own: the cases its seeds give, the watch that follows a transfer on
// the line and applies the end at its spot, and the finality check on a run's status samples.
#include "FileBytes.h"
#include "SoakCase.h"
#include "StatusWatch.h"
#include "StreamWatch.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace Soak;

constexpr quint64 CaseSeeds = 3000;

TEST(SoakCase, OneSeedGivesOneCase)
{
    for (quint64 seed = 1; seed <= 50; ++seed)
        EXPECT_EQ(caseFor(seed).text(), caseFor(seed).text());
    EXPECT_NE(caseFor(1).text(), caseFor(2).text());
}

TEST(SoakCase, SeedsCoverEveryEndAndPhaseInValidCombinations)
{
    QMap<End, int> ends;
    QSet<int> phases;
    for (quint64 seed = 1; seed <= CaseSeeds; ++seed) {
        const Case c = caseFor(seed);
        SCOPED_TRACE(c.text().toStdString());
        ++ends[c.end];
        phases.insert(int(c.at.phase));
        ASSERT_GE(c.sizes.size(), 1);
        ASSERT_LE(c.sizes.size(), c.batch() ? 3 : 1);
        EXPECT_EQ(c.end == End::None || c.end == End::DiskFull, c.at.phase == Phase::None);
        if (c.end == End::DiskFull) {
            EXPECT_TRUE(!c.weSend && c.sizes.last() > DiskFullLimit);
        }
        if (c.end == End::Unopenable) {
            EXPECT_TRUE(c.weSend &&
                        (c.at.phase == Phase::BeforePeer || c.at.file < c.sizes.size() - 1));
        }
        if (!c.batch()) {
            EXPECT_FALSE(c.at.phase == Phase::Header || c.at.phase == Phase::BetweenFiles ||
                         c.at.phase == Phase::EndOfBatch);
        }
        if (c.at.phase == Phase::MidBlock) {
            EXPECT_GT(c.sizes[c.at.file], (c.at.block - 1) * 1024);
        }
        if (c.at.phase == Phase::BetweenFiles) {
            EXPECT_LT(c.at.file, c.sizes.size() - 1);
        }
    }
    EXPECT_EQ(ends.size(), 9);
    EXPECT_EQ(phases.size(), 7);
    // About four seeds in ten run to their own end.
    EXPECT_NEAR(double(ends[End::None]) / CaseSeeds, 0.4, 0.03);
}

// The blocks a YMODEM sender sends, framed as the watch frames them.
QByteArray block(char start, int number, const QByteArray &data)
{
    const int size = start == 0x01 ? 128 : 1024;
    return QByteArray(1, start) + char(number) + char(255 - number) +
           data.leftJustified(size, '\0') + "cc";
}

struct Step
{
    bool fromSender;
    QByteArray bytes;
};

// A batch of two files: the first of 1,500 bytes, the second empty; each answer as rb gives it.
QList<Step> twoFileBatch()
{
    const QByteArray data = FileBytes::random(1500, 3);
    return {{false, "C"},
            {true, block(0x01, 0,
                         "f0.bin\0"
                         "1500")},
            {false, "\x06"
                    "C"},
            {true, block(0x02, 1, data.left(1024))},
            {false, "\x06"},
            {true, block(0x01, 2, data.mid(1024, 128))},
            {false, "\x06"},
            {true, "\x04"},
            {false, "\x15"},
            {true, "\x04"},
            {false, "\x06"
                    "C"},
            {true, block(0x01, 0,
                         "f1.bin\0"
                         "0")},
            {false, "\x06"
                    "C"},
            {true, "\x04"},
            {false, "\x06"
                    "C"},
            {true, block(0x01, 0, QByteArray())},
            {false, "\x06"}};
}

// Where in the batch's bytes (counted over both directions) the end at the spot is applied.
qsizetype firedAt(const Spot &spot)
{
    Case c = caseFor(1);
    c.protocol = Protocol::Y1K;
    StreamWatch watch(c, true, false);
    qsizetype at = -1, passed = 0;
    watch.arm(spot, [&] { at = passed; });
    for (const Step &step : twoFileBatch()) {
        for (const char byte : step.bytes) {
            watch.beforeByte(step.fromSender, byte);
            watch.passed(step.fromSender, byte, true);
            ++passed;
        }
    }
    return at;
}

TEST(StreamWatch, AppliesTheEndAtItsSpot)
{
    const qsizetype header0 = 1, data1 = header0 + 133 + 2, data2 = data1 + 1029 + 1;
    const qsizetype eot0 = data2 + 133 + 1, header1 = eot0 + 1 + 1 + 1 + 2;
    const qsizetype eot1 = header1 + 133 + 2, end = eot1 + 1 + 2;
    const struct
    {
        Spot spot;
        qsizetype byte; // -1: never
    } spots[] = {
        {{Phase::BeforePeer}, 0},
        {{Phase::Header, 0, 0, 3}, header0 + 3},
        {{Phase::Header, 1, 0, 40}, header1 + 40},
        {{Phase::MidBlock, 0, 1, 1}, data1 + 1},
        {{Phase::MidBlock, 0, 2, 100}, data2 + 100},
        {{Phase::MidBlock, 0, 3, 1}, -1},
        {{Phase::MidBlock, 1, 1, 1}, -1},
        {{Phase::Eot, 0}, eot0},
        {{Phase::Eot, 1}, eot1},
        // The EOT's answer has passed (after the NAK and the second EOT): the next byte.
        {{Phase::BetweenFiles, 0}, eot0 + 4},
        {{Phase::EndOfBatch, 0, 0, 3}, end + 3},
    };
    for (const auto &s : spots) {
        SCOPED_TRACE(int(s.spot.phase) * 1000 + s.spot.file * 100 + s.spot.block);
        EXPECT_EQ(firedAt(s.spot), s.byte);
    }
}

TEST(StreamWatch, NotesTheToolsCancelAndTheLastAnswer)
{
    Case c = caseFor(1);
    c.protocol = Protocol::Y1K;
    StreamWatch watch(c, false, false);
    for (const Step &step : twoFileBatch()) {
        for (const char byte : step.bytes) {
            watch.beforeByte(step.fromSender, byte);
            watch.passed(step.fromSender, byte, true);
        }
    }
    EXPECT_TRUE(watch.lastAnswerPassed());
    EXPECT_FALSE(watch.peerCancelPassed());
    // A receiving tool's cancel is two CANs in its answers.
    watch.beforeByte(false, 0x18);
    watch.passed(false, 0x18, true);
    EXPECT_FALSE(watch.peerCancelPassed());
    watch.beforeByte(false, 0x18);
    watch.passed(false, 0x18, true);
    EXPECT_TRUE(watch.peerCancelPassed());
}

TEST(StatusWatch, FindsAResultLateOrChanged)
{
    const Clock::time_point t0 = Clock::now();
    const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
    const auto samples = [&](const QList<std::pair<int, qint64>> &list) {
        QList<StatusWatch::Sample> out;
        for (const auto &[ms, status] : list)
            out.append({at(ms), at(ms + 5), true, status});
        return out;
    };
    const auto noEnd = std::optional<Clock::time_point>();
    // In time: the last running status was asked within 0.2 s of the end.
    EXPECT_EQ(finalityFault(samples({{0, -2}, {190, -2}, {210, -10}, {300, -10}}), at(0), noEnd),
              QString());
    EXPECT_NE(finalityFault(samples({{0, -2}, {210, -2}, {230, -10}}), at(0), noEnd), QString());
    EXPECT_NE(finalityFault(samples({{0, -2}, {20, -1}, {40, 0}}), noEnd, noEnd), QString());
    EXPECT_EQ(finalityFault(samples({{0, 5}, {20, 5}}), noEnd, noEnd), QString());
    // A window closed by the soak reads as final from then on.
    EXPECT_EQ(finalityFault(samples({{0, -2}, {300, 0}}), at(0), at(100)), QString());
    QList<StatusWatch::Sample> unanswered = samples({{0, -2}, {300, -2}});
    unanswered[1].replied = false;
    EXPECT_NE(finalityFault(unanswered, at(0), noEnd), QString());
}

} // namespace
