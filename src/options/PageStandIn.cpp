/*
 * Makes only the canvas for its page number, with no controls.
 */
#include "options/PageStandIn.h"

#include "options/OptionsForm.h"

void PageStandIn::build(OptionsForm &form)
{
    form.canvas(mPage);
}
