#pragma once

#include <QtGlobal>

#include <array>

class QTextCodec;

// Where characters start in the bytes of a text encoding, so that received bytes can be cut
// between two characters rather than inside one. In a single-byte encoding every byte starts a
// character. UTF-8 finds its own starts from any byte; UTF-16 and UTF-32 count units from a
// start; the double-byte encodings (Shift_JIS, GBK and GB18030, Big5, EUC-KR, EUC-JP, Johab)
// reuse lead bytes as second bytes, so they are stepped through from a known start.
class CharacterStarts
{
public:
    // Every byte starts a character.
    CharacterStarts() = default;
    // The starts of the codec's encoding; a null codec means UTF-8, as for the receive decoder.
    explicit CharacterStarts(const QTextCodec *codec);

    // The first character start at or after at, in size bytes that byteAt(i) gives and that
    // begin with a character; size when none is left.
    template<typename ByteAt>
    qsizetype atOrAfter(qsizetype at, qsizetype size, ByteAt byteAt) const
    {
        if (at <= 0 || at >= size)
            return qBound<qsizetype>(0, at, size);
        switch (m_scheme) {
        case Scheme::Bytes:
            return at;
        case Scheme::Utf8:
            return qMin(size, utf8Start(at, size, byteAt));
        case Scheme::Utf16BigEndian:
        case Scheme::Utf16LittleEndian:
        case Scheme::Utf16:
            return qMin(size, utf16Start(at, size, byteAt));
        case Scheme::Utf32:
            return qMin(size, (at + 3) / 4 * 4);
        case Scheme::DoubleByte:
            break;
        }
        qsizetype start = 0;
        while (start < at)
            start += sequenceLength(byteAt(start), start + 1 < size ? byteAt(start + 1) : 0);
        return qMin(size, start);
    }

    bool everyByte() const { return m_scheme == Scheme::Bytes; }

private:
    enum class Scheme : quint8 {
        Bytes,
        Utf8,
        Utf16BigEndian,
        Utf16LittleEndian,
        Utf16, // the order is told by a mark at the start, which a cut front no longer has
        Utf32,
        DoubleByte
    };

    // A UTF-8 character goes on over at most three bytes of the form 10xxxxxx.
    template<typename ByteAt>
    static qsizetype utf8Start(qsizetype at, qsizetype size, ByteAt byteAt)
    {
        for (int i = 0; i < 3 && at < size && (uchar(byteAt(at)) & 0xC0) == 0x80; ++i)
            ++at;
        return at;
    }

    // Units of two bytes; the second half of a surrogate pair starts no character.
    template<typename ByteAt>
    qsizetype utf16Start(qsizetype at, qsizetype size, ByteAt byteAt) const
    {
        at = (at + 1) / 2 * 2;
        if (m_scheme == Scheme::Utf16 || at + 1 >= size)
            return at;
        const uchar high = uchar(byteAt(m_scheme == Scheme::Utf16BigEndian ? at : at + 1));
        return (high & 0xFC) == 0xDC ? at + 2 : at;
    }

    // The bytes of the character that first begins, given the byte after it (0 at the end).
    qsizetype sequenceLength(uchar first, uchar second) const;

    Scheme m_scheme = Scheme::Bytes;
    // For the double-byte encodings: the bytes that begin a character of two or more.
    std::array<bool, 256> m_lead{};
    // GB18030's four-byte characters: a lead, a digit, a lead, a digit.
    bool m_fourByte = false;
    // EUC-JP's 0x8F begins a character of three bytes.
    bool m_threeByte = false;
};
