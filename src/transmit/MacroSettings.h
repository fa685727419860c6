#pragma once

#include <QString>
#include <QStringList>

// The terminal's macros: the list, the one run on open and those wrapped around sent data.
struct MacroSettings
{
    QString AutoRunMacro;
    QString AutoPrefixMacro;
    QString AutoPostfixMacro;
    // Macro text, optionally a TAB and a label, in menu order.
    QStringList TxMacros;
};
