// The automatic capture start that loading calls. Capturing itself belongs to the capture work;
// until it provides this, the call is only recorded.
#include "terminal/winTerm.h"

void winTerm::StartAutoCapture(bool defaultsOnly)
{
    noteHandler(QStringLiteral("StartAutoCapture"), this, defaultsOnly ? 1 : 0);
}
