#pragma once

#include <QStringList>

// A window whose macro list the macro manager edits (a terminal window): entries of macro text,
// optionally a TAB and a label, in menu order.
class MacroListClient
{
public:
    virtual ~MacroListClient() = default;
    virtual QString WindowTitle() const = 0;
    virtual QStringList TxMacros() const = 0;
    virtual void setTxMacros(const QStringList &entries) = 0;
    virtual void setContentsChanged(bool changed) = 0;
};
