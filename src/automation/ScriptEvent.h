#pragma once

#include "automation/ScriptOperation.h"

#include <QVariantList>

#include <optional>
#include <stdexcept>

// One scripting event as the application's handler sees it: the items of its direct parameter
// (numbered from 1 by the handler) and the reply the handler sets.
struct ScriptEvent
{
    QVariantList items;
    std::optional<ScriptValue> reply;
};

// An item that cannot be read as the type its code needs.
class ScriptEventError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The event codes of class "RBMS", in the order in which they are compared.
namespace ScriptEventCodes {

struct Row
{
    const char *code;      // four characters, compared without regard to letter case
    const char *operation; // the ScriptEngine operation it calls
    bool windowCheck;      // the identifier must name a registered window
    bool flagAfterCheck;   // the Boolean item 2 is read only after the window check
};

const QList<Row> &table();
const Row *find(const QString &code);

// An item read as the type an argument needs; throws ScriptEventError when it cannot be.
ScriptValue readItem(const QVariant &item, ScriptArg kind);

} // namespace ScriptEventCodes
