// Every move of a flood's state in the port's reader: who reads the device after each event, and
// when the owner is told it reads first again.
#include "platform/DeviceReader.h"

#include <gtest/gtest.h>

namespace {

using Platform::DeviceReader;
using Flood = DeviceReader::Flood;
using Event = DeviceReader::FloodEvent;

const char *nameOf(Flood flood)
{
    switch (flood) {
    case Flood::None:
        return "None";
    case Flood::Taking:
        return "Taking";
    case Flood::TakingFull:
        return "TakingFull";
    case Flood::OwnerFull:
        return "OwnerFull";
    }
    return "?";
}

TEST(DeviceReaderFlood, EveryStateMovesByEveryEventAsTheTableSays)
{
    struct Row
    {
        Flood now;
        Flood afterOwnerBusy;
        Flood afterBufferFilled;
        Flood afterOwnerKeepsUp;
        Flood afterQuiet;
    };
    const Row rows[] = {
        {Flood::None, Flood::Taking, Flood::OwnerFull, Flood::None, Flood::None},
        {Flood::Taking, Flood::Taking, Flood::TakingFull, Flood::None, Flood::None},
        {Flood::TakingFull, Flood::TakingFull, Flood::TakingFull, Flood::OwnerFull, Flood::None},
        {Flood::OwnerFull, Flood::TakingFull, Flood::OwnerFull, Flood::OwnerFull, Flood::None},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(nameOf(row.now));
        EXPECT_EQ(DeviceReader::next(row.now, Event::OwnerBusy), row.afterOwnerBusy);
        EXPECT_EQ(DeviceReader::next(row.now, Event::BufferFilled), row.afterBufferFilled);
        EXPECT_EQ(DeviceReader::next(row.now, Event::OwnerKeepsUp), row.afterOwnerKeepsUp);
        EXPECT_EQ(DeviceReader::next(row.now, Event::Quiet), row.afterQuiet);
    }
}

// The reader takes the bytes in the two Taking states; a flood that filled the buffer has its
// pauses told at once. The owner hears exactly when a move ends the reader's taking.
TEST(DeviceReaderFlood, TheOwnerIsToldWhenTheReaderStopsTaking)
{
    const Flood all[] = {Flood::None, Flood::Taking, Flood::TakingFull, Flood::OwnerFull};
    const Event events[] = {Event::OwnerBusy, Event::BufferFilled, Event::OwnerKeepsUp,
                            Event::Quiet};
    EXPECT_FALSE(DeviceReader::takes(Flood::None));
    EXPECT_TRUE(DeviceReader::takes(Flood::Taking));
    EXPECT_TRUE(DeviceReader::takes(Flood::TakingFull));
    EXPECT_FALSE(DeviceReader::takes(Flood::OwnerFull));
    EXPECT_FALSE(DeviceReader::filled(Flood::None));
    EXPECT_FALSE(DeviceReader::filled(Flood::Taking));
    EXPECT_TRUE(DeviceReader::filled(Flood::TakingFull));
    EXPECT_TRUE(DeviceReader::filled(Flood::OwnerFull));
    int told = 0;
    for (const Flood now : all) {
        for (const Event event : events) {
            const Flood after = DeviceReader::next(now, event);
            told += DeviceReader::takes(now) && !DeviceReader::takes(after);
        }
    }
    // Taking: by OwnerKeepsUp and Quiet; TakingFull: by OwnerKeepsUp and Quiet.
    EXPECT_EQ(told, 4);
}

} // namespace
