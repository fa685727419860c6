/*
 * Runs a search from the stored position and keeps the position the result reports, found or not,
 * so a repeated step begins there unless next() moves it on first.
 */
#include "capture/FindState.h"

void FindState::start(const QString &text)
{
    mSearchString = text;
    mFindPos = 0;
}

TextSearch::Result FindState::inPlain(const QString &text)
{
    const TextSearch::Result found = TextSearch::plain(text, mSearchString, mFindPos);
    mFindPos = int(found.findPos);
    return found;
}

TextSearch::Result FindState::inHex(QByteArrayView data, QChar placeholder)
{
    const TextSearch::Result found =
        TextSearch::hex(data, mSearchString, mSearchFormat, mFindPos, placeholder);
    mFindPos = int(found.findPos);
    return found;
}
