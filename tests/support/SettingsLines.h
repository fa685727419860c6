#pragma once

#include <QString>

// List settings in the full form the settings text writes them, for tests that compare lines.
namespace SettingsLines {

// A keyword rule as the settings hold it: read from its text, written in its full form.
QString keywordText(const QString &text);
// The trace set at index with the label a line gave it, written in its full form.
QString traceText(int index, const QString &label);

} // namespace SettingsLines
