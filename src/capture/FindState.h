#pragma once

#include "capture/TextSearch.h"

#include <QByteArrayView>
#include <QString>

// Where a data view's search stands: the text looked for, how the hex view reads it, and the
// position the next step starts from. Find starts over from the top; Find Next goes one further.
class FindState
{
public:
    QString SearchString() const { return mSearchString; }
    int FindPos() const { return mFindPos; }
    int SearchFormat() const { return mSearchFormat; } // hex view: 0 its text column, 1 hex digits

    // A new search from the top, as the find dialogs start it.
    void start(const QString &text);
    void setSearchString(const QString &text) { mSearchString = text; }
    void setFindPos(int position) { mFindPos = position; }
    void setSearchFormat(int format) { mSearchFormat = format; }
    // Find Next: the step after the last match.
    void next() { ++mFindPos; }

    // One step in a view's text or bytes; the position follows what was found.
    TextSearch::Result inPlain(const QString &text);
    TextSearch::Result inHex(QByteArrayView data, QChar placeholder);

private:
    QString mSearchString;
    int mFindPos = 0;
    int mSearchFormat = 0;
};
