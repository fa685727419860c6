/*
 * Builds the macro run that puts a prefix and a postfix macro around data about to be sent. Each
 * label is looked up on its own, so one side may be missing; the display label and the program are
 * then put together from whatever was found.
 */
#include "AutoMacroWrap.h"

#include "MacroModule.h"

namespace {

// The macro text of the entry labelled label, or nothing when the label is empty or unknown.
std::optional<QByteArray> macroFor(const QStringList &txMacros, const QString &label)
{
    if (label.isEmpty())
        return std::nullopt;
    const QString entry = MacroModule::FindMacroFromLabel(txMacros, label);
    if (entry.isEmpty())
        return std::nullopt;
    // An entry that is found but has empty macro text still counts as present, so build() returns
    // a request for it.
    return MacroModule::GetMacro(entry).toUtf8();
}

} // namespace

std::optional<AutoMacroRequest> AutoMacroWrap::build(const QStringList &txMacros,
                                                     const QString &prefixLabel,
                                                     const QString &postfixLabel,
                                                     const QByteArray &data)
{
    const std::optional<QByteArray> prefix = macroFor(txMacros, prefixLabel);
    const std::optional<QByteArray> postfix = macroFor(txMacros, postfixLabel);
    if (!prefix && !postfix)
        return std::nullopt;

    AutoMacroRequest request;
    // With only the prefix "Pre" found, the label becomes "Pre|<TXData>"; an absent side adds no
    // bar.
    if (prefix)
        request.label = prefixLabel + QLatin1Char('|');
    request.label += QLatin1String("<TXData>");
    if (postfix)
        request.label += QLatin1Char('|') + postfixLabel;
    request.program =
        MacroProgram::wrap(prefix.value_or(QByteArray()), data, postfix.value_or(QByteArray()));
    return request;
}
