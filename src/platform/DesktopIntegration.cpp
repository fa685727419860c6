/*
 * Empty definitions: each switch ignores its arguments, so a null widget is accepted.
 */
#include "platform/DesktopIntegration.h"

namespace Platform {

void setAutomaticQuoteSubstitutionEnabled(QWidget *, bool) {}

void setAutomaticTextReplacementEnabled(QWidget *, bool) {}

void setAutomaticDashSubstitutionEnabled(QWidget *, bool) {}

} // namespace Platform
