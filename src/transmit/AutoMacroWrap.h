#pragma once

#include "MacroProgram.h"

#include <QString>
#include <QStringList>

#include <optional>

// The automatic prefix and postfix macros of a window's send path.
struct AutoMacroRequest
{
    QString label; // e.g. "Pre|<TXData>|Post", shown as the running macro's name
    MacroProgram program;
};

class AutoMacroWrap
{
public:
    // The macro run that wraps data, or nothing when neither label names an entry of txMacros
    // (then the data is queued plainly). Empty labels are not configured.
    static std::optional<AutoMacroRequest> build(const QStringList &txMacros,
                                                 const QString &prefixLabel,
                                                 const QString &postfixLabel,
                                                 const QByteArray &data);
};
