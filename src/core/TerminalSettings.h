#pragma once

#include "capture/CaptureSettings.h"
#include "charts/ChartSettings.h"
#include "receive/ReceiveSettings.h"
#include "receive/RxTimeStampSettings.h"
#include "receive/SpecialCharacterRules.h"
#include "transfer/TransferSettings.h"
#include "transmit/MacroSettings.h"
#include "transmit/TxSendSettings.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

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
    bool AutoDisconnect{};
    bool AutoReconnect{};
    int AutoReconnectDelay{};
    bool UseConnectionErrorNotifications{};
    bool ErrorsLogToWindow{};
    bool ErrorsLogToCaptureFile{};
    bool ResetStatisticsWhenPortOpens{};
    bool IgnoreFramingErrors{};
    bool IgnoreBreakCondition{};
};

// How the terminal shows its data: the view, the fonts and colours, how often it is redrawn.
struct ViewSettings
{
    int ViewerMode{};
    int TerminalMode{};
    bool WrapPlainText{};
    bool ColorizeLocalEcho{};
    int RefreshInterval{};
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

// The toolbar: shown or not, its buttons and their captions.
struct ToolbarSettings
{
    bool ShowToolbar{};
    bool ShowToolbarButtonLabels{};
    QString ToolbarConfig;
};

// What the status bar shows besides the line states.
struct StatusBarSettings
{
    bool ShowConnectionTimer{};
    bool ShowRxTxByteCounts{};
    bool ShowCaptureFileName{};
};

// The window itself: where it stands and how it stays.
struct FrameSettings
{
    bool KeepOnTop{};
    bool PreventWindowClosure{};
    // Left, top, width and height; the window keeps it up to date when its settings are read.
    QRect WindowPosition;
};

// Where received and sent data is passed on: one rule per named terminal, with the letters of
// what it takes (R received, T sent) and how it is passed on.
struct ForwardSettings
{
    QStringList ForwardTerminals;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
    bool ForwardTimestamps{};
    bool OpenForwardPorts{};
};

// Every setting of one terminal, as one value: the window's core holds it, and a copy of it is
// what the options dialog edits. Each field is bound to its row of SettingsKeyTable, and the rows
// alone give the defaults: a new value takes them.
struct TerminalSettings
{
    TerminalSettings();

    SpecialCharacterRules rules;
    RxTimeStampSettings stamps;
    ReceiveSettings receive;
    CaptureSettings capture;
    ChartSettings chart;
    ConnectionSettings connection;
    ViewSettings view;
    ToolbarSettings toolbar;
    StatusBarSettings status;
    FrameSettings frame;
    ForwardSettings forwarding;
    TxSendSettings transmit;
    MacroSettings macros;
    TransferSettings transfer;
};
