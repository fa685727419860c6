#include "ReceiveDecoder.h"

#include <QTextCodec>

#include <algorithm>

// UTF-8 with the state of an unfinished character kept between reads. Each invalid sequence
// (its longest valid beginning, or one byte) becomes one U+FFFD and decoding goes on at the byte
// that broke it, so the text never depends on where the reads were cut: a byte that ends an
// unfinished character early is decoded itself, never swallowed.
class ReceiveDecoder::Utf8Decoder
{
public:
    bool pending() const { return m_need > 0; }
    void reset() { m_need = 0; }

    // Writes at most one UTF-16 unit per byte, plus one for a character begun in an earlier read.
    QChar *decode(QByteArrayView bytes, QChar *out)
    {
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        while (p < end) {
            while (m_need == 0 && p < end && uchar(*p) < 0x80)
                *out++ = QChar(char16_t(uchar(*p++)));
            if (p < end)
                out = next(uchar(*p++), out);
        }
        return out;
    }

private:
    static constexpr char16_t replacement = 0xFFFD;

    QChar *next(uchar b, QChar *out)
    {
        if (m_need > 0) {
            if (b >= m_low && b <= m_high)
                return continueWith(b, out);
            *out++ = QChar(replacement);
            m_need = 0;
        }
        return start(b, out);
    }

    QChar *continueWith(uchar b, QChar *out)
    {
        m_code = (m_code << 6) | (b & 0x3F);
        m_low = 0x80;
        m_high = 0xBF;
        if (--m_need > 0)
            return out;
        if (m_code > 0xFFFF) {
            *out++ = QChar(QChar::highSurrogate(m_code));
            *out++ = QChar(QChar::lowSurrogate(m_code));
        } else {
            *out++ = QChar(char16_t(m_code));
        }
        return out;
    }

    // The lead byte: how many bytes follow and the range of the first of them (which rules out
    // overlong forms, surrogates and values beyond U+10FFFF).
    QChar *start(uchar b, QChar *out)
    {
        if (b < 0x80) {
            *out++ = QChar(char16_t(b));
            return out;
        }
        m_low = 0x80;
        m_high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            m_need = 1;
            m_code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_need = 2;
            m_code = b & 0x0F;
            m_low = b == 0xE0 ? 0xA0 : 0x80;
            m_high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_need = 3;
            m_code = b & 0x07;
            m_low = b == 0xF0 ? 0x90 : 0x80;
            m_high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            *out++ = QChar(replacement);
        }
        return out;
    }

    char32_t m_code = 0;
    int m_need = 0;
    uchar m_low = 0x80;
    uchar m_high = 0xBF;
};

ReceiveDecoder::ReceiveDecoder(QTextCodec *codec)
    : m_codec(codec ? codec : QTextCodec::codecForName("UTF-8"))
{
    reset();
}

ReceiveDecoder::~ReceiveDecoder() = default;

QString ReceiveDecoder::decode(QByteArrayView bytes)
{
    QString text;
    decode(bytes, text);
    return text;
}

void ReceiveDecoder::decode(QByteArrayView bytes, QString &out)
{
    if (m_utf8) {
        out.resize(bytes.size() + 1);
        QChar *const begin = out.data();
        out.truncate(m_utf8->decode(bytes, begin) - begin);
        return;
    }
    out.resize(0);
    // The decoder takes int lengths: feed a very large block in slices.
    constexpr qsizetype slice = 1 << 30;
    for (qsizetype at = 0; at < bytes.size(); at += slice) {
        const qsizetype n = std::min(slice, bytes.size() - at);
        out += m_decoder->toUnicode(bytes.data() + at, int(n));
    }
}

void ReceiveDecoder::reset()
{
    m_decoder = std::make_unique<QTextDecoder>(m_codec);
    if (m_codec->mibEnum() == 106)
        m_utf8 = std::make_unique<Utf8Decoder>();
}

bool ReceiveDecoder::needsMoreData() const
{
    return m_utf8 ? m_utf8->pending() : m_decoder->needsMoreData();
}
