// Capture, printing, find and copy, and the hex view's row width. Capturing is built with the
// capture work; until then starting, stopping, printing and finding only record that they ran.
#include "terminal/winTerm.h"

void winTerm::StopCapture()
{
    noteHandler(QStringLiteral("StopCapture"), this);
}

void winTerm::DoStartCapture()
{
    noteHandler(QStringLiteral("DoStartCapture"), this);
}

void winTerm::DoAppendCapture()
{
    noteHandler(QStringLiteral("DoAppendCapture"), this);
}

void winTerm::PauseCapture()
{
    if (!CaptureStream)
        return;
    CaptureEnabled = false;
    UpdateCaptureButtons();
}

void winTerm::ResumeCapture()
{
    if (!CaptureStream)
        return;
    CaptureEnabled = true;
    UpdateCaptureButtons();
}

void winTerm::DoPrint(bool showDialog)
{
    noteHandler(QStringLiteral("DoPrint"), this, showDialog ? 1 : 0);
}

void winTerm::DoPageSetup()
{
    noteHandler(QStringLiteral("DoPageSetup"), this);
}

void winTerm::DoCopy()
{
    noteHandler(QStringLiteral("DoCopy"), this);
}

void winTerm::ShowFind()
{
    noteHandler(QStringLiteral("ShowFind"), this);
}

void winTerm::DoFindNext()
{
    noteHandler(QStringLiteral("DoFindNext"), this);
}

int winTerm::GetMaxNumHexChars() const
{
    return numHexChars;
}
