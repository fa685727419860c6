/*
 * Sorts a codec into a scheme for finding character boundaries. The constructor tries the codec's
 * MIB number first, then compares its name and aliases with a table of double-byte families and
 * copies the matching family's lead bytes and length flags into the object. The stepping loop in
 * atOrAfter then relies on sequenceLength, which reads just those members.
 */
#include "CharacterStarts.h"

#include <QByteArrayList>
#include <QTextCodec>

namespace {

struct LeadRange
{
    uchar first;
    uchar last;
};

// A double-byte family: the names its codecs go by and the bytes that begin its characters of
// two bytes or more.
struct DoubleByteFamily
{
    QByteArrayList names;
    QList<LeadRange> leads;
    bool fourByte = false;
    bool threeByte = false;
};

const QList<DoubleByteFamily> &families()
{
    static const QList<DoubleByteFamily> table = {
        {{"Shift_JIS", "SJIS", "MS_Kanji", "windows-31j", "cp932", "ibm-943", "ibm-943_P15A-2003",
          "x-sjis", "csShiftJIS", "csWindows31J"},
         {{0x81, 0x9F}, {0xE0, 0xFC}}},
        {{"GB18030", "GBK", "CP936", "MS936", "windows-936", "GB2312", "EUC-CN", "csGB2312",
          "x-gbk"},
         {{0x81, 0xFE}},
         true},
        {{"Big5", "Big5-HKSCS", "cp950", "windows-950", "csBig5", "x-big5"}, {{0x81, 0xFE}}},
        {{"EUC-KR", "cp949", "windows-949", "UHC", "KS_C_5601-1987", "csEUCKR", "ibm-970"},
         {{0x81, 0xFE}}},
        {{"Johab", "windows-1361", "ibm-1361"}, {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
        {{"EUC-JP", "eucJP", "csEUCPkdFmtJapanese", "x-euc-jp", "ibm-954"},
         {{0x8E, 0x8F}, {0xA1, 0xFE}},
         false,
         true},
    };
    return table;
}

QByteArrayList namesOf(const QTextCodec *codec)
{
    QByteArrayList names = codec->aliases();
    names.prepend(codec->name());
    return names;
}

bool named(const QByteArrayList &names, const QByteArrayList &wanted)
{
    // Whole names are compared, so a codec known by another spelling matches only if that spelling
    // is in the table too.
    for (const QByteArray &name : names) {
        for (const QByteArray &one : wanted) {
            if (name.compare(one, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

CharacterStarts::CharacterStarts(const QTextCodec *codec)
{
    if (!codec) {
        m_scheme = Scheme::Utf8;
        return;
    }
    switch (codec->mibEnum()) {
    case 106:
        m_scheme = Scheme::Utf8;
        return;
    case 1013:
        m_scheme = Scheme::Utf16BigEndian;
        return;
    case 1014:
        m_scheme = Scheme::Utf16LittleEndian;
        return;
    case 1015:
        m_scheme = Scheme::Utf16;
        return;
    // UTF-32 characters start at multiples of four bytes in either byte order, so one scheme
    // serves all three.
    case 1017:
    case 1018:
    case 1019:
        m_scheme = Scheme::Utf32;
        return;
    default:
        break;
    }
    const QByteArrayList names = namesOf(codec);
    // The first matching family wins; a codec that matches none keeps the default Bytes scheme,
    // where every byte starts a character.
    for (const DoubleByteFamily &family : families()) {
        if (!named(names, family.names))
            continue;
        m_scheme = Scheme::DoubleByte;
        for (const LeadRange &range : family.leads) {
            // An int counter lets a range end at 0xFF, where a uchar would wrap to 0 and loop
            // forever.
            for (int b = range.first; b <= range.last; ++b)
                m_lead[size_t(b)] = true;
        }
        m_fourByte = family.fourByte;
        m_threeByte = family.threeByte;
        return;
    }
}

qsizetype CharacterStarts::sequenceLength(uchar first, uchar second) const
{
    if (!m_lead[first])
        return 1;
    // With the flag set, 0x81 0x30 gives 4 and 0x81 0x40 gives 2. At the end of the data second is
    // 0, which gives 2, and atOrAfter caps the result at size.
    if (m_fourByte && second >= 0x30 && second <= 0x39)
        return 4;
    if (m_threeByte && first == 0x8F)
        return 3;
    return 2;
}
