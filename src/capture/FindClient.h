#pragma once

#include <QString>

#include <optional>

class FindState;

// A window that the find dialogs can search (a terminal, the help window): its search, and one
// search step that selects what it finds or beeps.
class FindClient
{
public:
    virtual ~FindClient() = default;
    // The text looked for, how a hex view reads it and where the next step starts.
    virtual FindState &findState() = 0;
    virtual void DoFind() = 0;
    // The title the find dialogs name in brackets after their caption; none by default.
    virtual std::optional<QString> findTitle() const { return std::nullopt; }
};
