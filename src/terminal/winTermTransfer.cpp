// File transfer. The XMODEM and YMODEM work builds it; until then the commands only record that
// they ran.
#include "terminal/winTerm.h"

void winTerm::DoSendFiles(bool again)
{
    noteHandler(QStringLiteral("DoSendFiles"), this, again ? 1 : 0);
}

void winTerm::DoReceiveFiles(bool again)
{
    noteHandler(QStringLiteral("DoReceiveFiles"), this, again ? 1 : 0);
}
