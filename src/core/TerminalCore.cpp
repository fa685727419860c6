/*
 * Keeps a terminal's receive buffer in step with its text encoding and hands out the buffer's
 * bytes. The character starts derived from the encoding are kept here, so a buffer set later gets
 * them just as a present one does. Reads that take bytes announce it after the buffer has changed;
 * looking ahead and asking for the length do not.
 */
#include "core/TerminalCore.h"

#include "capture/CaptureWriter.h"
#include "core/TerminalFrontEnd.h"
#include "receive/CircularStringBuffer.h"
#include "stores/EncodingsStore.h"

namespace {

CharacterStarts startsOf(const QString &encoding)
{
    // Built on the first call and shared by later ones.
    static const EncodingsStore table;
    return CharacterStarts(table.GetEncodingFromName(encoding));
}

} // namespace

// The character starts are computed from mSettings, which must therefore stay declared before them
// in the class.
TerminalCore::TerminalCore(QObject *parent)
    : QObject(parent)
    , mCharacterStarts(startsOf(mSettings.receive.PlainTextEncoding))
{}

// Defined here because deleting the front end needs its complete type.
TerminalCore::~TerminalCore() = default;

void TerminalCore::setRXBuffer(std::shared_ptr<CircularStringBuffer> buffer)
{
    mRXBuffer = std::move(buffer);
    if (mRXBuffer)
        mRXBuffer->SetCharacterStarts(mCharacterStarts);
}

void TerminalCore::setPlainTextEncoding(const QString &name)
{
    mSettings.receive.PlainTextEncoding = name;
    mCharacterStarts = startsOf(name);
    if (mRXBuffer)
        mRXBuffer->SetCharacterStarts(mCharacterStarts);
}

QByteArray TerminalCore::ReadRXBuffer(qint64 count)
{
    if (!mRXBuffer || count < 0)
        return QByteArray();
    const QByteArray taken = mRXBuffer->Read(count);
    emit RXBufferTaken();
    return taken;
}

QByteArray TerminalCore::ReadAllRXBuffer()
{
    if (!mRXBuffer)
        return QByteArray();
    const QByteArray taken = mRXBuffer->ReadAll();
    emit RXBufferTaken();
    return taken;
}

QByteArray TerminalCore::LookAheadRXBuffer() const
{
    return mRXBuffer ? mRXBuffer->Data() : QByteArray();
}

qint64 TerminalCore::RXBufferLength() const
{
    return mRXBuffer ? qint64(mRXBuffer->DataLength()) : 0;
}

void TerminalCore::setFrontEnd(std::unique_ptr<TerminalFrontEnd> frontEnd)
{
    mFrontEnd = std::move(frontEnd);
}
