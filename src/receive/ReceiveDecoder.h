#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QTextCodec;
class QTextDecoder;

// Decodes received bytes in a window's text encoding and keeps its state from one read to the
// next, so that a character whose bytes are split between two reads is shown whole.
class ReceiveDecoder
{
public:
    // A null codec means UTF-8.
    explicit ReceiveDecoder(QTextCodec *codec = nullptr);
    ~ReceiveDecoder();

    QString decode(QByteArrayView bytes);
    // The same into out, whose buffer is reused when the encoding allows it (UTF-8).
    void decode(QByteArrayView bytes, QString &out);
    // Forgets a partial character, as after a clear of the view.
    void reset();
    // Bytes of an unfinished character are waiting for the next read.
    bool needsMoreData() const;

    QTextCodec *codec() const { return m_codec; }

private:
    class Utf8Decoder;

    QTextCodec *m_codec;
    std::unique_ptr<QTextDecoder> m_decoder;
    // UTF-8, the usual case, decodes straight into the caller's buffer.
    std::unique_ptr<Utf8Decoder> m_utf8;
};
