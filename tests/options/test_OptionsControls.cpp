/*
 * Pins down the options dialog as its form builds it: names, classes, pages, captions, enabled
 * states, number limits, help texts, focus order and the behaviour of the lookup functions. A
 * table of expected rows is walked against controlByName(), with two helpers that reduce a control
 * to its visible text and its page number. The other tests call the typed accessors directly. Each
 * test opens its own dialog through the fixture and changes no setting; the focus test does switch
 * pages. A caption, a limit or a building order changed in the form has to be changed here too.
 */
#include "OptionsFixture.h"
#include "TabOrder.h"

#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// What a control shows: a button's or label's caption, a group's title, a pop-up's rows.
QString shown(QWidget *control)
{
    // The casts are tried in turn and the first that fits decides, so a new kind of control needs
    // its branch before the empty result at the end.
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    // QAbstractButton is the common base of push buttons, check boxes and radio buttons, so this
    // one branch covers "OK", "CTS" and "Raw Mode" alike.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(control))
        return group->title();
    // Bevel buttons give their text through Caption(), so they need a branch of their own.
    if (auto *bevel = qobject_cast<NewBevelButton *>(control))
        return bevel->Caption();
    // The rows become one string that fits a table cell: the four rows of PopDataBits give
    // "5|6|7|8". A missing, extra or moved row therefore fails the comparison.
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return OptionsForm::rows(popup).join('|');
    // Trees, plain containers and line edits end here, so their table rows hold "" whatever they
    // contain. A null QString compares equal to an empty one, which makes the match work.
    return {};
}

// Finds the page a control sits on by climbing its parents, so the nesting of groups and
// containers inside a page does not matter.
int pageOf(QWidget *control)
{
    // The climb starts at the control itself, so a page canvas passed in gives its own number.
    for (QWidget *w = control; w; w = w->parentWidget()) {
        // All canvases share this one object name; the "Index" property tells them apart.
        // EveryControlByNameClassPageCaptionAndState checks that property for pages 0 to 11, and
        // this function depends on it.
        if (w->objectName() == QLatin1String("cvSettings"))
            return w->property("Index").toInt();
    }
    // Reached by controls of the frame, outside the pages: lbPages, btnOK, btnCancel and btnHelp
    // expect -1 in the table.
    return -1;
}

// One expected control. The rows are filled by position, so the order of these fields has to match
// the table, and a new field belongs at the end with a default value.
struct Row
{
    // Together with index this is the key given to controlByName(); the same name may appear in
    // several rows when the index differs, as with chkFlowControl 0, 1 and 2.
    const char *name;
    // Place in a control array, counted from 0, or -1 for a control that stands alone.
    int index;
    // The exact class, not a base: a field listed as "NumberField" fails if it turns into a plain
    // QLineEdit, and the reverse.
    const char *className;
    // Number of the page canvas, 0 to 11, or -1 for the frame around the pages.
    int page;
    // Expected result of shown(), in UTF-8; for a pop-up, its rows joined with '|'.
    const char *shown;
    // Left out by rows that expect an enabled control. The Delete buttons beside the lists, such
    // as btnDelete, spell out false.
    bool enabled = true;
};

// Every control of the dialog, as the form makes it (pop-ups whose
// rows the dialog fills from the terminal are checked elsewhere).
const Row Rows[] = {
    {"lbPages", -1, "QTreeWidget", -1, ""},
    {"btnOK", -1, "QPushButton", -1, "OK"},
    {"btnCancel", -1, "QPushButton", -1, "Cancel"},
    {"btnHelp", -1, "QPushButton", -1, "Help..."},
    {"GroupSerialOptions", -1, "QGroupBox", 0, "Serial Port Options"},
    {"LabPort", -1, "QLabel", 0, "Port:"},
    {"LabBaudrate", -1, "QLabel", 0, "Baudrate:"},
    {"LabDataBits", -1, "QLabel", 0, "Data Bits:"},
    {"PopDataBits", -1, "QComboBox", 0, "5|6|7|8"},
    {"LabParity", -1, "QLabel", 0, "Parity:"},
    {"PopParity", -1, "QComboBox", 0, "None|Odd|Even"},
    {"LabStopBits", -1, "QLabel", 0, "Stop Bits:"},
    {"PopStopBits", -1, "QComboBox", 0, "1|1.5|2"},
    {"LabFlowControl", -1, "QLabel", 0, "Flow Control:"},
    {"chkFlowControl", 0, "QCheckBox", 0, "CTS"},
    {"chkFlowControl", 1, "QCheckBox", 0, "DTR"},
    {"chkFlowControl", 2, "QCheckBox", 0, "XON"},
    {"btnRescan", -1, "QPushButton", 0, "Re-Scan Serial Ports"},
    {"LabDefaultStates", -1, "QLabel", 0, "Initial Line States when Port opens:"},
    {"cvRadioDTR", -1, "QWidget", 0, ""},
    {"radioDTR", 0, "QRadioButton", 0, "DTR On"},
    {"radioDTR", 1, "QRadioButton", 0, "DTR Off"},
    {"cvRadioRTS", -1, "QWidget", 0, ""},
    {"radioRTS", 0, "QRadioButton", 0, "RTS On"},
    {"radioRTS", 1, "QRadioButton", 0, "RTS Off"},
    {"chkUseSoftwareSupportedFlowControl", -1, "QCheckBox", 0, "Software Supported Flow Control"},
    {"chkBlockKeystrokesWhileFlowHalted", -1, "QCheckBox", 0,
     "Block Keystrokes while flow is halted"},
    {"BevelPortInfo", -1, "NewBevelButton", 0, ""},
    {"GroupTerminalOptions", -1, "QGroupBox", 1, "Terminal Options"},
    {"labEnterKeyEmulation", -1, "QLabel", 1, "Enter Key Emulation:"},
    {"labMode", -1, "QLabel", 1, "Terminal Mode:"},
    {"cvRadioEnterKeyEmulation1", -1, "QWidget", 1, ""},
    {"radioMode", 0, "QRadioButton", 1, "Raw Mode"},
    {"radioMode", 1, "QRadioButton", 1, "Line Mode"},
    {"chkEcho", -1, "QCheckBox", 1, "Local Echo"},
    {"chkReplaceTAB", -1, "QCheckBox", 1, "Replace TAB key with spaces"},
    {"LabNoOfSpaces", -1, "QLabel", 1, "No. of spaces:"},
    {"txtNoOfSpaces", -1, "NumberField", 1, ""},
    {"popEnterKeyEmulation", -1, "QComboBox", 1, "CR+LF|CR|LF|Custom|None"},
    {"txtCustomSequence", -1, "HexField", 1, ""},
    {"labCustomSequence", -1, "QLabel", 1, "Custom Sequence (Hex):"},
    {"chkEmulateSpecialKeys", -1, "QCheckBox", 1, "Emulate Special Keys"},
    {"chkSaveTXHistory", -1, "QCheckBox", 1, "Save History"},
    {"labNumPadEnterKeyEmulation", -1, "QLabel", 1, "NumPad Enter Emulation:"},
    {"labNumPadCustomSequence", -1, "QLabel", 1, "Custom Sequence (Hex):"},
    {"txtNumPadCustomSequence", -1, "HexField", 1, ""},
    {"popNumPadEnterKeyEmulation", -1, "QComboBox", 1, "CR+LF|CR|LF|Custom|None"},
    {"grKeywordFormatting", -1, "QGroupBox", 1, "Keyword Formatting"},
    {"btnAddKeyword", -1, "NewBevelButton", 1, "Add..."},
    {"btnDeleteKeyword", -1, "NewBevelButton", 1, "Delete", false},
    {"lKeywords", -1, "QTreeWidget", 1, ""},
    {"chkUseKeywordFormatting", -1, "QCheckBox", 1, "Enable formatting"},
    {"labMacros", -1, "QLabel", 1, "Keywords (double-click to edit):"},
    {"GroupSpecialHandling", -1, "QGroupBox", 2, "Special Character Handling"},
    {"chkEnableBackspace", -1, "QCheckBox", 2, "Handle BS and DEL Characters"},
    {"chkConvertNonPrint", -1, "QCheckBox", 2, "Convert Non-printable Characters"},
    {"chkBell", -1, "QCheckBox", 2, "Handle Bell Character"},
    {"chkEOT", -1, "QCheckBox", 2, "EOT"},
    {"chkFilterASCIIescapes", -1, "QCheckBox", 2, "Filter ANSI Escape Sequences"},
    {"chkLF", -1, "QCheckBox", 2, "Ignore Line Feed Character"},
    {"chkFormatTABtext", -1, "QCheckBox", 2, "Format TAB separated text"},
    {"chkReplaceSpacesWithTAB", -1, "QCheckBox", 2, "Replace consecutive spaces with TAB"},
    {"txtFormatTABtextColumnWidth", -1, "NumberField", 2, ""},
    {"LabColumnWidth", -1, "QLabel", 2, "Column width:"},
    {"txtReplaceSpacesWithTABthreshold", -1, "NumberField", 2, ""},
    {"LabMinSpaces", -1, "QLabel", 2, "Min. number of spaces:"},
    {"chkRemoveHighBit", -1, "QCheckBox", 2, "Remove High Bit from 8-bit Characters"},
    {"labTextEncoding", -1, "QLabel", 2, "Text Encoding:"},
    {"chkCR", -1, "QCheckBox", 2, "Combine contiguous Carriage Returns"},
    {"chkUseRealCR", -1, "QCheckBox", 2, "Handle CR as real Carriage Return"},
    {"labClearDisplay", -1, "QLabel", 2, "Clear Display on:"},
    {"chkFF", -1, "QCheckBox", 2, "FF"},
    {"chkEscClear", -1, "QCheckBox", 2, "ESC[2J"},
    {"labClearDisplay1", -1, "QLabel", 2, "Update Display on:"},
    {"chkEscEnd", -1, "QCheckBox", 2, "ESC[;F"},
    {"chkConvertESCD", -1, "QCheckBox", 2, "Convert ESC[#D to Backspaces"},
    {"chkETX", -1, "QCheckBox", 2, "ETX"},
    {"labHomeDisplay", -1, "QLabel", 2, "Home Display on:"},
    {"chkEscHome", -1, "QCheckBox", 2, "ESC[;H"},
    {"chkHandleANSIFormatting", -1, "QCheckBox", 2, "Handle ANSI formatting sequences *"},
    {"GroupReceiveOptions", -1, "QGroupBox", 3, "Receive Options"},
    {"chkLoopbackRXData", -1, "QCheckBox", 3, "Loop back received data"},
    {"chkIgnoreFramingErrors", -1, "QCheckBox", 3, "Ignore receive signal framing errors"},
    {"labRXBuffer", -1, "QLabel", 3, "Receive Buffer Size:"},
    {"txtRXBuffer", -1, "NumberField", 3, ""},
    {"labTimeStampFormat1", -1, "QLabel", 3, "Type:"},
    {"popRXDataTimeStampFormat", -1, "QComboBox", 3, "Date and Time|Time only|Time + Milliseconds"},
    {"chkRXDataTimeStamp", -1, "QCheckBox", 3, "Add timestamps to received data"},
    {"chkRXDataTimeStampWaitForEOL", -1, "QCheckBox", 3, "Wait for line ending"},
    {"chkIgnoreBreakCondition", -1, "QCheckBox", 3, "Ignore break conditions"},
    {"chkDirectRXtoTextDisplay", -1, "QCheckBox", 3, "Direct RX update of text display"},
    {"chkPlayRXsound", -1, "QCheckBox", 3, "Play sound on new data detection"},
    {"txtRXDataTimeStampSeparator", -1, "QLineEdit", 3, ""},
    {"labRXDataTimeStampSeparator", -1, "QLabel", 3, "Timestamp Separator:"},
    {"chkRXDataTimeStampRetainTerminationString", -1, "QCheckBox", 3, "Retain termination string"},
    {"LabRXDataTimeStampTerminationString", -1, "QLabel", 3, "Termination String (Hex):"},
    {"chkRXDataTimeStampWaitForTerminationString", -1, "QCheckBox", 3,
     "Wait for termination string"},
    {"txtRXDataTimeStampTerminationString", -1, "HexField", 3, ""},
    {"chkForwardTimestamps", -1, "QCheckBox", 3, "Include timestamps in forwarded data"},
    {"GroupCaptureText", -1, "QGroupBox", 4, "Capture File Options"},
    {"chkCaptureLocalEcho", -1, "QCheckBox", 4, "Capture Transmit Data"},
    {"chkCaptureFileStaysOpen", -1, "QCheckBox", 4, "Leave File open while capturing"},
    {"chkCaptureTimeStamp", -1, "QCheckBox", 4, "Add timestamps to captured data"},
    {"chkCaptureWaitForTerminationStringString", -1, "QCheckBox", 4, "Wait for termination string"},
    {"LabCaptureTerminationString", -1, "QLabel", 4, "Termination String (Hex):"},
    {"txtCaptureTerminationString", -1, "HexField", 4, ""},
    {"labCaptureFormat", -1, "QLabel", 4, "Capture Format:"},
    {"popCaptureFormat", -1, "QComboBox", 4, "Raw Data|Hexadecimal|Plain Text"},
    {"popTimeStampFormat", -1, "QComboBox", 4, "Date and Time|Time only|Time + Milliseconds"},
    {"labTimeStampFormat", -1, "QLabel", 4, "Type:"},
    {"chkCaptureAutostart", -1, "QCheckBox", 4, "Autostart on open"},
    {"btnCapturePath", -1, "NewBevelButton", 4, "..."},
    {"txtCapturePath", -1, "QLineEdit", 4, ""},
    {"labCapturePath", -1, "QLabel", 4, "Capture File Location:"},
    {"txtCaptureFilename", -1, "QLineEdit", 4, ""},
    {"labCaptureFilename", -1, "QLabel", 4, "Auto Capture File Name:"},
    {"chkCaptureFormatHexData", -1, "QCheckBox", 4, "Format Hexadecimal Data"},
    {"chkRetainTerminationString", -1, "QCheckBox", 4, "Retain termination string"},
    {"chkCaptureLabelRXTX", -1, "QCheckBox", 4, "Add RX/TX Labels"},
    {"chkCaptureAppend", -1, "QCheckBox", 4, "Append to auto capture file"},
    {"chkAskForFilename", -1, "QCheckBox", 4, "Prompt for File Name"},
    {"GroupTransmitOptions", -1, "QGroupBox", 5, "Transmit Options"},
    {"txtTXLineDelayChars", -1, "HexField", 5, ""},
    {"LabTXLineDelayChars", -1, "QLabel", 5, "Delay characters (hex):"},
    {"labTXLineDelay", -1, "QLabel", 5, "Delay (ms):"},
    {"txtTXLineDelay", -1, "NumberField", 5, ""},
    {"chkTXLineDelayEnabled", -1, "QCheckBox", 5, "Use transmit line delay"},
    {"labTXCharDelay", -1, "QLabel", 5, "Delay (ms):"},
    {"txtTXCharDelay", -1, "NumberField", 5, ""},
    {"txtTXPacketSize", -1, "NumberField", 5, ""},
    {"labTXPacketSize", -1, "QLabel", 5, "Transmit Packet Size:"},
    {"chkTXPacketDelayEnabled", -1, "QCheckBox", 5, "Use packet delay"},
    {"txtTXPacketDelay", -1, "NumberField", 5, ""},
    {"labTXPacketDelay", -1, "QLabel", 5, "Delay (ms):"},
    {"chkWaitForRemoteEcho", -1, "QCheckBox", 5, "Wait for remote echo"},
    {"labRemoteEchoTimeout", -1, "QLabel", 5, "Remote echo timeout (ms):"},
    {"txtRemoteEchoTimeout", -1, "NumberField", 5, ""},
    {"chkTXCharDelayEnabled", -1, "QCheckBox", 5, "Use transmit character delay"},
    {"GroupSendString", -1, "QGroupBox", 5, "Send String Options"},
    {"chkTerminateSendString", -1, "QCheckBox", 5, "Terminate 'Send String' Data"},
    {"LabTerminationString", -1, "QLabel", 5, "Termination String (Hex):"},
    {"txtTerminationString", -1, "HexField", 5, ""},
    {"chkTXLineDelayMatchAll", -1, "QCheckBox", 5, "Match all characters"},
    {"GroupSendText", -1, "QGroupBox", 5, "Send File Options"},
    {"chkSendTextSoundEnable", -1, "QCheckBox", 5, "Notify after sending file"},
    {"grpForwarding", -1, "QGroupBox", 6, "Data Forwarding"},
    {"labMode1", -1, "QLabel", 6, "Forward RX/TX data to other terminals:"},
    {"lTerminals", -1, "QTreeWidget", 6, ""},
    {"btnDeleteTerm", -1, "NewBevelButton", 6, "Delete", false},
    {"btnAddTerm", -1, "NewBevelButton", 6, "Add..."},
    {"chkOpenForwardPorts", -1, "QCheckBox", 6, "Open other ports"},
    {"labSource", -1, "QLabel", 6, "Source"},
    {"labDestination", -1, "QLabel", 6, "Destination"},
    {"labDirection", -1, "QLabel", 6, "<->"},
    {"GroupTXMacros", -1, "QGroupBox", 7, "Transmit Macro Options"},
    {"labAutoStartTxMacro", -1, "QLabel", 7, "Automatically run macro on open:"},
    {"labAutoPrefixTxMacro", -1, "QLabel", 7, "Prefix all transmitted data with macro:"},
    {"labAutoPostfixTxMacro", -1, "QLabel", 7, "Postfix all transmitted data with macro:"},
    {"lTxMacros", -1, "QTreeWidget", 7, ""},
    {"labTxMacros", -1, "QLabel", 7, "Available Transmit Macros"},
    {"btnManageMacros", -1, "NewBevelButton", 7, "Manage Macros..."},
    {"gTextViewerSettings", -1, "QGroupBox", 8, "Text Viewer Settings"},
    {"StaticText4", -1, "QLabel", 8, "Text Color:"},
    {"StaticText5", -1, "QLabel", 8, "Background Color:"},
    {"StaticText1", -1, "QLabel", 8, "Font:"},
    {"labFontSizeTerminal", -1, "QLabel", 8, "Font Size, Terminal:"},
    {"lSource", -1, "QPlainTextEdit", 8, ""},
    {"cBackGroundColor", -1, "SmartColorWell", 8, ""},
    {"cTextColor", -1, "SmartColorWell", 8, ""},
    {"chkCondenseLines", -1, "QCheckBox", 8, "Condense Line Spacings"},
    {"labFontSizeInputFields", -1, "QLabel", 8, "Font Size, Input Fields:"},
    {"chkColorizeLocalEcho", -1, "QCheckBox", 8, "Colorize Local Echo"},
    {"cLocalEchoColor", -1, "SmartColorWell", 8, ""},
    {"gHexViewerSettings", -1, "QGroupBox", 8, "Hex Viewer Settings"},
    {"StaticText2", -1, "QLabel", 8, "Font:"},
    {"StaticText6", -1, "QLabel", 8, "Size:"},
    {"lHex", -1, "QTreeWidget", 8, ""},
    {"groupToolbar", -1, "QGroupBox", 9, "Toolbar Options"},
    {"lToolbarButtons", -1, "QTreeWidget", 9, ""},
    {"btnAdd", -1, "NewBevelButton", 9, "Add..."},
    {"btnDelete", -1, "NewBevelButton", 9, "Delete", false},
    {"labToolbarButtons", -1, "QLabel", 9, "Toolbar Buttons (drag to reorder):"},
    {"chkShowToolbar", -1, "QCheckBox", 9, "Show Toolbar"},
    {"chkShowToolbarButtonLabels", -1, "QCheckBox", 9, "Show Button Labels"},
    {"GroupMisc", -1, "QGroupBox", 10, "Misc. Options"},
    {"txtRefreshInterval", -1, "NumberField", 10, ""},
    {"txtAutoReconnectDelay", -1, "NumberField", 10, ""},
    {"grpAdvanced", -1, "QGroupBox", 11, "Advanced Settings"},
    {"chkCaptureStartTriggerEnable", -1, "QCheckBox", 11, "Enable Capture Start Trigger"},
    {"labCaptureStartTrigger", -1, "QLabel", 11, "Trigger:"},
    {"txtCaptureStartTrigger", -1, "QLineEdit", 11, ""},
    {"chkCaptureStopTriggerEnable", -1, "QCheckBox", 11, "Enable Capture Stop Trigger"},
    {"labCaptureStopTrigger", -1, "QLabel", 11, "Trigger:"},
    {"txtCaptureStopTrigger", -1, "QLineEdit", 11, ""},
};

// An empty subclass gives these tests a suite name of their own while they keep the window and the
// helpers of OptionsFixture.
class OptionsControls : public OptionsFixture
{
};

} // namespace

// Walks the table in one dialog. A wrong property is reported and the walk goes on, but a control
// that is not found ends the test, because the checks after it use the pointer.
TEST_F(OptionsControls, EveryControlByNameClassPageCaptionAndState)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    for (const Row &row : Rows) {
        // Names the row in each failure message. A single control gives "btnOK", while a member of
        // an array gives a text such as "chkFlowControl(2)".
        SCOPED_TRACE(row.name + (row.index >= 0 ? "(" + std::to_string(row.index) + ")" : ""));
        QWidget *control = dialog->controlByName(QString::fromLatin1(row.name), row.index);
        ASSERT_NE(control, nullptr);
        // className() returns a C string, so the characters have to be compared; EXPECT_EQ would
        // compare two addresses.
        EXPECT_STREQ(control->metaObject()->className(), row.className);
        EXPECT_EQ(pageOf(control), row.page);
        EXPECT_EQ(shown(control), QString::fromUtf8(row.shown));
        // isEnabled() is also false when a parent is disabled, so an expected true covers the
        // group and the page around the control as well.
        EXPECT_EQ(control->isEnabled(), row.enabled);
        // Members of an array carry their own number as a property. For chkFlowControl(2) it has
        // to be 2; rows with -1 have no such number to compare.
        if (row.index >= 0) {
            EXPECT_EQ(control->property("Index").toInt(), row.index);
        }
    }
    // Confirms that cvSettings(n) gives the canvas numbered n, for all twelve pages. Without this,
    // pageOf() could agree with the table while the accessor led to another page.
    for (int page = 0; page < 12; ++page) {
        EXPECT_EQ(dialog->cvSettings(page)->property("Index").toInt(), page);
    }
}

// Checks what the table leaves out: the range settings of the number fields, and where help texts
// are present or absent on purpose.
TEST_F(OptionsControls, FieldLimitsAndHelpTexts)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // An unnamed local type is enough here, as the rows are used in just one loop. The fields come
    // from the open dialog, so the array is filled after the null check.
    const struct
    {
        NumberField *field;
        // With false, LimitRange is expected to be off and the stored maximum to be 0. That 0 is
        // not meant as an upper bound, so a test of MaxVal alone would mislead.
        bool limited;
        // A double like the field's own bound. The limits are whole numbers far below 2^53, so a
        // double holds them exactly and EXPECT_EQ needs no tolerance.
        double max;
    } fields[] = {{dialog->txtNoOfSpaces(), false, 0},
                  {dialog->txtFormatTABtextColumnWidth(), false, 0},
                  {dialog->txtReplaceSpacesWithTABthreshold(), false, 0},
                  {dialog->txtRXBuffer(), true, 2147483647.0},
                  {dialog->txtTXPacketSize(), true, 1048576},
                  {dialog->txtRefreshInterval(), true, 10000},
                  {dialog->txtAutoReconnectDelay(), true, 10000}};
    for (const auto &f : fields) {
        // The loop has one set of checks for seven fields, so the object name is what tells a
        // failing field from the others.
        SCOPED_TRACE(f.field->objectName().toStdString());
        // Holds for all seven fields, as does the minimum of 0, so neither needs a column in the
        // array.
        EXPECT_FALSE(f.field->AllowDecimals);
        EXPECT_EQ(f.field->LimitRange, f.limited);
        EXPECT_EQ(f.field->MinVal, 0);
        EXPECT_EQ(f.field->MaxVal, f.max);
    }
    // A help text is a title, an empty line and the explanation. The whole string is compared, so
    // a changed line break fails too.
    EXPECT_EQ(dialog->PopPort()->toolTip(),
              "Port\n\nThe name of the serial port to be used for the connection.");
    // Index 2 is the XON box according to the table, so this also ties the help text to the right
    // member of the array.
    EXPECT_EQ(dialog->chkFlowControl(2)->toolTip(), "XON\n\nEnables XON/XOFF Flow Control.");
    // The help belongs to the container of the radio buttons. The check of radioRTS(0) below makes
    // sure that it is not repeated on the button.
    EXPECT_EQ(dialog->cvRadioRTS()->toolTip(),
              "RTS line state when Port opens.\n\nDetermines the state of the RTS status line "
              "when the port is opened. Note that this only has an effect when the CTS flow "
              "control is disabled.");
    EXPECT_TRUE(dialog->radioRTS(0)->toolTip().isEmpty());
    // Just one row of a longer text is searched for. The spaces between its columns are part of
    // the match, so realigning that text means changing this string.
    EXPECT_TRUE(dialog->chkEmulateSpecialKeys()->toolTip().contains(
        "- UP Arrow:          0x1E               ESC[A\n"));
    // This label and its field are expected to have no help at all, so adding some to either one
    // fails here.
    EXPECT_TRUE(dialog->LabMinSpaces()->toolTip().isEmpty());
    EXPECT_TRUE(dialog->txtReplaceSpacesWithTABthreshold()->toolTip().isEmpty());
    EXPECT_EQ(dialog->chkIgnoreFramingErrors()->toolTip().section('\n', 0, 0),
              "Ignore receive signal reaming errors");
    EXPECT_EQ(dialog->popTextEncoding()->toolTip(),
              "Text Encoding\n\nSets the text encoding used to render the text in the plain text "
              "display.");
    // The button cannot be reached with Tab, which agrees with the serial page's focus list below,
    // where it does not appear.
    EXPECT_EQ(dialog->BevelPortInfo()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog->BevelPortInfo()->size(), QSize(22, 22));
}

// Compares each listed page's chain with a list of controls, starting from the first one and as
// long as the list itself. A control that is inserted, dropped or moved shifts the entries and
// fails. Unless told otherwise, Qt puts widgets into the focus chain in the order they are made,
// so reordering the form's building code can break this.
TEST_F(OptionsControls, FocusOrderOfEachPage)
{
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    // The serial page is read without an ActivateCanvas() call before it, unlike the pages that
    // follow.
    const QList<QWidget *> serial{d->PopPort(),
                                  d->PopBaudrate(),
                                  d->PopDataBits(),
                                  d->PopParity(),
                                  d->PopStopBits(),
                                  d->chkFlowControl(0),
                                  d->chkFlowControl(1),
                                  d->chkFlowControl(2),
                                  d->btnRescan(),
                                  d->radioDTR(0),
                                  d->radioDTR(1),
                                  d->radioRTS(0),
                                  d->radioRTS(1),
                                  d->chkUseSoftwareSupportedFlowControl(),
                                  d->chkBlockKeystrokesWhileFlowHalted()};
    // The list gives both the starting point and the count, here 15, so adding a control to it
    // needs no other change.
    EXPECT_EQ(tabOrder(serial.first(), int(serial.size())), serial);
    // radioMode(1) comes before radioMode(0), as the form makes them in that order.
    // btnDeleteKeyword is listed although the table expects it disabled, so the lists describe the
    // chain and not just the places where Tab would stop at that moment.
    const QList<QWidget *> terminal{d->radioMode(1),
                                    d->radioMode(0),
                                    d->chkEcho(),
                                    d->chkReplaceTAB(),
                                    d->txtNoOfSpaces(),
                                    d->popEnterKeyEmulation(),
                                    d->txtCustomSequence(),
                                    d->chkEmulateSpecialKeys(),
                                    d->chkSaveTXHistory(),
                                    d->txtNumPadCustomSequence(),
                                    d->popNumPadEnterKeyEmulation(),
                                    d->btnAddKeyword(),
                                    d->btnDeleteKeyword(),
                                    d->lKeywords(),
                                    d->chkUseKeywordFormatting()};
    // Each later page is activated before its chain is read; keep the call and the comparison
    // together when adding a page.
    d->ActivateCanvas(1);
    EXPECT_EQ(tabOrder(terminal.first(), int(terminal.size())), terminal);
    // Both check boxes for TAB handling come before the two number fields, so a box is not
    // directly followed by its own field.
    const QList<QWidget *> handling{d->chkEnableBackspace(),
                                    d->chkConvertNonPrint(),
                                    d->chkBell(),
                                    d->chkEOT(),
                                    d->chkFilterASCIIescapes(),
                                    d->chkLF(),
                                    d->chkFormatTABtext(),
                                    d->chkReplaceSpacesWithTAB(),
                                    d->txtFormatTABtextColumnWidth(),
                                    d->txtReplaceSpacesWithTABthreshold(),
                                    d->chkRemoveHighBit(),
                                    d->popTextEncoding(),
                                    d->chkCR(),
                                    d->chkUseRealCR(),
                                    d->chkFF(),
                                    d->chkEscClear(),
                                    d->chkEscEnd(),
                                    d->chkConvertESCD(),
                                    d->chkETX(),
                                    d->chkEscHome(),
                                    d->chkHandleANSIFormatting()};
    d->ActivateCanvas(2);
    EXPECT_EQ(tabOrder(handling.first(), int(handling.size())), handling);
    // chkIgnoreBreakCondition stands third here but much later in the table: the order of the
    // table says nothing about focus.
    const QList<QWidget *> receive{d->chkLoopbackRXData(),
                                   d->chkIgnoreFramingErrors(),
                                   d->chkIgnoreBreakCondition(),
                                   d->txtRXBuffer(),
                                   d->chkDirectRXtoTextDisplay(),
                                   d->chkRXDataTimeStamp(),
                                   d->popRXDataTimeStampFormat(),
                                   d->chkRXDataTimeStampWaitForEOL(),
                                   d->txtRXDataTimeStampSeparator(),
                                   d->chkPlayRXsound(),
                                   d->chkRXDataTimeStampRetainTerminationString(),
                                   d->chkRXDataTimeStampWaitForTerminationString(),
                                   d->txtRXDataTimeStampTerminationString(),
                                   d->chkForwardTimestamps()};
    d->ActivateCanvas(3);
    EXPECT_EQ(tabOrder(receive.first(), int(receive.size())), receive);
    // The three macro pop-ups are missing from the table because the dialog fills their rows, so
    // this is where their place on the page is checked.
    const QList<QWidget *> macros{d->popAutoStartTxMacro(), d->popAutoPrefixTxMacro(),
                                  d->popAutoPostfixTxMacro(), d->lTxMacros(), d->btnManageMacros()};
    d->ActivateCanvas(7);
    EXPECT_EQ(tabOrder(macros.first(), int(macros.size())), macros);
    // Labels take no part in these lists. On this page the order is each trigger's check box
    // followed by its text field, start before stop.
    const QList<QWidget *> advanced{d->chkCaptureStartTriggerEnable(), d->txtCaptureStartTrigger(),
                                    d->chkCaptureStopTriggerEnable(), d->txtCaptureStopTrigger()};
    d->ActivateCanvas(11);
    EXPECT_EQ(tabOrder(advanced.first(), int(advanced.size())), advanced);
    // btnDelete is another disabled button that keeps its place in the chain. Page 9 may follow
    // page 11, because each call names its page outright.
    const QList<QWidget *> toolbar{d->lToolbarButtons(), d->btnAdd(), d->btnDelete(),
                                   d->chkShowToolbar(), d->chkShowToolbarButtonLabels()};
    d->ActivateCanvas(9);
    EXPECT_EQ(tabOrder(toolbar.first(), int(toolbar.size())), toolbar);
    // The frame: the page list, OK, Cancel, then the pages; Help after the File Capture page.
    EXPECT_EQ(tabOrder(d->lbPages(), 3),
              QList<QWidget *>({d->lbPages(), d->btnOK(), d->btnCancel()}));
}

// Fixes the contract of the lookup functions: what a wrong index, a wrong type and an unknown name
// give, and in which order the names are listed.
TEST_F(OptionsControls, ArraysAndAccessors)
{
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    // An index outside the array gives a null pointer instead of a failure inside the accessor.
    // Valid are 0 to 11 for the canvases, 0 to 2 for chkFlowControl and 0 to 1 for the radio
    // buttons, so -1, 3 and 12 test the values just past the ends.
    EXPECT_EQ(d->cvSettings(-1), nullptr);
    EXPECT_EQ(d->cvSettings(12), nullptr);
    EXPECT_NE(d->cvSettings(11), nullptr); // also without the "Advanced" row
    EXPECT_EQ(d->chkFlowControl(3), nullptr);
    EXPECT_EQ(d->radioDTR(2), nullptr);
    EXPECT_EQ(d->radioRTS(-1), nullptr);
    // The index follows the number given to the button and not the building order: Raw Mode is 0
    // although it is made after Line Mode.
    EXPECT_EQ(d->radioMode(0)->text(), "Raw Mode");
    EXPECT_EQ(d->radioMode(1)->text(), "Line Mode");
    // Two calls have to return the same widget, so an accessor may look a control up but not make
    // a new one.
    EXPECT_EQ(d->PopPort(), d->PopPort());
    // The two failures differ on purpose: asking for an existing control with the wrong type
    // throws, since PopPort is a QComboBox, while an unknown name gives null. Code that probes for
    // a name can therefore test the pointer.
    EXPECT_THROW(d->control<QLabel>("PopPort"), std::bad_cast);
    EXPECT_EQ(d->control<QLabel>("NoSuchControl"), nullptr);
    // The form makes "Line Mode" before "Raw Mode" and the page canvases in their building order.
    const QStringList names = d->controlNames();
    // In this list a member of an array has its index in parentheses, and a smaller position means
    // made earlier. The terminal page's focus list starts with the same two buttons in the same
    // order.
    EXPECT_LT(names.indexOf("radioMode(1)"), names.indexOf("radioMode(0)"));
    QList<int> canvasOrder;
    for (const QString &name : names) {
        // The prefix has 11 characters, so "cvSettings(10)" leaves "10)" after mid(11), and
        // chopped(1) removes the bracket to give 10. Names of other controls are passed over.
        if (name.startsWith("cvSettings("))
            canvasOrder << name.mid(11).chopped(1).toInt();
    }
    // All twelve page numbers appear once, in building order and not in page order: page 2 is made
    // ninth. Comparing the whole list also catches a canvas that is missing or made twice.
    EXPECT_EQ(canvasOrder, QList<int>({0, 1, 3, 5, 10, 8, 9, 4, 2, 7, 6, 11}));
    // The page list has to be the first control made, which also fits its place at the head of the
    // frame's focus order.
    EXPECT_EQ(names.indexOf("lbPages"), 0);
}
