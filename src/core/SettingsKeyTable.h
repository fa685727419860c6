#pragma once

#include "settings/SettingForm.h"
#include "settings/SettingLimits.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>

struct TerminalSettings;

// When a line is written.
enum class SettingCondition {
    Always,
    UnlessOmitPort,
    UnlessOmitWindowPos,
    WhenHistorySaved,   // SaveTXHistory on and the history not empty
    WhenStartTriggerOn, // CaptureStartTriggerEnable on
    WhenStopTriggerOn   // CaptureStopTriggerEnable on
};

// Where the factory default comes from.
enum class SettingDefault {
    Value,          // the row's value
    PortName,       // SettingsAccess::defaultPortName()
    CapturePath,    // SettingsAccess::defaultCapturePath()
    KeptByEmptyText // not touched by factory defaults; the row's value is what a new window holds
};

// Every key of the settings text, in the order of its lines.
enum class SettingId {
    Port,
    BaudRate,
    DataBits,
    Parity,
    StopBits,
    FlowControlCTS,
    FlowControlDTR,
    FlowControlXON,
    UseSoftwareSupportedFlowControl,
    BlockKeystrokesWhileFlowHalted,
    DTRDefaultState,
    RTSDefaultState,
    ConnectionTimeout,
    ViewerMode,
    WrapPlainText,
    TerminalMode,
    SaveTXHistory,
    TXHistory,
    EnterKeyEmulation,
    EnterKeyEmulationCustomSequence,
    NumPadEnterKeyEmulation,
    NumPadEnterKeyEmulationCustomSequence,
    EmulateSpecialKeys,
    UseKeywordFormatting,
    KeywordFormat,
    EnableBell,
    FormatTABtext,
    FormatTABtextColumnWidth,
    ReplaceSpacesWithTAB,
    ReplaceSpacesWithTABthreshold,
    EnableFormFeed,
    EnableEOT,
    EnableETX,
    IgnoreLineFeed,
    CombineCR,
    UseRealCR,
    HandleEscClear,
    HandleEscHome,
    HandleEscEnd,
    HandleANSIFormatting,
    ConvertESCD,
    FilterASCIIescapeSequences,
    PlainTextEncoding,
    LocalEcho,
    ReplaceTAB,
    TABSpaces,
    ConvertNonPrint,
    RemoveHighBit,
    EnableBackspace,
    LoopbackRXData,
    IgnoreFramingErrors,
    IgnoreBreakCondition,
    RXBufferSize,
    DirectRXtoTextDisplay,
    RXDataTimeStamp,
    RXDataTimeStampFormat,
    RXDataTimeStampWaitForEOL,
    RXDataTimeStampSeparator,
    RXDataTimeStampWaitForTerminationString,
    RXDataTimeStampTerminationString,
    RXDataTimeStampRetainTerminationString,
    PlayRXsound,
    ForwardTerminals,
    ForwardSources,
    ForwardDestinations,
    ForwardTimestamps,
    OpenForwardPorts,
    CaptureFormat,
    CaptureFormatHexData,
    CaptureTimeStamp,
    CaptureTimeStampFormat,
    CaptureWaitForTerminationString,
    CaptureTerminationString,
    CaptureRetainTerminationString,
    CaptureLocalEcho,
    CaptureLabelRXTX,
    CaptureFileStaysOpen,
    CaptureAutostart,
    CaptureAutoAppend,
    CaptureAutoFilename,
    CapturePath,
    CaptureAskForFilename,
    CaptureStartTriggerEnable,
    CaptureStartTrigger,
    CaptureStopTriggerEnable,
    CaptureStopTrigger,
    TerminateSendString,
    TerminationString,
    TXCharDelayEnabled,
    TXCharDelay,
    TXLineDelayEnabled,
    TXLineDelay,
    TXLineDelayChars,
    TXLineDelayMatchAllChars,
    TXPacketDelayEnabled,
    TXPacketDelay,
    TXPacketSize,
    WaitForRemoteEcho,
    RemoteEchoTimeout,
    XmitWaitEnable,
    SendTextSoundEnable,
    FileXferMode,
    AutoRunMacro,
    AutoPrefixMacro,
    AutoPostfixMacro,
    TextFont,
    TextFontSize,
    InputFontSize,
    TextFontColor,
    ColorizeLocalEcho,
    LocalEchoColor,
    CondenseLines,
    TextBackgroundColor,
    HexFont,
    HexFontSize,
    ShowToolbar,
    ShowToolbarButtonLabels,
    ToolbarConfig,
    AutoConnect,
    SkipPortCheck,
    AutoDisconnect,
    AutoReconnect,
    AutoReconnectDelay,
    UseConnectionErrorNotifications,
    ErrorsLogToWindow,
    ErrorsLogToCaptureFile,
    RefreshInterval,
    ShowConnectionTimer,
    ShowRxTxByteCounts,
    ResetStatisticsWhenPortOpens,
    ShowCaptureFileName,
    UnpauseOnSend,
    ChartShowLegend,
    ChartXAxisDataSource,
    ChartTitle,
    ChartXAxisLabel,
    ChartYAxisLabel,
    ChartXAutoLimits,
    ChartYAutoLimits,
    ChartXLimitMin,
    ChartXLimitMax,
    ChartYLimitMin,
    ChartYLimitMax,
    ChartXDataColumn,
    ChartTimeReference,
    ChartXAxisScaleRatio,
    ChartTimeStampSeparator,
    ChartRestrictNoOfDatapoints,
    ChartNoOfDatapoints,
    ChartTraceProperties,
    TxMacro,
    KeepOnTop,
    PreventWindowClosure,
    WindowPosition,
    Count
};

// The field of TerminalSettings that holds a key's value, read and written in the type of the
// key's form. Keys without one are held where SettingsAccess implements them.
struct SettingField
{
    std::function<QVariant(const TerminalSettings &)> get;
    std::function<void(TerminalSettings &, const QVariant &)> set;

    explicit operator bool() const { return bool(get); }
};

// One row of the key table: it drives the settings file, the options dialog and the
// automation get/set operations alike.
struct SettingKey
{
    SettingId id;
    QString name; // written exactly so; matched without regard to letter case
    SettingForm form;
    SettingWords words = SettingWords::None;
    SettingCondition condition = SettingCondition::Always;
    SettingDefault defaultKind = SettingDefault::Value;
    QVariant defaultValue; // the factory value, in the form's type
    SettingLimits limits;  // for Integer and Real keys and the baud rate; wide open for others
    SettingField field;

    // Keys that take one line per list element.
    bool isRepeated() const
    {
        return form == SettingForm::Keyword || form == SettingForm::Trace ||
               form == SettingForm::Macro;
    }
};

class SettingsKeyTable
{
public:
    // All keys, in the order of the lines; keys().at(int(id)).id == id.
    static const QList<SettingKey> &keys();
    static const SettingKey &key(SettingId id);
    // The written key with that name, letter case ignored; nullptr for any other name
    // (the older keys that are only read are not in the table).
    static const SettingKey *find(QStringView name);
};

// The limits of one setting: those of its field in the options dialog.
const SettingLimits &settingLimits(SettingId id);
