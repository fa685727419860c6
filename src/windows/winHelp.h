#pragma once

#include <QString>

// Stand-in for the built-in help window of the help code: Show records the anchor it was asked
// for and shows nothing until that code replaces it.
class winHelp
{
public:
    static void Show(const QString &anchor);
    static QString lastAnchor();
};
