/*
 * Checks software flow control on received blocks, where byte 13 halts sending and byte 11 lets it
 * go on. DoXonXoff sets XOFFactive and TxFlowHaltedXOFF together, and both stay as they are until
 * a later block changes them. It returns true only when a block takes sending from halted to
 * running.
 */
#include "receive/XonXoff.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(XonXoff, LastFlowByteOfABlockDecides)
{
    const struct
    {
        QByteArray block;
        bool haltedBefore;
        bool haltedAfter;
        bool resumed;
    } cases[] = {
        {"a\x13"
         "b\x11"
         "c",
         false, false, false}, // XOFF then XON: runs on
        {"a\x11"
         "b\x13"
         "c",
         false, true, false}, // XON then XOFF: halts
        {"a\x13"
         "b\x11"
         "c",
         true, false, true},
        {"\x11", false, false, false}, // XON while running: no resume to report
        {"plain", true, true, false},
        {"", true, true, false},
    };
    for (const auto &c : cases) {
        XonXoff flow;
        flow.FlowControlXON = true;
        // Both flags are set because together they are the halted state a previous block would
        // have left.
        flow.XOFFactive = flow.TxFlowHaltedXOFF = c.haltedBefore;
        EXPECT_EQ(flow.DoXonXoff(c.block), c.resumed) << c.block.toHex().constData();
        EXPECT_EQ(flow.XOFFactive, c.haltedAfter);
        EXPECT_EQ(flow.TxFlowHaltedXOFF, c.haltedAfter);
    }
}

TEST(XonXoff, HaltedBetweenBlocksAndIgnoredWhenOff)
{
    XonXoff flow;
    flow.FlowControlXON = true;
    flow.DoXonXoff("data\x13");
    EXPECT_TRUE(flow.TxFlowHaltedXOFF);
    flow.DoXonXoff("more");
    EXPECT_TRUE(flow.TxFlowHaltedXOFF);
    EXPECT_TRUE(flow.DoXonXoff("\x11"));
    EXPECT_FALSE(flow.TxFlowHaltedXOFF);

    XonXoff off;
    EXPECT_FALSE(off.DoXonXoff("\x13"));
    EXPECT_FALSE(off.XOFFactive);
    off.XOFFactive = off.TxFlowHaltedXOFF = true;
    EXPECT_FALSE(off.DoXonXoff("\x11"));
    // With flow control off, a received XON does not even lift a halt that is already set.
    EXPECT_TRUE(off.XOFFactive);
}

TEST(XonXoff, DripEndsInTheSameStateAsWhole)
{
    const QByteArray data = "ab\x13"
                            "cd\x11"
                            "ef\x13"
                            "gh";
    XonXoff whole, drip;
    whole.FlowControlXON = drip.FlowControlXON = true;
    whole.DoXonXoff(data);
    // Only the end state is compared: the XON in the middle counts as a resume when it comes
    // alone, but not inside the whole block, which starts out running.
    for (const char c : data)
        drip.DoXonXoff(QByteArrayView(&c, 1));
    EXPECT_TRUE(whole.TxFlowHaltedXOFF);
    EXPECT_EQ(drip.TxFlowHaltedXOFF, whole.TxFlowHaltedXOFF);
    EXPECT_EQ(drip.XOFFactive, whole.XOFFactive);
}
