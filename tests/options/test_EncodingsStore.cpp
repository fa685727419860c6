/*
 * Checks that EncodingsStore lists its names in a fixed order, finds a name whatever its letter
 * case, and gives a text codec for each name. One table of names and codecs serves both the order
 * test and the round-trip test, while the lookup test has cases of its own. Two fallbacks run
 * through the checks: an unknown name gets index 0, which is also the index of SystemDefault, and
 * a name without a codec is read as UTF-8.
 */
#include "stores/EncodingsStore.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// Both strings are compared exactly. The name must have the store's own spelling, and the codec
// must be what QTextCodec::name() returns, not an alias. Several names may share a codec, as
// DOSChineseSimplif and MacChineseSimp share GBK.
struct Row
{
    const char *name;
    const char *codec; // empty: no codec on this machine, read as UTF-8
};

// Every name in the table's order, with the codec that reads it here.
const Row Table[] = {
    {"SystemDefault", "UTF-8"},
    {"MacRoman", "macintosh"},
    {"WindowsANSI", "windows-1252"},
    {"UTF8", "UTF-8"},
    {"ASCII", "US-ASCII"},
    {"DOSArabic", "IBM864"},
    {"DOSBalticRim", "IBM775"},
    {"DOSCanadianFrench", "IBM863"},
    {"DOSChineseSimplif", "GBK"},
    {"DOSChineseTrad", "Big5"},
    {"DOSCyrillic", "IBM855"},
    {"DOSGreek", ""},
    {"DOSGreek1", "cp851"},
    {"DOSGreek2", "IBM869"},
    {"DOSHebrew", "IBM862"},
    {"DOSIcelandic", "IBM861"},
    {"DOSJapanese", "Shift_JIS"},
    {"DOSKorean", "windows-949"},
    {"DOSLatin1", "IBM850"},
    {"DOSLatin2", "IBM852"},
    {"DOSLatinUS", "IBM437"},
    {"DOSNordic", "IBM865"},
    {"DOSPortuguese", "IBM860"},
    {"DOSRussian", "IBM866"},
    {"DOSThai", "TIS-620"},
    {"DOSTurkish", "IBM857"},
    {"ISOLatin1", "ISO-8859-1"},
    {"ISOLatin2", "ISO-8859-2"},
    {"ISOLatin3", "ISO-8859-3"},
    {"ISOLatin4", "ISO-8859-4"},
    {"ISOLatin5", "ISO-8859-9"},
    {"ISOLatin6", "ISO-8859-10"},
    {"ISOLatin7", "ISO-8859-13"},
    {"ISOLatin8", "ISO-8859-14"},
    {"ISOLatin9", "ISO-8859-15"},
    {"ISOLatinArabic", "ISO-8859-6"},
    {"ISOLatinCyrillic", "ISO-8859-5"},
    {"ISOLatinGreek", "ISO-8859-7"},
    {"ISOLatinHebrew", "ISO-8859-8"},
    {"KOI8_R", "KOI8-R"},
    {"MacArabic", ""},
    {"MacArmenian", ""},
    {"MacBengali", ""},
    {"MacBurmese", ""},
    {"MacCeltic", ""},
    {"MacCentralEurRoman", "x-mac-centraleurroman"},
    {"MacChineseSimp", "GBK"},
    {"MacChineseTrad", "Big5"},
    {"MacCroatian", ""},
    {"MacCyrillic", "x-mac-cyrillic"},
    {"MacDevanagari", ""},
    {"MacDingbats", ""},
    {"MacEthiopic", ""},
    {"MacExtArabic", ""},
    {"MacGaelic", ""},
    {"MacGeorgian", ""},
    {"MacGreek", "x-mac-greek"},
    {"MacGujarati", ""},
    {"MacGurmukhi", ""},
    {"MacHebrew", ""},
    {"MacIcelandic", ""},
    {"MacJapanese", "Shift_JIS"},
    {"MacKannada", ""},
    {"MacKhmer", ""},
    {"MacKorean", "windows-949"},
    {"MacLaotian", ""},
    {"MacMalayalam", ""},
    {"MacMongolian", ""},
    {"MacOriya", ""},
    {"MacRomanLatin1", ""},
    {"MacRomanian", ""},
    {"MacSinhalese", ""},
    {"MacSymbol", ""},
    {"MacTamil", ""},
    {"MacTelugu", ""},
    {"MacThai", ""},
    {"MacTibetan", ""},
    {"MacTurkish", "x-mac-turkish"},
    {"MacVietnamese", ""},
    {"ShiftJIS", "Shift_JIS"},
    {"UTF16", "UTF-16"},
    {"UTF16BE", "UTF-16BE"},
    {"UTF16LE", "UTF-16LE"},
    {"UTF32", "UTF-32"},
    {"UTF32BE", "UTF-32BE"},
    {"UTF32LE", "UTF-32LE"},
    {"WindowsArabic", "windows-1256"},
    {"WindowsBalticRim", "windows-1257"},
    {"WindowsCyrillic", "windows-1251"},
    {"WindowsGreek", "windows-1253"},
    {"WindowsHebrew", "windows-1255"},
    {"WindowsKoreanJohab", ""},
    {"WindowsLatin1", "windows-1252"},
    {"WindowsLatin2", "windows-1250"},
    {"WindowsLatin5", "windows-1254"},
    {"WindowsVietnamese", "windows-1258"},
};

} // namespace

// A name's position in this list is the index that GetIndexFromName returns, so a name put in the
// middle would shift the index of every name behind it.
TEST(EncodingsStore, NamesInTheirOrder)
{
    const EncodingsStore store;
    QStringList expected;
    for (const Row &row : Table)
        expected << row.name;
    // Guards the table itself: a name missing from both the table and the store would otherwise go
    // unnoticed.
    ASSERT_EQ(expected.size(), 96);
    EXPECT_EQ(store.Names(), expected);
}

// The whole name must match apart from letter case. "utf8" gives 3, but the dash in "UTF-8", a
// blank at either end or quotation marks make the name unknown and give 0. An index of 0 therefore
// does not tell whether SystemDefault was asked for or nothing was found.
TEST(EncodingsStore, IndexLookups)
{
    const EncodingsStore store;
    const struct
    {
        QString name;
        int index;
    } cases[] = {
        {"SystemDefault", 0},      {"ASCII", 4}, {"KOI8_R", 39},    {"MacRomanLatin1", 69},
        {"MacRomanian", 70},       {"UTF8", 3},  {"utf8", 3},       {"MACROMAN", 1},
        {"windowsvietnamese", 95}, {"UTF-8", 0}, {" UTF8", 0},      {"UTF8 ", 0},
        {"\"UTF8\"", 0},           {"", 0},      {"NoSuchName", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(store.GetIndexFromName(c.name), c.index) << c.name.toStdString();
        // Compares pointers, so the name as given and the listed name at its index must lead to
        // the very same codec object. For unknown names that is the codec of SystemDefault.
        EXPECT_EQ(store.GetEncodingFromName(c.name),
                  store.GetEncodingFromName(store.Names().at(c.index)))
            << c.name.toStdString();
    }
}

// Each name reads through the codec of its character set and gives back what it encodes; a name
// without a codec here is reported unavailable and reads as UTF-8.
TEST(EncodingsStore, EveryNameRoundTripsOrFallsBackToUtf8)
{
    const EncodingsStore store;
    // Plain ASCII, because the sample has to survive every codec in the table. An accented Latin
    // letter would be lost in a Cyrillic set such as KOI8-R.
    const QString sample = QStringLiteral("Brenvale 42 <OK>");
    for (const Row &row : Table) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QTextCodec *codec = store.GetEncodingFromName(name);
        ASSERT_NE(codec, nullptr);
        // An empty string starts with its terminating zero, so this is false for the rows without
        // a codec.
        const bool available = *row.codec != 0;
        // Asked separately because the codec's name cannot answer it: UTF8 and SystemDefault are
        // available and read as UTF-8 just like the names that fall back to it.
        EXPECT_EQ(store.isAvailable(name), available);
        EXPECT_EQ(codec->name(), available ? QByteArray(row.codec) : QByteArray("UTF-8"));
        EXPECT_EQ(codec->toUnicode(codec->fromUnicode(sample)), sample);
    }
    // The ASCII sample would also pass through a wrong codec, so these checks use a letter whose
    // byte differs: é is E9 in ISO-8859-1, 8E in Mac Roman and the pair C3 A9 in UTF-8. The
    // lower-case name shows that the codec lookup ignores letter case too.
    const QTextCodec *latin1 = store.GetEncodingFromName("isolatin1");
    EXPECT_EQ(latin1->toUnicode("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(latin1->fromUnicode(QString::fromUtf8("caf\xc3\xa9")), QByteArray("caf\xe9"));
    const QTextCodec *macRoman = store.GetEncodingFromName("MacRoman");
    EXPECT_EQ(macRoman->toUnicode("\x8e"), QString::fromUtf8("\xc3\xa9"));
}
