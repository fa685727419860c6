#pragma once

#include "options/OptionsPage.h"

// A page whose controls are not built yet: its canvas stands in the page stack and it is filled
// and written back in its turn, doing nothing.
class PageStandIn : public OptionsPage
{
public:
    PageStandIn(WinConnOptions &dialog, int page)
        : OptionsPage(dialog)
        , mPage(page)
    {}

    void build(OptionsForm &form) override;
    void fill(winTerm &) override {}
    void apply(winTerm &) override {}

private:
    int mPage;
};
