#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"

#include <QSignalSpy>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct ReadCase
{
    const char *name;
    bool withBuffer;
    std::function<QByteArray(TerminalCore &)> read;
    QByteArray taken;
    qint64 left;
    int redraws; // RXBufferTaken raised
};

} // namespace

// Automation reads out of the ring buffer; every read that may have taken bytes tells the
// window, which redraws what is left.
TEST(TerminalCore, ReadsTakeFromTheBufferAndTellTheWindow)
{
    const ReadCase cases[] = {
        {"some", true, [](TerminalCore &c) { return c.ReadRXBuffer(2); }, "ab", 2, 1},
        {"none", true, [](TerminalCore &c) { return c.ReadRXBuffer(0); }, "", 4, 1},
        {"more than held", true, [](TerminalCore &c) { return c.ReadRXBuffer(9); }, "abcd", 0, 1},
        {"negative", true, [](TerminalCore &c) { return c.ReadRXBuffer(-1); }, "", 4, 0},
        {"all", true, [](TerminalCore &c) { return c.ReadAllRXBuffer(); }, "abcd", 0, 1},
        {"look ahead", true, [](TerminalCore &c) { return c.LookAheadRXBuffer(); }, "abcd", 4, 0},
        {"no buffer", false, [](TerminalCore &c) { return c.ReadRXBuffer(2); }, "", 0, 0},
        {"no buffer, all", false, [](TerminalCore &c) { return c.ReadAllRXBuffer(); }, "", 0, 0},
        {"no buffer, look", false, [](TerminalCore &c) { return c.LookAheadRXBuffer(); }, "", 0, 0},
    };
    for (const ReadCase &c : cases) {
        TerminalCore core;
        if (c.withBuffer) {
            core.setRXBuffer(std::make_shared<CircularStringBuffer>(16));
            core.RXBuffer()->Append("abcd");
        }
        QSignalSpy redraws(&core, &TerminalCore::RXBufferTaken);
        EXPECT_EQ(c.read(core), c.taken) << c.name;
        EXPECT_EQ(core.RXBufferLength(), c.left) << c.name;
        EXPECT_EQ(redraws.count(), c.redraws) << c.name;
    }
}

// A fresh core is a terminal that has not run: closed, nothing counted, nothing waiting.
TEST(TerminalCore, StartsClosedWithNothingCountedOrQueued)
{
    const TerminalCore core;
    EXPECT_FALSE(core.link().PortOpen);
    EXPECT_EQ(core.link().CustomBaudrate, -1);
    EXPECT_EQ(core.link().ErrLEDduration, 1000);
    EXPECT_EQ(core.counters().ByteCountRX, 0u);
    EXPECT_EQ(core.counters().ByteCountTX, 0u);
    EXPECT_FALSE(core.flow().TxFlowHaltedXOFF);
    EXPECT_FALSE(core.capture().CaptureEnabled);
    EXPECT_TRUE(core.capture().CaptureStream.isNull());
    EXPECT_TRUE(core.tx().TxBuffer.isEmpty());
    EXPECT_FALSE(core.flags().ScriptIsRunning);
    EXPECT_EQ(core.RXBuffer(), nullptr);
    EXPECT_EQ(core.frontEnd(), nullptr);
}

// The ring buffer lets go of its oldest bytes between characters of the encoding the settings
// name, whether the buffer came before the setting or after it.
TEST(TerminalCore, TheRingBufferCutsBetweenCharactersOfTheEncodingSet)
{
    const QByteArray euros = QByteArray("\xe2\x82\xac").repeated(5); // UTF-8, 15 bytes
    const QByteArray hiragana = QByteArray("\x82\xa0").repeated(6);  // Shift_JIS, 12 bytes
    const struct
    {
        const char *name;
        QStringList before; // encodings set before the buffer is made
        QStringList after;  // and after
        QByteArray bytes;
        qsizetype held; // of the 11 bytes the buffer holds
    } cases[] = {
        {"the default, UTF-8", {}, {}, euros, 9},
        {"one byte each, set first", {"ISOLatin1"}, {}, euros, 11},
        {"one byte each, set later", {}, {"ISOLatin1"}, euros, 11},
        {"UTF-8 again", {"ISOLatin1"}, {"UTF8"}, euros, 9},
        {"Shift_JIS", {}, {"ShiftJIS"}, hiragana, 10},
        {"a name without a codec reads as UTF-8", {"ISOLatin1"}, {"MacThai"}, euros, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalCore core;
        for (const QString &name : c.before)
            core.setPlainTextEncoding(name);
        core.setRXBuffer(std::make_shared<CircularStringBuffer>(11));
        for (const QString &name : c.after)
            core.setPlainTextEncoding(name);
        if (!c.before.isEmpty() || !c.after.isEmpty()) {
            EXPECT_EQ(core.settings().receive.PlainTextEncoding, (c.before + c.after).last());
        }
        core.RXBuffer()->Append(c.bytes);
        EXPECT_EQ(core.LookAheadRXBuffer(), c.bytes.right(c.held));
    }
}
