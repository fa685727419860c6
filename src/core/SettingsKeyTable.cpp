#include "core/SettingsKeyTable.h"

#include "connection/DataConnection.h"
#include "core/SettingsBinding.h"
#include "core/TerminalSettings.h"

#include <QHash>
#include <QRect>
#include <QStringList>

namespace {

using F = SettingForm;
using W = SettingWords;
using C = SettingCondition;
using D = SettingDefault;
using Id = SettingId;
using L = SettingLimits;
using TS = TerminalSettings;
using Cap = CaptureSettings;
using Rules = SpecialCharacterRules;

constexpr double intMax = std::numeric_limits<int>::max();
constexpr double microsecondsIn10s = 10000.0 * 1000.0;
// Any finite number: a chart limit may be anything the chart can draw.
constexpr L anyFinite{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};

const QString kTimeStampSeparator = QStringLiteral(" --> ");
const QString kToolbarConfig = QStringLiteral(
    "New,Open,Save,Space,Connect,Disconnect,Space,Options,Space,Clear,ViewMenu,FlexSpace,Help");

// A row just added; in() binds it to the field of TerminalSettings that holds its value.
struct Row
{
    SettingKey &key;

    template<typename Group, typename T>
    void in(Group TerminalSettings::*group, T Group::*member)
    {
        const SettingForm form = key.form;
        key.field.get = [group, member, form](const TerminalSettings &s) {
            return SettingsBinding::toVariant(s.*group.*member, form);
        };
        key.field.set = [group, member](TerminalSettings &s, const QVariant &value) {
            s.*group.*member = SettingsBinding::fromVariant(value, static_cast<T *>(nullptr));
        };
    }
};

class TableBuilder
{
public:
    QList<SettingKey> rows;

    Row add(Id id, const char *name, F form, QVariant def, W words = W::None, C cond = C::Always,
            D kind = D::Value, L limits = {})
    {
        rows.append(
            SettingKey{id, QString::fromLatin1(name), form, words, cond, kind, def, limits, {}});
        return Row{rows.last()};
    }
    Row flag(Id id, const char *name, bool def, C cond = C::Always, D kind = D::Value)
    {
        return add(id, name, F::Boolean, def, W::None, cond, kind);
    }
    Row integer(Id id, const char *name, qint64 def, L limits)
    {
        return add(id, name, F::Integer, def, W::None, C::Always, D::Value, limits);
    }
    Row word(Id id, const char *name, W words, qint64 def = 0, L limits = {})
    {
        return add(id, name, F::Word, def, words, C::Always, D::Value, limits);
    }
    Row text(Id id, const char *name, const QString &def, C cond = C::Always)
    {
        return add(id, name, F::Text, def, W::None, cond);
    }
    Row hex(Id id, const char *name, const QByteArray &def, F form = F::Hex)
    {
        return add(id, name, form, def);
    }
    Row colour(Id id, const char *name, uint def) { return add(id, name, F::Colour, def); }
    Row real(Id id, const char *name, double def, L limits)
    {
        return add(id, name, F::Real, def, W::None, C::Always, D::Value, limits);
    }
    Row list(Id id, const char *name, F form, C cond = C::Always, D kind = D::Value)
    {
        return add(id, name, form, QStringList(), W::None, cond, kind);
    }
};

// Rows in the order of the file; the long run of switches is the table itself.
QList<SettingKey> buildTable()
{
    TableBuilder t;
    t.add(Id::Port, "Port", F::Text, QString(), W::None, C::UnlessOmitPort, D::PortName)
        .in(&TS::connection, &ConnectionSettings::PortName);
    t.word(Id::BaudRate, "BaudRate", W::BaudRate, 9600, {1, 100000000})
        .in(&TS::connection, &ConnectionSettings::BaudRate);
    t.word(Id::DataBits, "DataBits", W::DataBits, 3)
        .in(&TS::connection, &ConnectionSettings::DataBits);
    t.word(Id::Parity, "Parity", W::Parity).in(&TS::connection, &ConnectionSettings::Parity);
    t.word(Id::StopBits, "StopBits", W::StopBits)
        .in(&TS::connection, &ConnectionSettings::StopBits);
    t.flag(Id::FlowControlCTS, "FlowControlCTS", false)
        .in(&TS::connection, &ConnectionSettings::FlowControlCTS);
    t.flag(Id::FlowControlDTR, "FlowControlDTR", false)
        .in(&TS::connection, &ConnectionSettings::FlowControlDTR);
    t.flag(Id::FlowControlXON, "FlowControlXON", false)
        .in(&TS::connection, &ConnectionSettings::FlowControlXON);
    t.flag(Id::UseSoftwareSupportedFlowControl, "UseSoftwareSupportedFlowControl", true)
        .in(&TS::connection, &ConnectionSettings::UseSoftwareSupportedFlowControl);
    t.flag(Id::BlockKeystrokesWhileFlowHalted, "BlockKeystrokesWhileFlowHalted", true)
        .in(&TS::connection, &ConnectionSettings::BlockKeystrokesWhileFlowHalted);
    t.flag(Id::DTRDefaultState, "DTRDefaultState", true)
        .in(&TS::connection, &ConnectionSettings::DTRDefaultState);
    t.flag(Id::RTSDefaultState, "RTSDefaultState", true)
        .in(&TS::connection, &ConnectionSettings::RTSDefaultState);
    t.integer(Id::ConnectionTimeout, "ConnectionTimeout", 3,
              {DataConnection::MinTimeoutSeconds, DataConnection::MaxTimeoutSeconds})
        .in(&TS::connection, &ConnectionSettings::ConnectionTimeout);
    t.word(Id::ViewerMode, "ViewerMode", W::ViewerMode);
    t.flag(Id::WrapPlainText, "WrapPlainText", true);
    t.word(Id::TerminalMode, "TerminalMode", W::TerminalMode);
    t.flag(Id::SaveTXHistory, "SaveTXHistory", true);
    t.list(Id::TXHistory, "TXHistory", F::List, C::WhenHistorySaved, D::KeptByEmptyText);
    t.word(Id::EnterKeyEmulation, "EnterKeyEmulation", W::EnterKey);
    t.hex(Id::EnterKeyEmulationCustomSequence, "EnterKeyEmulationCustomSequence",
          QByteArray("\x00\x1b", 2));
    t.word(Id::NumPadEnterKeyEmulation, "NumPadEnterKeyEmulation", W::EnterKey);
    t.hex(Id::NumPadEnterKeyEmulationCustomSequence, "NumPadEnterKeyEmulationCustomSequence",
          QByteArray("\x03"));
    t.flag(Id::EmulateSpecialKeys, "EmulateSpecialKeys", false);
    t.flag(Id::UseKeywordFormatting, "UseKeywordFormatting", false, C::Always, D::KeptByEmptyText);
    t.list(Id::KeywordFormat, "KeywordFormat", F::Keyword);
    t.flag(Id::EnableBell, "EnableBell", false).in(&TS::rules, &Rules::EnableBell);
    t.flag(Id::FormatTABtext, "FormatTABtext", false).in(&TS::rules, &Rules::FormatTABtext);
    t.integer(Id::FormatTABtextColumnWidth, "FormatTABtextColumnWidth", 8, {0, 32})
        .in(&TS::rules, &Rules::FormatTABtextColumnWidth);
    t.flag(Id::ReplaceSpacesWithTAB, "ReplaceSpacesWithTAB", false)
        .in(&TS::rules, &Rules::ReplaceSpacesWithTAB);
    t.integer(Id::ReplaceSpacesWithTABthreshold, "ReplaceSpacesWithTABthreshold", 2, {0, 32})
        .in(&TS::rules, &Rules::ReplaceSpacesWithTABthreshold);
    t.flag(Id::EnableFormFeed, "EnableFormFeed", false).in(&TS::rules, &Rules::EnableFormFeed);
    t.flag(Id::EnableEOT, "EnableEOT", false).in(&TS::rules, &Rules::EnableEOT);
    t.flag(Id::EnableETX, "EnableETX", false).in(&TS::rules, &Rules::EnableETX);
    t.flag(Id::IgnoreLineFeed, "IgnoreLineFeed", false).in(&TS::rules, &Rules::IgnoreLineFeed);
    t.flag(Id::CombineCR, "CombineCR", false).in(&TS::rules, &Rules::CombineCR);
    t.flag(Id::UseRealCR, "UseRealCR", false).in(&TS::rules, &Rules::UseRealCR);
    t.flag(Id::HandleEscClear, "HandleEscClear", false).in(&TS::rules, &Rules::HandleEscClear);
    t.flag(Id::HandleEscHome, "HandleEscHome", false).in(&TS::rules, &Rules::HandleEscHome);
    t.flag(Id::HandleEscEnd, "HandleEscEnd", false).in(&TS::rules, &Rules::HandleEscEnd);
    t.flag(Id::HandleANSIFormatting, "HandleANSIFormatting", false)
        .in(&TS::rules, &Rules::HandleANSIFormatting);
    t.flag(Id::ConvertESCD, "ConvertESCD", false).in(&TS::rules, &Rules::ConvertESCD);
    t.flag(Id::FilterASCIIescapeSequences, "FilterASCIIescapeSequences", false)
        .in(&TS::rules, &Rules::FilterASCIIescapeSequences);
    t.text(Id::PlainTextEncoding, "PlainTextEncoding", QStringLiteral("SystemDefault"));
    t.flag(Id::LocalEcho, "LocalEcho", false);
    t.flag(Id::ReplaceTAB, "ReplaceTAB", false);
    t.integer(Id::TABSpaces, "TABSpaces", 4, {0, 32});
    t.flag(Id::ConvertNonPrint, "ConvertNonPrint", true).in(&TS::rules, &Rules::ConvertNonPrint);
    t.flag(Id::RemoveHighBit, "RemoveHighBit", false).in(&TS::rules, &Rules::RemoveHighBit);
    t.flag(Id::EnableBackspace, "EnableBackspace", false, C::Always, D::KeptByEmptyText)
        .in(&TS::rules, &Rules::EnableBackspace);
    t.flag(Id::LoopbackRXData, "LoopbackRXData", false);
    t.flag(Id::IgnoreFramingErrors, "IgnoreFramingErrors", true);
    t.flag(Id::IgnoreBreakCondition, "IgnoreBreakCondition", true);
    t.integer(Id::RXBufferSize, "RXBufferSize", 10000, {1, intMax});
    t.flag(Id::DirectRXtoTextDisplay, "DirectRXtoTextDisplay", false);
    t.flag(Id::RXDataTimeStamp, "RXDataTimeStamp", false);
    t.word(Id::RXDataTimeStampFormat, "RXDataTimeStampFormat", W::TimeStampFormat);
    t.flag(Id::RXDataTimeStampWaitForEOL, "RXDataTimeStampWaitForEOL", false);
    t.hex(Id::RXDataTimeStampSeparator, "RXDataTimeStampSeparator", kTimeStampSeparator.toLatin1(),
          F::SpacedHex);
    t.flag(Id::RXDataTimeStampWaitForTerminationString, "RXDataTimeStampWaitForTerminationString",
           false);
    t.hex(Id::RXDataTimeStampTerminationString, "RXDataTimeStampTerminationString",
          QByteArray("\r\n"));
    t.flag(Id::RXDataTimeStampRetainTerminationString, "RXDataTimeStampRetainTerminationString",
           false);
    t.flag(Id::PlayRXsound, "PlayRXsound", false);
    t.list(Id::ForwardTerminals, "ForwardTerminals", F::List);
    t.list(Id::ForwardSources, "ForwardSources", F::List);
    t.list(Id::ForwardDestinations, "ForwardDestinations", F::List);
    t.flag(Id::ForwardTimestamps, "ForwardTimestamps", false);
    t.flag(Id::OpenForwardPorts, "OpenForwardPorts", false);
    t.word(Id::CaptureFormat, "CaptureFormat", W::CaptureFormat)
        .in(&TS::capture, &Cap::CaptureFormat);
    t.flag(Id::CaptureFormatHexData, "CaptureFormatHexData", true)
        .in(&TS::capture, &Cap::CaptureFormatHexData);
    t.flag(Id::CaptureTimeStamp, "CaptureTimeStamp", false);
    t.word(Id::CaptureTimeStampFormat, "CaptureTimeStampFormat", W::TimeStampFormat);
    t.flag(Id::CaptureWaitForTerminationString, "CaptureWaitForTerminationString", false)
        .in(&TS::capture, &Cap::CaptureWaitForTerminationString);
    t.hex(Id::CaptureTerminationString, "CaptureTerminationString", QByteArray("\r\n"))
        .in(&TS::capture, &Cap::CaptureTerminationString);
    t.flag(Id::CaptureRetainTerminationString, "CaptureRetainTerminationString", false)
        .in(&TS::capture, &Cap::CaptureRetainTerminationString);
    t.flag(Id::CaptureLocalEcho, "CaptureLocalEcho", false);
    t.flag(Id::CaptureLabelRXTX, "CaptureLabelRXTX", false);
    t.flag(Id::CaptureFileStaysOpen, "CaptureFileStaysOpen", true);
    t.flag(Id::CaptureAutostart, "CaptureAutostart", false)
        .in(&TS::capture, &Cap::CaptureAutostart);
    t.flag(Id::CaptureAutoAppend, "CaptureAutoAppend", false)
        .in(&TS::capture, &Cap::CaptureAutoAppend);
    t.text(Id::CaptureAutoFilename, "CaptureAutoFilename", QString())
        .in(&TS::capture, &Cap::CaptureAutoFilename);
    t.add(Id::CapturePath, "CapturePath", F::Text, QString(), W::None, C::Always, D::CapturePath)
        .in(&TS::capture, &Cap::CapturePath);
    t.flag(Id::CaptureAskForFilename, "CaptureAskForFilename", false)
        .in(&TS::capture, &Cap::CaptureAskForFilename);
    t.flag(Id::CaptureStartTriggerEnable, "CaptureStartTriggerEnable", false, C::WhenStartTriggerOn)
        .in(&TS::capture, &Cap::CaptureStartTriggerEnable);
    t.text(Id::CaptureStartTrigger, "CaptureStartTrigger", QString(), C::WhenStartTriggerOn)
        .in(&TS::capture, &Cap::CaptureStartTrigger);
    t.flag(Id::CaptureStopTriggerEnable, "CaptureStopTriggerEnable", false, C::WhenStopTriggerOn)
        .in(&TS::capture, &Cap::CaptureStopTriggerEnable);
    t.text(Id::CaptureStopTrigger, "CaptureStopTrigger", QString(), C::WhenStopTriggerOn)
        .in(&TS::capture, &Cap::CaptureStopTrigger);
    t.flag(Id::TerminateSendString, "TerminateSendString", false);
    t.hex(Id::TerminationString, "TerminationString", QByteArray("\r\n"));
    t.flag(Id::TXCharDelayEnabled, "TXCharDelayEnabled", false);
    t.integer(Id::TXCharDelay, "TXCharDelay", 3000, {0, microsecondsIn10s});
    t.flag(Id::TXLineDelayEnabled, "TXLineDelayEnabled", false);
    t.integer(Id::TXLineDelay, "TXLineDelay", 3000, {0, microsecondsIn10s});
    t.hex(Id::TXLineDelayChars, "TXLineDelayChars", QByteArray("\n"));
    t.flag(Id::TXLineDelayMatchAllChars, "TXLineDelayMatchAllChars", false);
    t.flag(Id::TXPacketDelayEnabled, "TXPacketDelayEnabled", false);
    t.integer(Id::TXPacketDelay, "TXPacketDelay", 3000, {0, microsecondsIn10s});
    t.integer(Id::TXPacketSize, "TXPacketSize", 256, {1, 1048576});
    t.flag(Id::WaitForRemoteEcho, "WaitForRemoteEcho", false);
    t.integer(Id::RemoteEchoTimeout, "RemoteEchoTimeout", 1000000, {0, microsecondsIn10s});
    t.flag(Id::XmitWaitEnable, "XmitWaitEnable", false);
    t.flag(Id::SendTextSoundEnable, "SendTextSoundEnable", false);
    t.word(Id::FileXferMode, "FileXferMode", W::FileXferMode);
    t.text(Id::AutoRunMacro, "AutoRunMacro", QString())
        .in(&TS::macros, &MacroSettings::AutoRunMacro);
    t.text(Id::AutoPrefixMacro, "AutoPrefixMacro", QString());
    t.text(Id::AutoPostfixMacro, "AutoPostfixMacro", QString());
    t.text(Id::TextFont, "TextFont", QStringLiteral("Monaco"))
        .in(&TS::view, &ViewSettings::TextFont);
    t.integer(Id::TextFontSize, "TextFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::TextFontSize);
    t.integer(Id::InputFontSize, "InputFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::InputFontSize);
    t.colour(Id::TextFontColor, "TextFontColor", 0x000000)
        .in(&TS::view, &ViewSettings::TextFontColor);
    t.flag(Id::ColorizeLocalEcho, "ColorizeLocalEcho", false);
    t.colour(Id::LocalEchoColor, "LocalEchoColor", 0xAA3333)
        .in(&TS::view, &ViewSettings::LocalEchoColor);
    t.flag(Id::CondenseLines, "CondenseLines", false).in(&TS::view, &ViewSettings::CondenseLines);
    t.colour(Id::TextBackgroundColor, "TextBackgroundColor", 0xFFFFFF)
        .in(&TS::view, &ViewSettings::TextBackgroundColor);
    t.text(Id::HexFont, "HexFont", QStringLiteral("Monaco")).in(&TS::view, &ViewSettings::HexFont);
    t.integer(Id::HexFontSize, "HexFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::HexFontSize);
    t.flag(Id::ShowToolbar, "ShowToolbar", true);
    t.flag(Id::ShowToolbarButtonLabels, "ShowToolbarButtonLabels", true);
    t.text(Id::ToolbarConfig, "ToolbarConfig", kToolbarConfig);
    t.flag(Id::AutoConnect, "AutoConnect", false)
        .in(&TS::connection, &ConnectionSettings::AutoConnect);
    t.flag(Id::SkipPortCheck, "SkipPortCheck", false)
        .in(&TS::connection, &ConnectionSettings::SkipPortCheck);
    t.flag(Id::AutoDisconnect, "AutoDisconnect", false);
    t.flag(Id::AutoReconnect, "AutoReconnect", true);
    t.integer(Id::AutoReconnectDelay, "AutoReconnectDelay", 100, {0, 10000});
    t.flag(Id::UseConnectionErrorNotifications, "UseConnectionErrorNotifications", false);
    t.flag(Id::ErrorsLogToWindow, "ErrorsLogToWindow", false);
    t.flag(Id::ErrorsLogToCaptureFile, "ErrorsLogToCaptureFile", false);
    t.integer(Id::RefreshInterval, "RefreshInterval", 100, {10, 10000});
    t.flag(Id::ShowConnectionTimer, "ShowConnectionTimer", true);
    t.flag(Id::ShowRxTxByteCounts, "ShowRxTxByteCounts", true);
    t.flag(Id::ResetStatisticsWhenPortOpens, "ResetStatisticsWhenPortOpens", true);
    t.flag(Id::ShowCaptureFileName, "ShowCaptureFileName", false);
    t.flag(Id::UnpauseOnSend, "UnpauseOnSend", false);
    t.flag(Id::ChartShowLegend, "ChartShowLegend", true)
        .in(&TS::chart, &ChartSettings::ChartShowLegend);
    t.word(Id::ChartXAxisDataSource, "ChartXAxisDataSource", W::ChartXAxisDataSource)
        .in(&TS::chart, &ChartSettings::ChartXAxisDataSource);
    t.text(Id::ChartTitle, "ChartTitle", QString()).in(&TS::chart, &ChartSettings::ChartTitle);
    t.text(Id::ChartXAxisLabel, "ChartXAxisLabel", QString())
        .in(&TS::chart, &ChartSettings::ChartXAxisLabel);
    t.text(Id::ChartYAxisLabel, "ChartYAxisLabel", QString())
        .in(&TS::chart, &ChartSettings::ChartYAxisLabel);
    t.flag(Id::ChartXAutoLimits, "ChartXAutoLimits", true)
        .in(&TS::chart, &ChartSettings::ChartXAutoLimits);
    t.flag(Id::ChartYAutoLimits, "ChartYAutoLimits", true)
        .in(&TS::chart, &ChartSettings::ChartYAutoLimits);
    t.real(Id::ChartXLimitMin, "ChartXLimitMin", 0.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartXLimitMin);
    t.real(Id::ChartXLimitMax, "ChartXLimitMax", 10.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartXLimitMax);
    t.real(Id::ChartYLimitMin, "ChartYLimitMin", 0.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartYLimitMin);
    t.real(Id::ChartYLimitMax, "ChartYLimitMax", 10.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartYLimitMax);
    t.integer(Id::ChartXDataColumn, "ChartXDataColumn", 1, {1, intMax})
        .in(&TS::chart, &ChartSettings::ChartXDataColumn);
    t.word(Id::ChartTimeReference, "ChartTimeReference", W::TimeReference)
        .in(&TS::chart, &ChartSettings::ChartTimeReference);
    t.real(Id::ChartXAxisScaleRatio, "ChartXAxisScaleRatio", 1.0, {1, 86400})
        .in(&TS::chart, &ChartSettings::ChartXAxisScaleRatio);
    t.hex(Id::ChartTimeStampSeparator, "ChartTimeStampSeparator", kTimeStampSeparator.toLatin1(),
          F::SpacedHex)
        .in(&TS::chart, &ChartSettings::ChartTimeStampSeparator);
    t.flag(Id::ChartRestrictNoOfDatapoints, "ChartRestrictNoOfDatapoints", false)
        .in(&TS::chart, &ChartSettings::ChartRestrictNoOfDatapoints);
    t.integer(Id::ChartNoOfDatapoints, "ChartNoOfDatapoints", 1, {1, 1000})
        .in(&TS::chart, &ChartSettings::ChartNoOfDatapoints);
    t.list(Id::ChartTraceProperties, "ChartTraceProperties", F::Trace, C::Always,
           D::KeptByEmptyText);
    t.list(Id::TxMacro, "TxMacro", F::Macro);
    t.flag(Id::KeepOnTop, "KeepOnTop", false);
    t.flag(Id::PreventWindowClosure, "PreventWindowClosure", false);
    t.add(Id::WindowPosition, "WindowPosition", F::Frame, QRect(0, 0, 0, 0), W::None,
          C::UnlessOmitWindowPos, D::KeptByEmptyText);
    return t.rows;
}

QHash<QString, int> buildIndex(const QList<SettingKey> &rows)
{
    QHash<QString, int> index;
    for (int i = 0; i < rows.size(); ++i)
        index.insert(rows.at(i).name.toLower(), i);
    return index;
}

} // namespace

const QList<SettingKey> &SettingsKeyTable::keys()
{
    static const QList<SettingKey> table = buildTable();
    return table;
}

const SettingKey &SettingsKeyTable::key(SettingId id)
{
    return keys().at(int(id));
}

const SettingKey *SettingsKeyTable::find(QStringView name)
{
    static const QHash<QString, int> index = buildIndex(keys());
    // No key is longer than this; a longer name cannot match and is not lowered.
    if (name.isEmpty() || name.size() > 64)
        return nullptr;
    const auto it = index.constFind(name.toString().toLower());
    return it == index.constEnd() ? nullptr : &keys().at(it.value());
}

const SettingLimits &settingLimits(SettingId id)
{
    return SettingsKeyTable::key(id).limits;
}
