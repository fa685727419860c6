#include "core/TerminalCore.h"

#include "capture/CaptureWriter.h"
#include "core/TerminalFrontEnd.h"
#include "receive/CircularStringBuffer.h"

TerminalCore::TerminalCore(QObject *parent)
    : QObject(parent)
{}

TerminalCore::~TerminalCore() = default;

void TerminalCore::setRXBuffer(std::shared_ptr<CircularStringBuffer> buffer)
{
    mRXBuffer = std::move(buffer);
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
