#pragma once

#include <QString>

#include <optional>

// A window that the find dialogs can search (a terminal, the help window): its search text, and
// one search step that selects what it finds or beeps.
class FindClient
{
public:
    virtual ~FindClient() = default;
    virtual QString SearchString() const = 0;
    // A new search text; the next step starts from the top.
    virtual void setSearchString(const QString &text) = 0;
    virtual void DoFind() = 0;
    // How a hex view reads the text (0 characters, 1 hex digits); others read characters.
    virtual int SearchFormat() const { return 0; }
    virtual void setSearchFormat(int format) { Q_UNUSED(format); }
    // The title the find dialogs name in brackets after their caption; none by default.
    virtual std::optional<QString> findTitle() const { return std::nullopt; }
};
