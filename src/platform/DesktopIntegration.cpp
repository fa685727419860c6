#include "platform/DesktopIntegration.h"

namespace Platform {

void setDockBadgeLabel(const QString &) {}

void setAutomaticQuoteSubstitutionEnabled(QWidget *, bool) {}

void setAutomaticTextReplacementEnabled(QWidget *, bool) {}

void setAutomaticDashSubstitutionEnabled(QWidget *, bool) {}

void adjustControlHeights(QWidget *) {}

void associateFileTypes() {}

} // namespace Platform
