/*
 * Ties a fixed table of encoding names to the text codecs this machine offers. The constructor
 * walks the table once and keeps a name and a codec pointer, possibly null, for each row; later
 * lookups read that list and do not search for codecs again. Lookups by name fall back to the
 * first entry, so the row order matters: the first row stands for the system's own encoding.
 * Checking whether a name is known uses the table itself and needs no object.
 */
#include "stores/EncodingsStore.h"

#include <QTextCodec>

#include <algorithm>
#include <iterator>

namespace {

// One line of the table. Alternatives in codecs are tried from left to right, so the preferred
// codec name comes first.
struct Row
{
    const char *name;
    const char *codecs; // codec names to try, separated by '|'; empty: none on this platform
};

// The system's names and the codecs that read them here. The Mac-only script encodings have
// no codec on Linux; where a Mac encoding shares its bytes with a common one, that one serves.
constexpr Row Rows[] = {
    {"SystemDefault", ""},
    {"MacRoman", "macintosh|x-mac-roman|Apple Roman"},
    {"WindowsANSI", "windows-1252"},
    {"UTF8", "UTF-8"},
    {"ASCII", "US-ASCII"},
    {"DOSArabic", "IBM864|cp864"},
    {"DOSBalticRim", "IBM775|cp775"},
    {"DOSCanadianFrench", "IBM863|cp863"},
    {"DOSChineseSimplif", "GBK|cp936"},
    {"DOSChineseTrad", "Big5|cp950"},
    {"DOSCyrillic", "IBM855|cp855"},
    {"DOSGreek", "cp737|ibm-737"},
    {"DOSGreek1", "IBM851|cp851"},
    {"DOSGreek2", "IBM869|cp869"},
    {"DOSHebrew", "IBM862|cp862"},
    {"DOSIcelandic", "IBM861|cp861"},
    {"DOSJapanese", "windows-31j|cp932|Shift_JIS"},
    {"DOSKorean", "windows-949|cp949|EUC-KR"},
    {"DOSLatin1", "IBM850|cp850"},
    {"DOSLatin2", "IBM852|cp852"},
    {"DOSLatinUS", "IBM437|cp437"},
    {"DOSNordic", "IBM865|cp865"},
    {"DOSPortuguese", "IBM860|cp860"},
    {"DOSRussian", "IBM866|cp866"},
    {"DOSThai", "IBM874|windows-874|TIS-620"},
    {"DOSTurkish", "IBM857|cp857"},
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
    {"MacCentralEurRoman", "x-mac-centraleurroman|macos-29-10.2"},
    {"MacChineseSimp", "GB2312"},
    {"MacChineseTrad", "Big5"},
    {"MacCroatian", ""},
    {"MacCyrillic", "x-mac-cyrillic|macos-7_3-10.2"},
    {"MacDevanagari", ""},
    {"MacDingbats", ""},
    {"MacEthiopic", ""},
    {"MacExtArabic", ""},
    {"MacGaelic", ""},
    {"MacGeorgian", ""},
    {"MacGreek", "x-mac-greek|macos-6_2-10.4"},
    {"MacGujarati", ""},
    {"MacGurmukhi", ""},
    {"MacHebrew", ""},
    {"MacIcelandic", ""},
    {"MacJapanese", "Shift_JIS"},
    {"MacKannada", ""},
    {"MacKhmer", ""},
    {"MacKorean", "EUC-KR"},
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
    {"MacTurkish", "x-mac-turkish|macos-35-10.2"},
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
    {"WindowsKoreanJohab", "Johab|windows-1361|ibm-1361"},
    {"WindowsLatin1", "windows-1252"},
    {"WindowsLatin2", "windows-1250"},
    {"WindowsLatin5", "windows-1254"},
    {"WindowsVietnamese", "windows-1258"},
};

// Gives the first codec Qt knows among a row's alternatives, or null when there is none. For
// "MacRoman" it asks for "macintosh", then "x-mac-roman", then "Apple Roman", and stops at the
// first hit. The codec objects belong to Qt, so nobody here deletes them.
QTextCodec *findCodec(const Row &row)
{
    // This row has no codec names of its own, so it must be caught before the split, which would
    // otherwise end in null.
    if (qstrcmp(row.name, "SystemDefault") == 0)
        return QTextCodec::codecForLocale();
    for (const QByteArray &name : QByteArray(row.codecs).split('|')) {
        // Splitting an empty text still gives one empty piece; passing over it lets rows without
        // codecs reach the null return.
        if (name.isEmpty())
            continue;
        if (QTextCodec *codec = QTextCodec::codecForName(name))
            return codec;
    }
    return nullptr;
}

} // namespace

// Keeps rows whose codec is null too, so that every index in mEntries equals the index in Rows and
// Names() lists the whole table.
EncodingsStore::EncodingsStore()
{
    for (const Row &row : Rows)
        mEntries.append({QString::fromLatin1(row.name), findCodec(row)});
}

QStringList EncodingsStore::Names() const
{
    QStringList names;
    for (const Entry &entry : mEntries)
        names << entry.name;
    return names;
}

int EncodingsStore::GetIndexFromName(const QString &name) const
{
    for (int i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // Zero is also the true index of "SystemDefault", so a caller that must tell an unknown name
    // from that one has to compare the name again, as isAvailable does.
    return 0;
}

// Falls back in two steps. "MacThai" has no codec names, so its entry is null and the first
// entry's codec is used; UTF-8 serves only if that one is null as well. The list is never empty,
// as Rows is not, so at() and first() always have an entry.
QTextCodec *EncodingsStore::GetEncodingFromName(const QString &name) const
{
    QTextCodec *codec = mEntries.at(GetIndexFromName(name)).codec;
    if (!codec)
        codec = mEntries.first().codec;
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

bool EncodingsStore::isAvailable(const QString &name) const
{
    const int i = GetIndexFromName(name);
    // The name is compared again because index 0 may mean "not found": an unlisted name lands on
    // "SystemDefault", differs from it and gives false, while "systemdefault" matches and goes on
    // to the codec test.
    return mEntries.at(i).name.compare(name, Qt::CaseInsensitive) == 0 &&
           mEntries.at(i).codec != nullptr;
}

bool EncodingsStore::knows(const QString &name)
{
    return std::any_of(std::begin(Rows), std::end(Rows), [&name](const Row &row) {
        return name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0;
    });
}
