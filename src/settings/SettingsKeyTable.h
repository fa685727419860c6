#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <limits>

// How a value is written on its line, and the type its QVariant carries in SettingsAccess.
enum class SettingForm {
    Boolean,   // bool
    Integer,   // qint64
    Real,      // double
    Text,      // QString
    Hex,       // QByteArray, written as "0D 0A"
    SpacedHex, // QByteArray, same text form, read with the plain hex decoder
    List,      // QStringList, joined by TAB
    Colour,    // uint (the 32-bit colour value, transparency in the top byte: 0 is opaque);
               // a QColor is accepted too when the text is composed
    Word,      // qint64, written as the word of its conversion table
    Frame,     // QRect (left, top, width, height)
    Keyword,   // QStringList of keyword-rule texts, one line each
    Trace,     // QStringList of trace-property texts, one line each, "index:" in front
    Macro      // QStringList of macro entries, one line each
};

// The word table a Word setting converts through.
enum class SettingWords {
    None,
    BaudRate,
    DataBits,
    Parity,
    StopBits,
    EnterKey,
    TerminalMode,
    ViewerMode,
    CaptureFormat,
    TimeStampFormat,
    ChartXAxisDataSource,
    TimeReference,
    FileXferMode
};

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

// The values a numeric setting may hold, in the setting's own unit: the transmit delays and the
// remote-echo time-out in microseconds (the options dialog shows them in milliseconds), the
// refresh interval and the reconnect delay in milliseconds, the connection time-out in seconds.
// Settings text, automation and the options dialog all keep a value inside these limits.
struct SettingLimits
{
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();

    // The nearest value inside the limits; NaN gives min.
    double clamp(double value) const;
    qint64 clamp(qint64 value) const;
    bool contains(double value) const { return value >= min && value <= max; }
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
