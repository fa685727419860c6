#include "ReceiveDecoder.h"

#include <QTextCodec>

#include <algorithm>

ReceiveDecoder::ReceiveDecoder(QTextCodec *codec)
    : m_codec(codec ? codec : QTextCodec::codecForName("UTF-8"))
{
    reset();
}

ReceiveDecoder::~ReceiveDecoder() = default;

QString ReceiveDecoder::decode(QByteArrayView bytes)
{
    QString text;
    // The decoder takes int lengths: feed a very large block in slices.
    constexpr qsizetype slice = 1 << 30;
    for (qsizetype at = 0; at < bytes.size(); at += slice) {
        const qsizetype n = std::min(slice, bytes.size() - at);
        text += m_decoder->toUnicode(bytes.data() + at, int(n));
    }
    return text;
}

void ReceiveDecoder::reset()
{
    m_decoder = std::make_unique<QTextDecoder>(m_codec);
}

bool ReceiveDecoder::needsMoreData() const
{
    return m_decoder->needsMoreData();
}
