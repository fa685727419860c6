#pragma once

#include <QColor>
#include <QString>

// One piece of styled text of the terminal's ANSI styling, with the attributes it carries from
// run to run; Hidden marks text that the received escape sequences declare hidden.
struct MyStyleRun
{
    QString Text;
    QString Font;
    double Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor TextColor;
    bool Hidden = false;
};
