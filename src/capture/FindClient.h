#pragma once

#include <QString>

// A window other than a terminal that the find dialog can search (the help window): its search
// text, and one search step that selects what it finds or beeps.
class FindClient
{
public:
    virtual ~FindClient() = default;
    virtual QString SearchString() const = 0;
    virtual void setSearchString(const QString &text) = 0;
    virtual void DoFind() = 0;
};
