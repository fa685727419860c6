// Capture and the hex view's row width. Capturing is built with the capture work; until then
// stopping only records that it ran.
#include "terminal/winTerm.h"

void winTerm::StopCapture()
{
    noteHandler(QStringLiteral("StopCapture"), this);
}

int winTerm::GetMaxNumHexChars() const
{
    return numHexChars;
}
