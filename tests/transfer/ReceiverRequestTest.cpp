// A receiver's last word before a send: which bytes stand for a request, for how long, and that a
// send takes it once. A cancel stands for nothing: it belonged to a transfer that is over.
#include "transfer/ReceiverRequest.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(ReceiverRequest, OnlyARequestLastStands)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> blocks;
        QByteArray standing;
    };
    const Case cases[] = {
        {"nothing received", {}, {}},
        {"a C", {"C"}, "C"},
        {"a NAK", {"\x15"}, "\x15"},
        {"C after a banner", {"boot: ready\r\n", "C"}, "C"},
        {"C in the same block as the banner", {"boot: ready\r\nCCC"}, "C"},
        {"text after the C", {"C", "boot: ready"}, {}},
        {"a banner alone", {"U-Boot 2024.01\r\nHit any key\r\n"}, {}},
        {"a word that ends in C", {"ABC"}, "C"},
        {"one CAN", {"\x18"}, {}},
        {"two CAN", {"\x18\x18"}, {}},
        {"CAN split over blocks", {"\x18", "\x18"}, {}},
        {"a tool's cancel, wiped", {QByteArray(10, '\x18') + QByteArray(10, '\b')}, {}},
        {"backspaces alone", {"\b\b\b"}, {}},
        {"C then a cancel", {"CC", QByteArray(5, '\x18')}, {}},
        {"a cancel then C", {QByteArray(5, '\x18'), "C"}, "C"},
        {"an empty block changes nothing", {"C", QByteArray()}, "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReceiverRequest request;
        for (const QByteArray &block : c.blocks)
            request.see(block, 1000);
        EXPECT_EQ(request.take(1500), c.standing);
    }
}

TEST(ReceiverRequest, AWordStandsForTenSecondsAndIsTakenOnce)
{
    ReceiverRequest request;
    request.see("C", 1000);
    EXPECT_EQ(request.take(1000 + ReceiverRequest::StandsMs + 1), QByteArray());
    request.see("C", 1000);
    EXPECT_EQ(request.take(1000 + ReceiverRequest::StandsMs), "C");
    // Taken by one send, it starts no other.
    EXPECT_EQ(request.take(1001), QByteArray());
    request.see("\x15", 2000);
    request.forget();
    EXPECT_EQ(request.take(2001), QByteArray());
    // The clock of a word is that of its last block.
    request.see("C", 3000);
    request.see("C", 9000);
    EXPECT_EQ(request.take(9000 + ReceiverRequest::StandsMs), "C");
}

} // namespace
