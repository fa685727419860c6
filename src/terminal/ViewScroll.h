#pragma once

#include <optional>

// Where the data view shown stands: the scroll position the tick read last (Cur), the position of
// the newest data (Last; -1 while the view is empty after a clear) and the position the keyword
// formats were last laid over (Previous).
class ViewScroll
{
public:
    int CurScrollPos() const { return mCur; }
    int LastScrollPos() const { return mLast; }
    int PreviousScrollPos() const { return mPrevious; }
    void setCurScrollPos(int position) { mCur = position; }
    void setLastScrollPos(int position) { mLast = position; }
    // A redraw left the view at its newest data, formatted there.
    void setNewest(int position) { mLast = mPrevious = position; }
    // Whether the view moved since the keyword formats were last laid over it.
    bool movedSinceFormatting() const { return mCur != mPrevious; }
    void markFormatted() { mPrevious = mCur; }
    // Smart pause: scrolling back from the newest data pauses the display, scrolling down to it
    // again resumes it. The state the position asks for, or nothing when it stays.
    std::optional<bool> pauseWanted(bool paused) const;

private:
    int mCur = 0;
    int mLast = -1;
    int mPrevious = 0;
};
