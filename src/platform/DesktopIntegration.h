#pragma once

#include <QString>

class QWidget;

// Desktop services of other systems that mean nothing on a Linux desktop. Each keeps its
// interface and does nothing, so callers need no platform checks. Native object wrappers and
// run-time class lookups have no counterpart here at all.
namespace Platform {

// No dock tile to badge: does nothing.
void setDockBadgeLabel(const QString &label);

// Qt text areas make no automatic quote, dash or text substitutions: nothing to switch.
void setAutomaticQuoteSubstitutionEnabled(QWidget *textArea, bool enabled);
void setAutomaticTextReplacementEnabled(QWidget *textArea, bool enabled);
void setAutomaticDashSubstitutionEnabled(QWidget *textArea, bool enabled);

// Qt layouts already size controls: does nothing.
void adjustControlHeights(QWidget *window);

// The desktop learns the document types from the installed packaging files: does nothing.
void associateFileTypes();

} // namespace Platform
