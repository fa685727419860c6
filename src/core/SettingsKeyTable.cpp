/*
 * Builds the program's table of settings and answers lookups in it by name or by id. buildTable()
 * lists one row per key, giving its text name, form, default, limits and the member of
 * TerminalSettings that holds it. The constructor then indexes the rows by lowered name for
 * findRow(), while key() goes straight to the row at the id's position, so the order of the rows
 * must match SettingId. program() makes the table on first use, and setDefaults() walks the rows
 * to fill a settings object.
 */
#include "core/SettingsKeyTable.h"

#include "connection/DataConnection.h"
#include "core/SettingRow.h"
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

// A double, as limits are, and one that holds 2147483647 exactly. It serves as the upper limit
// where only the size of an int bounds the value.
constexpr double intMax = std::numeric_limits<int>::max();
// 10000 ms times 1000 gives 10000000 microseconds, the longest delay or timeout the transmit rows
// accept.
constexpr double microsecondsIn10s = 10000.0 * 1000.0;
// Any finite number: a chart limit may be anything the chart can draw.
constexpr L anyFinite{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};

// Used by both the receive and the chart separator rows, so that the two start out equal. The
// spaces at each end are part of the separator, which makes it five bytes long.
const QString kTimeStampSeparator = QStringLiteral(" --> ");
// The whole layout is one text value with its items in order; an item such as Space may occur more
// than once.
const QString kToolbarConfig = QStringLiteral(
    "New,Open,Save,Space,Connect,Disconnect,Space,Options,Space,Clear,ViewMenu,FlexSpace,Help");

// Rows in the order of the file; the long run of switches is the table itself.
QList<SettingKey> buildTable()
{
    // Each row must be added at the place its id has in SettingId, since key() finds it by
    // position. A row put in, left out or moved on one side only makes every id after it return
    // the wrong row. Each row also needs its in() call, because setDefaults() calls the field's
    // setter without testing it.
    SettingsTableBuilder t;
    // The empty text is a placeholder: the factory value is a port name looked up on the machine.
    // setDefaults() alone therefore leaves the port empty.
    t.add(Id::Port, "Port", F::Text, QString(), W::None, C::UnlessOmitPort, D::PortName)
        .in(&TS::connection, &ConnectionSettings::PortName);
    // A word row that also carries limits, because the value is the rate itself: 9600 is the
    // default, and custom rates may run from 1 to 100000000.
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
    // The range comes from DataConnection, so the table and the connection code cannot drift
    // apart. The default of 3 has to stay inside it if those constants change.
    t.integer(Id::ConnectionTimeout, "ConnectionTimeout", 3,
              {DataConnection::MinTimeoutSeconds, DataConnection::MaxTimeoutSeconds})
        .in(&TS::connection, &ConnectionSettings::ConnectionTimeout);
    t.word(Id::ViewerMode, "ViewerMode", W::ViewerMode).in(&TS::view, &ViewSettings::ViewerMode);
    t.flag(Id::WrapPlainText, "WrapPlainText", true).in(&TS::view, &ViewSettings::WrapPlainText);
    t.word(Id::TerminalMode, "TerminalMode", W::TerminalMode)
        .in(&TS::view, &ViewSettings::TerminalMode);
    t.flag(Id::SaveTXHistory, "SaveTXHistory", true)
        .in(&TS::transmit, &TxSendSettings::SaveTXHistory);
    // F::List is not a repeated form, so the whole history goes on one line. Applying factory
    // defaults keeps what the user has typed, while setDefaults() resets it like any other row.
    t.list(Id::TXHistory, "TXHistory", F::List, C::WhenHistorySaved, D::KeptByEmptyText)
        .in(&TS::transmit, &TxSendSettings::TXHistory);
    // in() takes a path of member pointers: here transmit, then enter inside it, then the field.
    // The enter key rows go one level deeper than most of the others.
    t.word(Id::EnterKeyEmulation, "EnterKeyEmulation", W::EnterKey)
        .in(&TS::transmit, &TxSendSettings::enter, &EnterKeySettings::EnterKeyEmulation);
    // The length is needed because the first byte is zero. Without it QByteArray would stop at
    // that byte and the default would be empty instead of 00 1B.
    t.hex(Id::EnterKeyEmulationCustomSequence, "EnterKeyEmulationCustomSequence",
          QByteArray("\x00\x1b", 2))
        .in(&TS::transmit, &TxSendSettings::enter,
            &EnterKeySettings::EnterKeyEmulationCustomSequence);
    t.word(Id::NumPadEnterKeyEmulation, "NumPadEnterKeyEmulation", W::EnterKey)
        .in(&TS::transmit, &TxSendSettings::enter, &EnterKeySettings::NumPadEnterKeyEmulation);
    // A single byte that is not zero, so the length can be left to QByteArray.
    t.hex(Id::NumPadEnterKeyEmulationCustomSequence, "NumPadEnterKeyEmulationCustomSequence",
          QByteArray("\x03"))
        .in(&TS::transmit, &TxSendSettings::enter,
            &EnterKeySettings::NumPadEnterKeyEmulationCustomSequence);
    t.flag(Id::EmulateSpecialKeys, "EmulateSpecialKeys", false)
        .in(&TS::transmit, &TxSendSettings::EmulateSpecialKeys);
    // Applying factory defaults leaves this switch as the user has it; false is only what a new
    // window starts with.
    t.flag(Id::UseKeywordFormatting, "UseKeywordFormatting", false, C::Always, D::KeptByEmptyText)
        .in(&TS::receive, &ReceiveSettings::UseKeywordFormatting);
    // A repeated key: the file has one line for each rule, which is why the key is singular while
    // the member holding them all is plural.
    t.list(Id::KeywordFormat, "KeywordFormat", F::Keyword)
        .in(&TS::receive, &ReceiveSettings::KeywordFormats);
    t.flag(Id::EnableBell, "EnableBell", false).in(&TS::rules, &Rules::EnableBell);
    t.flag(Id::FormatTABtext, "FormatTABtext", false).in(&TS::rules, &Rules::FormatTABtext);
    // 0 is within the range, so code that uses the width must cope with it and not divide by it
    // unchecked.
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
    t.text(Id::PlainTextEncoding, "PlainTextEncoding", QStringLiteral("SystemDefault"))
        .in(&TS::receive, &ReceiveSettings::PlainTextEncoding);
    t.flag(Id::LocalEcho, "LocalEcho", false).in(&TS::transmit, &TxSendSettings::LocalEcho);
    // The quoted name is the one matched in settings files, and it need not agree with the member,
    // here ReplaceTab. A member can be renamed freely, but a changed quoted name would no longer
    // match lines already saved.
    t.flag(Id::ReplaceTAB, "ReplaceTAB", false).in(&TS::transmit, &TxSendSettings::ReplaceTab);
    t.integer(Id::TABSpaces, "TABSpaces", 4, {0, 32}).in(&TS::transmit, &TxSendSettings::TABSpaces);
    // Back to the rules member after several transmit rows. Rows follow the lines of the file and
    // not the structs, so they must not be regrouped by member.
    t.flag(Id::ConvertNonPrint, "ConvertNonPrint", true).in(&TS::rules, &Rules::ConvertNonPrint);
    t.flag(Id::RemoveHighBit, "RemoveHighBit", false).in(&TS::rules, &Rules::RemoveHighBit);
    // Like UseKeywordFormatting, this switch survives a return to factory defaults.
    t.flag(Id::EnableBackspace, "EnableBackspace", false, C::Always, D::KeptByEmptyText)
        .in(&TS::rules, &Rules::EnableBackspace);
    t.flag(Id::LoopbackRXData, "LoopbackRXData", false)
        .in(&TS::receive, &ReceiveSettings::LoopbackRXData);
    t.flag(Id::IgnoreFramingErrors, "IgnoreFramingErrors", true)
        .in(&TS::connection, &ConnectionSettings::IgnoreFramingErrors);
    t.flag(Id::IgnoreBreakCondition, "IgnoreBreakCondition", true)
        .in(&TS::connection, &ConnectionSettings::IgnoreBreakCondition);
    // The range starts at 1, so a buffer of no size is out of range; the top is the largest int.
    t.integer(Id::RXBufferSize, "RXBufferSize", 10000, {1, intMax})
        .in(&TS::receive, &ReceiveSettings::RXBufferSize);
    t.flag(Id::DirectRXtoTextDisplay, "DirectRXtoTextDisplay", false)
        .in(&TS::receive, &ReceiveSettings::DirectRXtoTextDisplay);
    t.flag(Id::RXDataTimeStamp, "RXDataTimeStamp", false)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStamp);
    t.word(Id::RXDataTimeStampFormat, "RXDataTimeStampFormat", W::TimeStampFormat)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampFormat);
    t.flag(Id::RXDataTimeStampWaitForEOL, "RXDataTimeStampWaitForEOL", false)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampWaitForEOL);
    // The default is given as bytes, 20 2D 2D 3E 20, like that of any hex row. SpacedHex changes
    // the form of the text, not the type of the value.
    t.hex(Id::RXDataTimeStampSeparator, "RXDataTimeStampSeparator", kTimeStampSeparator.toLatin1(),
          F::SpacedHex)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampSeparator);
    t.flag(Id::RXDataTimeStampWaitForTerminationString, "RXDataTimeStampWaitForTerminationString",
           false)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampWaitForTerminationString);
    // Two bytes, 0D 0A. The capture and transmit termination strings start out the same but are
    // rows of their own, so changing one leaves the others alone.
    t.hex(Id::RXDataTimeStampTerminationString, "RXDataTimeStampTerminationString",
          QByteArray("\r\n"))
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampTerminationString);
    t.flag(Id::RXDataTimeStampRetainTerminationString, "RXDataTimeStampRetainTerminationString",
           false)
        .in(&TS::stamps, &RxTimeStampSettings::RXDataTimeStampRetainTerminationString);
    t.flag(Id::PlayRXsound, "PlayRXsound", false).in(&TS::receive, &ReceiveSettings::PlayRXsound);
    t.list(Id::ForwardTerminals, "ForwardTerminals", F::List)
        .in(&TS::forwarding, &ForwardSettings::ForwardTerminals);
    t.list(Id::ForwardSources, "ForwardSources", F::List)
        .in(&TS::forwarding, &ForwardSettings::ForwardSources);
    t.list(Id::ForwardDestinations, "ForwardDestinations", F::List)
        .in(&TS::forwarding, &ForwardSettings::ForwardDestinations);
    t.flag(Id::ForwardTimestamps, "ForwardTimestamps", false)
        .in(&TS::forwarding, &ForwardSettings::ForwardTimestamps);
    t.flag(Id::OpenForwardPorts, "OpenForwardPorts", false)
        .in(&TS::forwarding, &ForwardSettings::OpenForwardPorts);
    t.word(Id::CaptureFormat, "CaptureFormat", W::CaptureFormat)
        .in(&TS::capture, &Cap::CaptureFormat);
    t.flag(Id::CaptureFormatHexData, "CaptureFormatHexData", true)
        .in(&TS::capture, &Cap::CaptureFormatHexData);
    t.flag(Id::CaptureTimeStamp, "CaptureTimeStamp", false)
        .in(&TS::capture, &Cap::CaptureTimeStamp);
    t.word(Id::CaptureTimeStampFormat, "CaptureTimeStampFormat", W::TimeStampFormat)
        .in(&TS::capture, &Cap::CaptureTimeStampFormat);
    t.flag(Id::CaptureWaitForTerminationString, "CaptureWaitForTerminationString", false)
        .in(&TS::capture, &Cap::CaptureWaitForTerminationString);
    t.hex(Id::CaptureTerminationString, "CaptureTerminationString", QByteArray("\r\n"))
        .in(&TS::capture, &Cap::CaptureTerminationString);
    t.flag(Id::CaptureRetainTerminationString, "CaptureRetainTerminationString", false)
        .in(&TS::capture, &Cap::CaptureRetainTerminationString);
    t.flag(Id::CaptureLocalEcho, "CaptureLocalEcho", false)
        .in(&TS::capture, &Cap::CaptureLocalEcho);
    t.flag(Id::CaptureLabelRXTX, "CaptureLabelRXTX", false)
        .in(&TS::capture, &Cap::CaptureLabelRXTX);
    t.flag(Id::CaptureFileStaysOpen, "CaptureFileStaysOpen", true)
        .in(&TS::capture, &Cap::CaptureFileStaysOpen);
    t.flag(Id::CaptureAutostart, "CaptureAutostart", false)
        .in(&TS::capture, &Cap::CaptureAutostart);
    t.flag(Id::CaptureAutoAppend, "CaptureAutoAppend", false)
        .in(&TS::capture, &Cap::CaptureAutoAppend);
    t.text(Id::CaptureAutoFilename, "CaptureAutoFilename", QString())
        .in(&TS::capture, &Cap::CaptureAutoFilename);
    // Empty here for the same reason as Port: the factory path depends on the machine and is
    // filled in outside this table.
    t.add(Id::CapturePath, "CapturePath", F::Text, QString(), W::None, C::Always, D::CapturePath)
        .in(&TS::capture, &Cap::CapturePath);
    t.flag(Id::CaptureAskForFilename, "CaptureAskForFilename", false)
        .in(&TS::capture, &Cap::CaptureAskForFilename);
    // The line is written only while the switch itself is on, so an off trigger leaves no line at
    // all. The default must stay false, or a file saved with the trigger off would read back as
    // on.
    t.flag(Id::CaptureStartTriggerEnable, "CaptureStartTriggerEnable", false, C::WhenStartTriggerOn)
        .in(&TS::capture, &Cap::CaptureStartTriggerEnable);
    // Follows the switch above: a trigger text entered while the trigger is off is not written to
    // the file.
    t.text(Id::CaptureStartTrigger, "CaptureStartTrigger", QString(), C::WhenStartTriggerOn)
        .in(&TS::capture, &Cap::CaptureStartTrigger);
    // The stop trigger has a condition of its own, so either trigger can be saved without the
    // other.
    t.flag(Id::CaptureStopTriggerEnable, "CaptureStopTriggerEnable", false, C::WhenStopTriggerOn)
        .in(&TS::capture, &Cap::CaptureStopTriggerEnable);
    t.text(Id::CaptureStopTrigger, "CaptureStopTrigger", QString(), C::WhenStopTriggerOn)
        .in(&TS::capture, &Cap::CaptureStopTrigger);
    t.flag(Id::TerminateSendString, "TerminateSendString", false)
        .in(&TS::transmit, &TxSendSettings::TerminateSendString);
    t.hex(Id::TerminationString, "TerminationString", QByteArray("\r\n"))
        .in(&TS::transmit, &TxSendSettings::TerminationString);
    t.flag(Id::TXCharDelayEnabled, "TXCharDelayEnabled", false)
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::charDelayEnabled);
    // In microseconds: 3000 is 3 ms and the limit is 10 s. The switch is a separate row, so
    // turning the delay off does not lose its length.
    t.integer(Id::TXCharDelay, "TXCharDelay", 3000, {0, microsecondsIn10s})
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::charDelay);
    t.flag(Id::TXLineDelayEnabled, "TXLineDelayEnabled", false)
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::lineDelayEnabled);
    t.integer(Id::TXLineDelay, "TXLineDelay", 3000, {0, microsecondsIn10s})
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::lineDelay);
    t.hex(Id::TXLineDelayChars, "TXLineDelayChars", QByteArray("\n"))
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::lineDelayChars);
    t.flag(Id::TXLineDelayMatchAllChars, "TXLineDelayMatchAllChars", false)
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::lineDelayMatchAllChars);
    t.flag(Id::TXPacketDelayEnabled, "TXPacketDelayEnabled", false)
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::packetDelayEnabled);
    // Same unit, default and range as the character and line delays; a change to one of the three
    // should be weighed for all of them.
    t.integer(Id::TXPacketDelay, "TXPacketDelay", 3000, {0, microsecondsIn10s})
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::packetDelay);
    // From one byte to 1024 * 1024 bytes. Zero is left out because a packet of no bytes would send
    // nothing. The size sits directly in TxSendSettings, while the packet delay is under pacing.
    t.integer(Id::TXPacketSize, "TXPacketSize", 256, {1, 1048576})
        .in(&TS::transmit, &TxSendSettings::TXPacketSize);
    t.flag(Id::WaitForRemoteEcho, "WaitForRemoteEcho", false)
        .in(&TS::transmit, &TxSendSettings::pacing, &TxPacingSettings::waitForRemoteEcho);
    // 1000000 microseconds is one second. The timeout is a member of TxSendSettings although its
    // switch, just above, is under pacing.
    t.integer(Id::RemoteEchoTimeout, "RemoteEchoTimeout", 1000000, {0, microsecondsIn10s})
        .in(&TS::transmit, &TxSendSettings::RemoteEchoTimeout);
    t.flag(Id::XmitWaitEnable, "XmitWaitEnable", false)
        .in(&TS::transmit, &TxSendSettings::XmitWaitEnable);
    t.flag(Id::SendTextSoundEnable, "SendTextSoundEnable", false)
        .in(&TS::transmit, &TxSendSettings::SendTextSoundEnable);
    t.word(Id::FileXferMode, "FileXferMode", W::FileXferMode)
        .in(&TS::transfer, &TransferSettings::FileXferMode);
    t.text(Id::AutoRunMacro, "AutoRunMacro", QString())
        .in(&TS::macros, &MacroSettings::AutoRunMacro);
    t.text(Id::AutoPrefixMacro, "AutoPrefixMacro", QString())
        .in(&TS::macros, &MacroSettings::AutoPrefixMacro);
    t.text(Id::AutoPostfixMacro, "AutoPostfixMacro", QString())
        .in(&TS::macros, &MacroSettings::AutoPostfixMacro);
    t.text(Id::TextFont, "TextFont", QStringLiteral("Monaco"))
        .in(&TS::view, &ViewSettings::TextFont);
    // 0 is both the default and a legal value, for this and the two other font sizes, so code that
    // makes a font from it must expect 0.
    t.integer(Id::TextFontSize, "TextFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::TextFontSize);
    t.integer(Id::InputFontSize, "InputFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::InputFontSize);
    // Colour defaults are plain numbers and not QColor objects; SettingsBinding converts through
    // SettingsValue when the field is a QColor.
    t.colour(Id::TextFontColor, "TextFontColor", 0x000000)
        .in(&TS::view, &ViewSettings::TextFontColor);
    t.flag(Id::ColorizeLocalEcho, "ColorizeLocalEcho", false)
        .in(&TS::view, &ViewSettings::ColorizeLocalEcho);
    t.colour(Id::LocalEchoColor, "LocalEchoColor", 0xAA3333)
        .in(&TS::view, &ViewSettings::LocalEchoColor);
    t.flag(Id::CondenseLines, "CondenseLines", false).in(&TS::view, &ViewSettings::CondenseLines);
    t.colour(Id::TextBackgroundColor, "TextBackgroundColor", 0xFFFFFF)
        .in(&TS::view, &ViewSettings::TextBackgroundColor);
    t.text(Id::HexFont, "HexFont", QStringLiteral("Monaco")).in(&TS::view, &ViewSettings::HexFont);
    t.integer(Id::HexFontSize, "HexFontSize", 0, {0, 999})
        .in(&TS::view, &ViewSettings::HexFontSize);
    t.flag(Id::ShowToolbar, "ShowToolbar", true).in(&TS::toolbar, &ToolbarSettings::ShowToolbar);
    t.flag(Id::ShowToolbarButtonLabels, "ShowToolbarButtonLabels", true)
        .in(&TS::toolbar, &ToolbarSettings::ShowToolbarButtonLabels);
    t.text(Id::ToolbarConfig, "ToolbarConfig", kToolbarConfig)
        .in(&TS::toolbar, &ToolbarSettings::ToolbarConfig);
    t.flag(Id::AutoConnect, "AutoConnect", false)
        .in(&TS::connection, &ConnectionSettings::AutoConnect);
    t.flag(Id::SkipPortCheck, "SkipPortCheck", false)
        .in(&TS::connection, &ConnectionSettings::SkipPortCheck);
    t.flag(Id::AutoDisconnect, "AutoDisconnect", false)
        .in(&TS::connection, &ConnectionSettings::AutoDisconnect);
    t.flag(Id::AutoReconnect, "AutoReconnect", true)
        .in(&TS::connection, &ConnectionSettings::AutoReconnect);
    // 0 is allowed here, so a reconnect may be asked for without any delay.
    t.integer(Id::AutoReconnectDelay, "AutoReconnectDelay", 100, {0, 10000})
        .in(&TS::connection, &ConnectionSettings::AutoReconnectDelay);
    t.flag(Id::UseConnectionErrorNotifications, "UseConnectionErrorNotifications", false)
        .in(&TS::connection, &ConnectionSettings::UseConnectionErrorNotifications);
    t.flag(Id::ErrorsLogToWindow, "ErrorsLogToWindow", false)
        .in(&TS::connection, &ConnectionSettings::ErrorsLogToWindow);
    t.flag(Id::ErrorsLogToCaptureFile, "ErrorsLogToCaptureFile", false)
        .in(&TS::connection, &ConnectionSettings::ErrorsLogToCaptureFile);
    // Unlike the reconnect delay, this starts at 10 and not at 0, which rules out refreshing
    // without a pause.
    t.integer(Id::RefreshInterval, "RefreshInterval", 100, {10, 10000})
        .in(&TS::view, &ViewSettings::RefreshInterval);
    t.flag(Id::ShowConnectionTimer, "ShowConnectionTimer", true)
        .in(&TS::status, &StatusBarSettings::ShowConnectionTimer);
    t.flag(Id::ShowRxTxByteCounts, "ShowRxTxByteCounts", true)
        .in(&TS::status, &StatusBarSettings::ShowRxTxByteCounts);
    t.flag(Id::ResetStatisticsWhenPortOpens, "ResetStatisticsWhenPortOpens", true)
        .in(&TS::connection, &ConnectionSettings::ResetStatisticsWhenPortOpens);
    t.flag(Id::ShowCaptureFileName, "ShowCaptureFileName", false)
        .in(&TS::status, &StatusBarSettings::ShowCaptureFileName);
    t.flag(Id::UnpauseOnSend, "UnpauseOnSend", false)
        .in(&TS::transmit, &TxSendSettings::UnpauseOnSend);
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
    // The range runs from lowest() and not min(), which for a double is the smallest positive
    // number and would shut out 0 and all negatives. Each limit is held to its own range alone:
    // the table sets no order between a minimum and its maximum.
    t.real(Id::ChartXLimitMin, "ChartXLimitMin", 0.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartXLimitMin);
    t.real(Id::ChartXLimitMax, "ChartXLimitMax", 10.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartXLimitMax);
    t.real(Id::ChartYLimitMin, "ChartYLimitMin", 0.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartYLimitMin);
    t.real(Id::ChartYLimitMax, "ChartYLimitMax", 10.0, anyFinite)
        .in(&TS::chart, &ChartSettings::ChartYLimitMax);
    // The range starts at 1, so 0 is not a legal column.
    t.integer(Id::ChartXDataColumn, "ChartXDataColumn", 1, {1, intMax})
        .in(&TS::chart, &ChartSettings::ChartXDataColumn);
    t.word(Id::ChartTimeReference, "ChartTimeReference", W::TimeReference)
        .in(&TS::chart, &ChartSettings::ChartTimeReference);
    // A real row, so a ratio such as 1.5 is kept as it is. Starting at 1 also keeps the value from
    // ever being zero within its limits.
    t.real(Id::ChartXAxisScaleRatio, "ChartXAxisScaleRatio", 1.0, {1, 86400})
        .in(&TS::chart, &ChartSettings::ChartXAxisScaleRatio);
    // Starts out equal to the receive separator but is stored apart, so a user who changes one has
    // to change the other as well if they are to match.
    t.hex(Id::ChartTimeStampSeparator, "ChartTimeStampSeparator", kTimeStampSeparator.toLatin1(),
          F::SpacedHex)
        .in(&TS::chart, &ChartSettings::ChartTimeStampSeparator);
    t.flag(Id::ChartRestrictNoOfDatapoints, "ChartRestrictNoOfDatapoints", false)
        .in(&TS::chart, &ChartSettings::ChartRestrictNoOfDatapoints);
    t.integer(Id::ChartNoOfDatapoints, "ChartNoOfDatapoints", 1, {1, 1000})
        .in(&TS::chart, &ChartSettings::ChartNoOfDatapoints);
    // Repeated, one line for each trace, and each entry belongs to a trace index. Applying factory
    // defaults leaves the traces as they are.
    t.list(Id::ChartTraceProperties, "ChartTraceProperties", F::Trace, C::Always,
           D::KeptByEmptyText)
        .in(&TS::chart, &ChartSettings::TraceProperties);
    // Repeated as well: one line for each macro.
    t.list(Id::TxMacro, "TxMacro", F::Macro).in(&TS::macros, &MacroSettings::TxMacros);
    t.flag(Id::KeepOnTop, "KeepOnTop", false).in(&TS::frame, &FrameSettings::KeepOnTop);
    t.flag(Id::PreventWindowClosure, "PreventWindowClosure", false)
        .in(&TS::frame, &FrameSettings::PreventWindowClosure);
    // The default has no width or height, so QRect::isNull() is true for it until a real frame is
    // stored. Applying factory defaults does not touch the window's place.
    t.add(Id::WindowPosition, "WindowPosition", F::Frame, QRect(0, 0, 0, 0), W::None,
          C::UnlessOmitWindowPos, D::KeptByEmptyText)
        .in(&TS::frame, &FrameSettings::WindowPosition);
    // With each id added once and in order, the list now has exactly SettingId::Count rows.
    return t.rows;
}

} // namespace

SettingsKeyTable::SettingsKeyTable(QList<SettingKey> rows)
    : m_rows(std::move(rows))
{
    // The index holds positions and not pointers, so it stays right when the table is copied.
    // Names must differ by more than letter case: a second one would replace the first in the
    // index, leaving the earlier row reachable only through rows().
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).name.toLower(), i);
}

// The pointer leads into the table's own list, which no method changes, so it is good for as long
// as the table lives. A new key must have at most 64 characters, or it would be indexed but never
// found.
const SettingKey *SettingsKeyTable::findRow(QStringView name) const
{
    // No key is longer than this; a longer name cannot match and is not lowered.
    if (name.isEmpty() || name.size() > 64)
        return nullptr;
    // Lowered the same way as in the constructor, which is what makes the match ignore case:
    // "BAUDRATE" becomes "baudrate", found at position 1, the BaudRate row.
    const auto it = m_index.constFind(name.toString().toLower());
    return it == m_index.constEnd() ? nullptr : &m_rows.at(it.value());
}

// Overwrites every field a row points to, whatever the row's defaultKind says: Port becomes empty
// and TXHistory is cleared. It therefore suits a fresh settings object more than one in use.
void SettingsKeyTable::setDefaults(TerminalSettings &settings) const
{
    for (const SettingKey &key : m_rows)
        key.field.set(settings, key.defaultValue);
}

const SettingsKeyTable &SettingsKeyTable::program()
{
    // Built on the first call and once only, even if several threads arrive together. References
    // and pointers to its rows hold until the program ends.
    static const SettingsKeyTable table(buildTable());
    return table;
}

// A direct index with no search: SettingId::BaudRate is 1 and gives the second row. The id must
// name a real key; SettingId::Count is one past the end, and at() does not return a fallback for
// it.
const SettingKey &SettingsKeyTable::key(SettingId id)
{
    return keys().at(int(id));
}

// Returns a reference into the program's table, so the caller sees the same limits as the row and
// need not copy them.
const SettingLimits &settingLimits(SettingId id)
{
    return SettingsKeyTable::key(id).limits;
}
