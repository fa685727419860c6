/*
 * Checks how the window registry hands out identifiers and finds windows again. A new window gets
 * the highest identifier in use plus one; once 255 is taken, the lowest free one is used, and with
 * all 256 taken AddWindow returns -1. ID takes a position in the list, whereas LookupWindow takes
 * an identifier, and the two drift apart after a removal.
 */
#include "stores/TerminalStore.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Registry : public ::testing::Test
{
protected:
    QWidget *window(int n)
    {
        // Widgets are made on first use and kept, so the same n gives the same pointer throughout
        // a test.
        while (int(windows.size()) <= n)
            windows.push_back(std::make_unique<QWidget>());
        return windows[n].get();
    }
    std::vector<std::unique_ptr<QWidget>> windows;
    TerminalStore store;
};

} // namespace

TEST_F(Registry, EmptyRegistry)
{
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.ID(0), -1);
    EXPECT_EQ(store.LookupWindow(0), nullptr);
    EXPECT_EQ(store.LookupID(nullptr), -1);
    EXPECT_EQ(store.AddWindow(window(0)), 0);
}

TEST_F(Registry, IdentifiersCountUpAndReuseTheHighest)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.AddWindow(window(i)), i);
    store.RemoveWindow(window(1));
    EXPECT_EQ(store.AddWindow(window(3)), 3); // the hole is not filled
    store.RemoveWindow(window(3));
    EXPECT_EQ(store.AddWindow(window(4)), 3); // the highest is taken again at once
    EXPECT_EQ(store.ID(0), 0);
    store.RemoveWindow(window(0));
    EXPECT_EQ(store.ID(0), 2); // later entries move down, identifiers stay
    EXPECT_EQ(store.LookupWindow(2), window(2));
    EXPECT_EQ(store.LookupID(window(4)), 3);
    store.RemoveWindow(window(7)); // never registered
    EXPECT_EQ(store.Count(), 2);
    store.RemoveWindow(window(2));
    store.RemoveWindow(window(4));
    // With nothing registered any more, numbering starts again at 0.
    EXPECT_EQ(store.AddWindow(window(5)), 0);
}

TEST_F(Registry, AfterTheTopIdentifierTheLowestFreeIsUsed)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(store.AddWindow(window(i)), i);
    EXPECT_EQ(store.AddWindow(window(256)), -1);
    EXPECT_EQ(store.Count(), 256);
    EXPECT_EQ(store.LookupID(window(256)), -1);
    store.RemoveWindow(window(17));
    EXPECT_EQ(store.AddWindow(window(257)), 17);
    // Identifier 17 now belongs to window(257), so window(17) is skipped here and window(257) is
    // removed after the loop.
    for (int i = 1; i < 255; ++i) {
        if (i != 17)
            store.RemoveWindow(window(i));
    }
    store.RemoveWindow(window(257));
    // Identifiers 0 and 255 remain.
    EXPECT_EQ(store.AddWindow(window(258)), 1);
    EXPECT_EQ(store.AddWindow(window(259)), 2);
    EXPECT_EQ(store.ID(-1), -1);
    EXPECT_EQ(store.ID(store.Count()), -1);
}
