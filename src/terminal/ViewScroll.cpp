/*
 * Asks for a pause change only when position and pause state disagree; position 0 never resumes a
 * paused view.
 */
#include "terminal/ViewScroll.h"

std::optional<bool> ViewScroll::pauseWanted(bool paused) const
{
    if (paused)
        return mCur >= mLast && mCur > 0 ? std::optional<bool>(false) : std::nullopt;
    return mCur < mLast ? std::optional<bool>(true) : std::nullopt;
}
