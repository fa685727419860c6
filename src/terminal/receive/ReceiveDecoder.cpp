/*
 * Decodes received bytes to text block by block, keeping a character cut off at the end of a block
 * until its remaining bytes arrive. UTF-8 goes through Utf8Decoder, other encodings through the
 * codec's QTextDecoder. Blocks must come in order, and reset() starts afresh.
 */
#include "ReceiveDecoder.h"

#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>

// The library decoder, with its count of bytes held back from an unfinished character.
class ReceiveDecoder::Utf8Decoder : public QStringDecoder
{
public:
    Utf8Decoder()
        : QStringDecoder(QStringDecoder::Utf8)
    {}

    bool pending() const { return state.remainingChars > 0; }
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
        // requiredSpace() is an upper bound: the text is decoded straight into the buffer, which
        // is then cut to the length written. Earlier contents of out are replaced.
        out.resize(m_utf8->requiredSpace(bytes.size()));
        QChar *const begin = out.data();
        out.truncate(m_utf8->appendToBuffer(begin, bytes) - begin);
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
    // 106 is the registered MIB number of UTF-8.
    if (m_codec->mibEnum() == 106)
        m_utf8 = std::make_unique<Utf8Decoder>();
}

bool ReceiveDecoder::needsMoreData() const
{
    return m_utf8 ? m_utf8->pending() : m_decoder->needsMoreData();
}
