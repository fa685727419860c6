#pragma once

#include "settings/SettingForm.h"
#include "settings/SettingLimits.h"

#include <QHash>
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

// Names for the keys of the program's settings text, in the order of its lines, for code that
// asks for one key. A row needs none: rows added without one carry SettingId::Count.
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
// key's form (SettingRow::in makes one).
struct SettingField
{
    std::function<QVariant(const TerminalSettings &)> get;
    std::function<void(TerminalSettings &, const QVariant &)> set;
    // Repeated keys: one more entry read from a line, at the trace index for traces (missing
    // ones before it made with their defaults), at the end of the list for the others.
    std::function<void(TerminalSettings &, int, const QString &)> addEntry;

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

// A table of keys. The program has one (program()); reading, writing, defaults and the automation
// get/set work from whichever table they are given, through its rows alone.
class SettingsKeyTable
{
public:
    explicit SettingsKeyTable(QList<SettingKey> rows);

    const QList<SettingKey> &rows() const { return m_rows; }
    // The row with that name, letter case ignored; nullptr for any other name (the older keys
    // that are only read are not in the table).
    const SettingKey *findRow(QStringView name) const;
    // Every row's default in its field; factory defaults that depend on the machine are left
    // to SettingsReader::applyFactoryDefaults.
    void setDefaults(TerminalSettings &settings) const;

    static const SettingsKeyTable &program();
    // The program's keys, in the order of the lines; keys().at(int(id)).id == id.
    static const QList<SettingKey> &keys() { return program().rows(); }
    static const SettingKey &key(SettingId id);
    static const SettingKey *find(QStringView name) { return program().findRow(name); }

private:
    QList<SettingKey> m_rows;
    QHash<QString, int> m_index;
};

// The limits of one setting: those of its field in the options dialog.
const SettingLimits &settingLimits(SettingId id);
