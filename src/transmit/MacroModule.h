#pragma once

#include <QString>
#include <QStringList>

// A macro entry is the macro text, optionally followed by a TAB and a label; an entry that does
// not split into exactly two parts at TABs is its own macro text and its own label.
namespace MacroModule {

QString GetMacro(const QString &entry);
QString GetMacroLabel(const QString &entry);
// The first whole entry whose label equals label (letter case ignored); empty when none does.
QString FindMacroFromLabel(const QStringList &entries, const QString &label);

} // namespace MacroModule
