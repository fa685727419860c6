/*
 * Turns raw input bytes into text or switches, runs them through the program's text parsers and
 * checks properties instead of expected results, since the input can be anything. Where a parser
 * has a matching writer, the check is a round trip: what was written must survive another read and
 * write unchanged. The receive entry instead takes its switches from the leading bytes and passes
 * the rest through several stages, some fed by the stage before. Results that are dropped come
 * from calls made just to see that they return. The table at the end pairs names with entries.
 */
#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "core/TerminalSettings.h"

#include "common/BaudRateList.h"
#include "connection/SerialPortCatalogue.h"
#include "connection/TCPconfig.h"
#include "core/SettingsKeyTable.h"
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "receive/AnsiStyler.h"
#include "receive/EscapeHoldBack.h"
#include "receive/KeywordFormatSet.h"
#include "receive/KeywordMatcher.h"
#include "receive/ReceiveDecoder.h"
#include "receive/RxTimeStamper.h"
#include "receive/SpecialCharacterRules.h"
#include "receive/TabFormatting.h"
#include "settings/SettingsText.h"
#include "stores/PreferencesNew.h"
#include "stores/SessionStore.h"
#include "transmit/HexPaste.h"
#include "transmit/MacroEscapes.h"
#include "transmit/MacroModule.h"
#include "transmit/MacroParser.h"

#include <cstdio>

namespace {

using namespace FuzzSupport;

// Reads text into a settings map, checks the numbers and writes the map out again. Both apply
// calls fill the same map, so their order matters: values from the text land on top of those from
// the null string.
QString settingsComposedFrom(const QString &text)
{
    SettingsMap map;
    SettingsReader::apply(QString(), map);
    SettingsReader::apply(text, map);
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        const bool numeric = key.form == SettingForm::Integer || key.form == SettingForm::Real;
        if (numeric && !key.limits.contains(map.settingValue(key.id).toDouble())) {
            // The key's name is printed first because the message passed to broken() is the same
            // for every key.
            std::fprintf(stderr, "%s\n", qPrintable(key.name));
            broken("a number within its limits");
        }
    }
    return SettingsWriter::compose(map, false, false);
}

// Decodes the bytes once whole and once in two pieces. The pieces go through one decoder, which
// has to carry a character cut in the middle over to the second call.
void checkDecoderSplits(const QByteArray &bytes, size_t cut)
{
    ReceiveDecoder whole;
    const QString expected = whole.decode(bytes);
    ReceiveDecoder split;
    // The + 1 lets the cut fall at either end and avoids a modulo by zero on empty input. With 4
    // bytes and cut 9, 9 % 5 = 4 puts everything in the first piece.
    const qsizetype at = qsizetype(cut % size_t(bytes.size() + 1));
    QString got = split.decode(bytes.first(at));
    got += split.decode(bytes.sliced(at));
    FUZZ_CHECK(got == expected);
}

void checkTimeStamper(const QByteArray &bytes, InputReader &in)
{
    RxTimeStamper stamper;
    RxTimeStampSettings settings;
    settings.RXDataTimeStamp = true;
    settings.RXDataTimeStampSeparator = " > ";
    settings.RXDataTimeStampWaitForEOL = in.flag();
    settings.RXDataTimeStampWaitForTerminationString = in.flag();
    settings.RXDataTimeStampRetainTerminationString = in.flag();
    // Takes 0 to 3 bytes from the start of the data, so a non-empty terminator does occur in what
    // follows.
    settings.RXDataTimeStampTerminationString = bytes.left(in.byte() % 4);
    stamper.maxHeldBytes = 1 + in.byte();
    // A fixed stamp in place of the clock makes a run depend on the input alone.
    stamper.timeStamp = [] { return QStringLiteral("T"); };
    // From 1 to 64; a block of 0 would keep the loop below from advancing. A byte of 200 gives 1 +
    // 200 % 64 = 9.
    const qsizetype block = 1 + in.byte() % 64;
    for (qsizetype at = 0; at < bytes.size(); at += block) {
        QByteArray piece = bytes.mid(at, block);
        stamper.DoRXDataTimeStamp(piece, at, settings);
        // Checked after each block, not just at the end. The larger value counts because the
        // terminator can be longer than the limit: with a limit of 1 and a terminator of 3 bytes,
        // 3 may be held.
        FUZZ_CHECK(stamper.RXDataRemainder.size() <=
                   qMax(stamper.maxHeldBytes, settings.RXDataTimeStampTerminationString.size()));
    }
}

// Uses five input bytes: three of switches, one bit each, then two for the widths. Changing the
// order or the bits changes what existing corpus inputs exercise. Rules not set here keep their
// TerminalSettings defaults.
SpecialCharacterRules rulesFrom(InputReader &in)
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    const uint8_t a = in.byte();
    const uint8_t b = in.byte();
    const uint8_t c = in.byte();
    rules.EnableFormFeed = a & 1;
    rules.HandleEscClear = a & 2;
    rules.FilterASCIIescapeSequences = a & 4;
    rules.HandleANSIFormatting = a & 8;
    rules.ConvertESCD = a & 16;
    rules.EnableBell = a & 32;
    rules.EnableEOT = a & 64;
    rules.HandleEscEnd = a & 128;
    rules.EnableETX = b & 1;
    rules.HandleEscHome = b & 2;
    rules.IgnoreLineFeed = b & 4;
    rules.CombineCR = b & 8;
    rules.EnableBackspace = b & 16;
    rules.UseRealCR = b & 32;
    rules.FormatTABtext = b & 64;
    rules.ReplaceSpacesWithTAB = b & 128;
    rules.ConvertNonPrint = c & 1;
    rules.RemoveHighBit = c & 2;
    rules.utf8Columns = c & 4;
    // The settings keep these within 0 to 32.
    rules.FormatTABtextColumnWidth =
        int(settingLimits(SettingId::FormatTABtextColumnWidth).clamp(qint64(in.byte())));
    // The modulo spreads bytes over 0 to 32: 40 gives 7, where the clamp above gives 32.
    rules.ReplaceSpacesWithTABthreshold = in.byte() % 33;
    return rules;
}

} // namespace

namespace FuzzEntries {

// The preferences file: whatever it holds, what was read writes back and reads the same.
int preferences(const uint8_t *data, size_t size)
{
    QList<QPair<QString, QString>> entries;
    PreferencesNew::parseText(textOf(data, size), &entries);
    QList<QPair<QString, QString>> again;
    PreferencesNew::parseText(QString::fromUtf8(PreferencesNew::composeText(entries)), &again);
    // The lists are compared pair by pair, so order and repeated keys must survive too.
    FUZZ_CHECK(again == entries);
    return 0;
}

// Settings text with every value conversion: numbers stay within their limits, and what is
// written reads back to the same text.
int settingsText(const uint8_t *data, size_t size)
{
    const QString first = settingsComposedFrom(textOf(data, size));
    FUZZ_CHECK(settingsComposedFrom(first) == first);
    return 0;
}

// The input need not match its composed form; from the first composed text on, another pass must
// change nothing.
int sessionFile(const uint8_t *data, size_t size)
{
    const QString once =
        SessionStore::composeSession(SessionStore::parseSession(textOf(data, size)));
    FUZZ_CHECK(SessionStore::composeSession(SessionStore::parseSession(once)) == once);
    return 0;
}

// The same text goes to both parsers. Port names must not contain line breaks and rates must be
// positive; an empty result passes.
int portsAndBaudRates(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    for (const QString &name : SerialPortCatalogue::portNamesFromText(text))
        FUZZ_CHECK(!name.contains(u'\n') && !name.contains(u'\r'));
    for (const int rate : BaudRateList::ratesFromText(text))
        FUZZ_CHECK(rate >= 1);
    return 0;
}

// A TCP endpoint is taken only when its host is a whole host name or IP literal.
int tcpConfig(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    if (const auto config = TCPconfig::GetTCPconfig(text)) {
        FUZZ_CHECK(config->Port() >= 1 && config->Port() <= 65535);
        // A server's address is exempt from the host check.
        FUZZ_CHECK(config->isServer() || TCPconfig::isValidHost(config->Address()));
    }
    if (TCPconfig::isValidHost(text)) {
        for (const QChar c : text)
            FUZZ_CHECK(c.unicode() > 32 && c.unicode() < 127);
    }
    return 0;
}

// The receive chain with switches from the input's first bytes: the character rules, the
// escape hold-back, decoding (cut anywhere, the same text), colours, keywords, TAB columns and
// the time stamps with a bounded hold.
int receiveRules(const uint8_t *data, size_t size)
{
    // Read order matters: the rules first, then one byte for the cut, and the remainder is the
    // received data.
    InputReader in(bytesOf(data, size));
    const SpecialCharacterRules rules = rulesFrom(in);
    const size_t cut = in.byte();
    const QByteArray bytes = in.rest();
    const QByteArray shown = rules.SpecialCharacterHandling(bytes, false);
    rules.SpecialCharacterHandling(bytes, true);
    EscapeHoldBack holdBack;
    QByteArray passed = holdBack.take(bytes.first(bytes.size() / 2));
    FUZZ_CHECK(holdBack.held().size() <= EscapeHoldBack::maxHeld);
    passed += holdBack.take(bytes.sliced(bytes.size() / 2));
    // Without the flush, an unfinished escape at the end of the input would still be held and the
    // comparison would fail.
    passed += holdBack.flush();
    FUZZ_CHECK(passed == bytes);
    checkDecoderSplits(shown, cut);
    QString text = ReceiveDecoder().decode(shown);
    AnsiStyler styler;
    QList<AnsiStyleSpan> spans;
    styler.StyleTextInPlace(text, true, spans);
    // The keyword comes from the data itself, which makes matches likely; when create() refuses
    // it, matching is skipped.
    if (const auto rule = KeywordFormatSet::create(QString::fromUtf8(bytes.left(24)))) {
        const QList<KeywordFormatSet> list{*rule};
        KeywordMatcher::findRanges(text, 0, text.size() - 1, list);
    }
    const QByteArray tabbed = TabFormatting::FormatTABtext(bytes, rules.FormatTABtextColumnWidth);
    // Ten bytes may grow to 330 at most, and empty input must stay empty.
    FUZZ_CHECK(tabbed.size() <= bytes.size() * 33);
    checkTimeStamper(bytes, in);
    return 0;
}

// Macro entries, tags and escapes: an escape never makes text longer.
int macroText(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const QString entry = QString::fromUtf8(bytes);
    MacroModule::GetMacroLabel(entry);
    const ParsedMacro parsed = MacroParser::parse(MacroModule::GetMacro(entry).toUtf8());
    FUZZ_CHECK(parsed.repeatCount >= 0);
    FUZZ_CHECK(MacroEscapes::expand(bytes).size() <= bytes.size());
    for (const MacroPart &part : parsed.parts)
        FUZZ_CHECK(MacroEscapes::expand(part.Value()).size() <= part.Value().size());
    return 0;
}

// Pasted hex: decoded bytes only from hex digits, two per byte; anything else refused.
int hexPaste(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    const HexPaste paste = HexPaste::decode(text);
    if (paste.kind == HexPaste::Kind::Bytes) {
        qsizetype digits = 0;
        // isxdigit is defined only for unsigned char values and EOF, so characters beyond ASCII
        // are passed as 0, which is no digit.
        for (const QChar c : text)
            digits += isxdigit(c.unicode() < 128 ? c.unicode() : 0) ? 1 : 0;
        // Other characters are not counted: "4F 4B" has four digits and must give two bytes. An
        // odd count can never pass.
        FUZZ_CHECK(paste.bytes.size() * 2 == digits);
    }
    HexPaste::forView(text, false);
    return 0;
}

// The array is static because the returned span only points to it.
std::span<const Target> targets()
{
    static const Target list[] = {
        {"preferences", preferences},   {"settings", settingsText},
        {"session", sessionFile},       {"portsbaud", portsAndBaudRates},
        {"tcpconfig", tcpConfig},       {"receive", receiveRules},
        {"macro", macroText},           {"hexpaste", hexPaste},
        {"remote", remoteFrames},       {"httprequest", httpRequest},
        {"httpform", httpForm},         {"httphost", httpHost},
        {"modemreceive", modemReceive}, {"chart", chartExtract},
        {"dbusargs", dbusArguments},    {"windowlist", windowList},
    };
    return list;
}

} // namespace FuzzEntries
