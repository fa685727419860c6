// Every test of this program ends with the shared menu bar made afresh: the handlers and the
// enabling a test binds (to its application object, to counters of its own) must not reach the
// tests after it when the whole program runs in one process.
#include "menus/Menu.h"

#include <gtest/gtest.h>

namespace {

class FreshMenuBar : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { delete Menu::instance(); }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMenuBar);
    return true;
}();

} // namespace
