#include "transfer/ProcessorOffers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// How many offers are held back before the next one goes.
int skippedBeforeTheNextOffer(ProcessorOffers &offers)
{
    int skipped = 0;
    while (!offers.due())
        ++skipped;
    return skipped;
}

TEST(ProcessorOffers, QuickOffersGoOnEveryWrite)
{
    ProcessorOffers offers;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(offers.due());
        offers.took(ProcessorOffers::TookLongNs);
    }
}

TEST(ProcessorOffers, EachSlowOfferDoublesTheRunWithoutOffersUpToItsLongest)
{
    ProcessorOffers offers;
    ASSERT_TRUE(offers.due());
    int run = ProcessorOffers::FirstSkipRun;
    for (int slow = 0; slow < 12; ++slow) {
        offers.took(ProcessorOffers::TookLongNs + 1);
        EXPECT_EQ(skippedBeforeTheNextOffer(offers), run) << "after slow offer " << slow + 1;
        run = std::min(2 * run, ProcessorOffers::LongestSkipRun);
    }
    EXPECT_EQ(run, ProcessorOffers::LongestSkipRun);
}

TEST(ProcessorOffers, AQuickOfferAfterARunDoesNotStartAnother)
{
    ProcessorOffers offers;
    offers.took(ProcessorOffers::TookLongNs * 4);
    EXPECT_EQ(skippedBeforeTheNextOffer(offers), ProcessorOffers::FirstSkipRun);
    offers.took(1000);
    EXPECT_TRUE(offers.due());
    // The next slow one still doubles the last run: a processor that stays busy is offered less
    // and less.
    offers.took(ProcessorOffers::TookLongNs * 4);
    EXPECT_EQ(skippedBeforeTheNextOffer(offers), 2 * ProcessorOffers::FirstSkipRun);
}

} // namespace
