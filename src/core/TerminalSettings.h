#pragma once

#include "capture/CaptureSettings.h"
#include "charts/ChartSettings.h"
#include "receive/SpecialCharacterRules.h"

#include <QColor>
#include <QString>

// The connection: the port, its line settings and how it is made when the terminal opens.
struct ConnectionSettings
{
    QString PortName;
    int BaudRate{};
    int DataBits{};
    int Parity{};
    int StopBits{};
    bool FlowControlCTS{};
    bool FlowControlDTR{};
    bool FlowControlXON{};
    bool UseSoftwareSupportedFlowControl{};
    bool BlockKeystrokesWhileFlowHalted{};
    bool DTRDefaultState{};
    bool RTSDefaultState{};
    int ConnectionTimeout{};
    bool AutoConnect{};
    bool SkipPortCheck{};
};

// How the terminal shows its data: the fonts and colours of its views.
struct ViewSettings
{
    QString TextFont;
    int TextFontSize{};
    int InputFontSize{};
    QColor TextFontColor;
    QColor TextBackgroundColor;
    QColor LocalEchoColor;
    bool CondenseLines{};
    QString HexFont;
    int HexFontSize{};
};

// The macro run when the terminal opens.
struct MacroSettings
{
    QString AutoRunMacro;
};

// Every setting of one terminal, as one value: the window's core holds it, and a copy of it is
// what the options dialog edits. Each field is bound to its row of SettingsKeyTable, and the rows
// alone give the defaults: a new value takes them.
struct TerminalSettings
{
    TerminalSettings();

    SpecialCharacterRules rules;
    CaptureSettings capture;
    ChartSettings chart;
    ConnectionSettings connection;
    ViewSettings view;
    MacroSettings macros;
};
