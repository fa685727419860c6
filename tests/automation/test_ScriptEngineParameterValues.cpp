// Values that automation sets: a value a setting cannot take is refused and changes nothing; a
// value in the setting's own form is taken.
#include "AutomationFixture.h"

#include "core/SettingsKeyTable.h"
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QTemporaryDir>

namespace {

// One setting and a text it must refuse. Both are plain Latin-1 literals, turned into QString only
// when the row is tried.
struct Refused
{
    const char *name;
    const char *value;
};

// One row or more per form of value, and per key with a check of its own.
const Refused refused[] = {
    // A buffer cut to its least size would lose what it holds.
    {"RXBufferSize", "nan"},
    {"RXBufferSize", "-nan"},
    {"RXBufferSize", "NaN"},
    {"RXBufferSize", "inf"},
    {"RXBufferSize", "-inf"},
    {"RXBufferSize", "+Infinity"},
    {"RXBufferSize", "0x10"},
    {"RXBufferSize", "&h10x"},
    {"RXBufferSize", ""},
    {"RXBufferSize", "abc"},
    {"RXBufferSize", "12 bytes"},
    {"RXBufferSize", "1e"},
    {"RXBufferSize", "+"},
    {"RXBufferSize", "1,5"},
    {"TXCharDelay", "-inf"},
    {"ChartXLimitMax", "nan"},
    {"ChartXLimitMax", "infinity"},
    {"Parity", "Z"},
    {"Parity", ""},
    {"DataBits", "9"},
    {"StopBits", "7"},
    {"BaudRate", "abc"},
    {"BaudRate", "-5"},
    {"BaudRate", "0"},
    {"BaudRate", "nan"},
    {"BaudRate", "inf"},
    {"ViewerMode", "Table"},
    {"FileXferMode", "ZMODEM"},
    {"LocalEcho", "maybe"},
    {"LocalEcho", "1"},
    {"FlowControlCTS", "yes"},
    {"ShowToolbar", ""},
    {"PlainTextEncoding", "NoSuchCodec"},
    {"PlainTextEncoding", ""},
    {"TerminationString", "zz"},
    {"TerminationString", "0x0D"},
    {"RXDataTimeStampSeparator", "-->"},
    {"TextFontColor", "red"},
    {"TextFontColor", "&hZZ"},
    {"TextFontColor", "&h100000000"},
    {"TextFontColor", ""},
    {"WindowPosition", "10,20,300"},
    {"WindowPosition", "a,b,c,d"},
    {"ChartTraceProperties", "no index"},
    {"ChartTraceProperties", "-1:x"},
    {"CapturePath", "/no/such/folder/here"},
    {"TextFont", ""},
    {"HexFont", "  "},
};

} // namespace

TEST_F(AutomationTest, AValueASettingCannotTakeIsRefusedAndChangesNothing)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    winTerm *window = windowOf(id);
    app().SuppressDialogs = true;
    // Enough held bytes that a buffer shrunk by a wrongly accepted size would show up as missing
    // data.
    const QByteArray held(5000, 'h');
    peer.sendToClient(held);
    ASSERT_TRUE(pollUntil(id, held.size()));
    window->ApplySettings(QStringLiteral("ChartTraceProperties = 0:")); // a trace line to refuse
    // Size and settings text are recorded after the trace line is applied and the data has
    // arrived, so these preparations do not count as changes.
    const qint64 size = window->core().RXBuffer()->Size();
    const QString settings = window->RetrieveSettings(false, false);
    for (const Refused &r : refused) {
        SCOPED_TRACE(std::string(r.name) + " = " + r.value);
        // An unknown name could be refused too. This makes sure that it is the value which is
        // turned down.
        ASSERT_TRUE(window->ParameterExists(QString::fromLatin1(r.name)));
        EXPECT_FALSE(
            engine().SetParameter(id, QString::fromLatin1(r.name), QString::fromLatin1(r.value)));
        // Compares the text of all retrieved settings, so a refused value that altered some other
        // setting is noticed as well.
        EXPECT_EQ(window->RetrieveSettings(false, false), settings);
        // The ring itself is checked besides its setting, since a resize could drop bytes while
        // the settings text stays the same.
        EXPECT_EQ(window->core().RXBuffer()->Size(), size);
        EXPECT_EQ(engine().LookAhead(id), held);
    }
    // The table also holds values for the baud rate, parity, data bits and stop bits; refusing
    // them must not cost the connection.
    EXPECT_TRUE(engine().IsConnected(id));
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);
}

TEST_F(AutomationTest, AValueInTheSettingsOwnFormIsTaken)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // CapturePath takes a folder that exists, and this one lasts until the test ends. The refused
    // table has the opposite case, a folder that does not exist.
    QTemporaryDir folder;
    // The read-back is kept apart from the value because a setting answers in its own spelling:
    // "even" comes back as "E" and "graph" as "Chart".
    struct Taken
    {
        const char *name;
        QString value;
        QString readBack;
    };
    // All rows go to one window in this order, so the empty TerminationString really clears the
    // "0D 0A" set just before it. Whole-number settings drop the fraction, 12.9 to 12, while a
    // chart limit keeps -2.5. "nan" is fine as a chart title, which is text and not a number.
    const Taken taken[] = {
        {"RXBufferSize", " 12000 ", "12000"},
        {"RXBufferSize", "1.5e4", "15000"},
        {"TextFontSize", "12.9", "12"},
        {"TXCharDelay", "-3.7", "0"}, // held to the limit, as a settings file is
        {"ChartXLimitMax", "-2.5", "-2.5"},
        {"ChartXLimitMax", "1e3", "1000"},
        {"Parity", "even", "E"},
        {"Parity", "o", "O"},
        {"DataBits", "7", "7"},
        {"StopBits", "1.5", "1.5"},
        {"BaudRate", "19200", "19200"},
        {"ViewerMode", "graph", "Chart"},
        {"LocalEcho", "TRUE", "true"},
        {"LocalEcho", "False", "false"},
        {"PlainTextEncoding", "utf-8", "UTF8"},
        {"PlainTextEncoding", "Default", "SystemDefault"},
        {"PlainTextEncoding", "MacArabic", "MacArabic"}, // listed, read as UTF-8 here
        {"TerminationString", "0d 0A", "0D 0A"},
        {"TerminationString", "", ""},
        {"TextFontColor", "&h00ff0000", "&h00FF0000"},
        {"TextFontColor", "255", "&h000000FF"},
        {"ChartTitle", "nan", "nan"},
        {"CapturePath", folder.path(), folder.path()},
    };
    for (const Taken &t : taken) {
        SCOPED_TRACE(std::string(t.name) + " = " + t.value.toStdString());
        const QString name = QString::fromLatin1(t.name);
        EXPECT_TRUE(engine().SetParameter(id, name, t.value));
        EXPECT_EQ(engine().GetParameter(id, name), t.readBack);
    }
}

// A number is taken in every form a settings file reads as one, with the value the file reads;
// text after the number, or a form the file reads as no number, is refused.
TEST_F(AutomationTest, ANumberIsTakenInEveryFormASettingsFileReads)
{
    // Two windows get the same text by two ways, this one as a settings line and the other through
    // the engine. They must agree, and neither can hide a failure of the other.
    winTerm *byFile = openWindow();
    const qint64 id = idOf(openWindow());
    struct Case
    {
        const char *name;
        const char *value;
        const char *readBack; // nullptr: refused
    };
    // The &H prefix, in either case, marks hex: &H4B00 is 4 * 4096 + 11 * 256 = 19200, and &h2ee0
    // is 12000. Blanks around the number are accepted, but not inside it, and a sign cannot be
    // combined with the prefix. The four fields of WindowPosition follow the same rule one by one,
    // so a single bad field refuses the whole value.
    const Case cases[] = {
        {"ConnectionTimeout", "&H4", "4"},
        {"TABSpaces", "&H5", "5"},
        {"TABSpaces", "&h6", "6"},
        {"TABSpaces", "  &hA  ", "10"},
        {"TABSpaces", "+7", "7"},
        {"TABSpaces", "&H40", "32"}, // held to the limit, as any number
        {"BaudRate", "&H4B00", "19200"},
        {"RXBufferSize", "&h2ee0", "12000"},
        {"ChartXLimitMax", "&H14", "20"},
        {"ChartXLimitMax", "-2.5E1", "-25"},
        {"TextFontColor", "&HFF", "&h000000FF"},
        {"WindowPosition", "&h10, 20 ,&H12C,200", "16,20,300,200"},
        {"TABSpaces", "4abc", nullptr},
        {"TABSpaces", "&H4x", nullptr},
        {"TABSpaces", "&H", nullptr},
        {"TABSpaces", "-&H4", nullptr},
        {"TABSpaces", "&H-4", nullptr},
        {"TABSpaces", "& H4", nullptr},
        {"TABSpaces", "- 5", nullptr},
        {"TABSpaces", "&O7", nullptr},
        {"TABSpaces", "&B101", nullptr},
        {"TABSpaces", "0x4", nullptr},
        {"BaudRate", "&H0", nullptr}, // no rate
        {"BaudRate", "&H4B00 baud", nullptr},
        {"WindowPosition", "&h10,20,&H12Cx,200", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        const QString name = QString::fromLatin1(c.name);
        // Read anew for each row, because the accepted rows before it have changed the setting.
        const QString before = engine().GetParameter(id, name);
        EXPECT_EQ(engine().SetParameter(id, name, QString::fromLatin1(c.value)),
                  c.readBack != nullptr);
        if (!c.readBack) {
            // A refused row ends here. Its text is not given to the other window, so only the
            // unchanged value is checked.
            EXPECT_EQ(engine().GetParameter(id, name), before);
            continue;
        }
        // Builds the line as a settings file writes it, name and value around an equals sign, so
        // blanks in the value pass through the file's own reading.
        byFile->ApplySettings(name + " = " + QString::fromLatin1(c.value));
        EXPECT_EQ(engine().GetParameter(idOf(byFile), name), QString::fromLatin1(c.readBack));
        EXPECT_EQ(engine().GetParameter(id, name), QString::fromLatin1(c.readBack));
    }
}

// What a setting reads back as is always a value it takes again.
TEST_F(AutomationTest, EverySettingTakesTheValueItReadsBackAs)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // Half transparent: the colour's text carries a top byte.
    window->core().settings().view.TextFontColor = QColor::fromRgba(qRgba(0xAA, 0x33, 0x33, 0x7F));
    // Stored directly, past the checks of SetParameter. The values are hard to write as text:
    // 1e300 is far beyond any whole number type and -0.1 has no exact binary form. The minimum
    // also lies above the maximum, and each must still be taken on its own.
    window->core().settings().chart.ChartXLimitMin = 1e300;
    window->core().settings().chart.ChartXLimitMax = -0.1;
    int checked = 0;
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if (!window->ParameterExists(key.name))
            continue;
        const QString value = engine().GetParameter(id, key.name);
        // Asks only that the value is accepted. A reading format that the setter does not
        // understand fails here, with the key and its text in the message.
        EXPECT_TRUE(engine().SetParameter(id, key.name, value))
            << qPrintable(key.name) << " = " << qPrintable(value);
        ++checked;
    }
    // Keeps the test from passing with hardly anything tried, should the check above skip most
    // keys.
    EXPECT_GE(checked, 140);
}
