#pragma once

class QWidget;

// Switches of the native text view's automatic substitutions. Qt text areas make no automatic
// quote, dash or text substitutions, so each keeps its interface and does nothing.
namespace Platform {

void setAutomaticQuoteSubstitutionEnabled(QWidget *textArea, bool enabled);
void setAutomaticTextReplacementEnabled(QWidget *textArea, bool enabled);
void setAutomaticDashSubstitutionEnabled(QWidget *textArea, bool enabled);

} // namespace Platform
