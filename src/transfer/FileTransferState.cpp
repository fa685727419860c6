/*
 * Passes a window's requests on to its current transfer through a QPointer, which turns null once
 * that object is deleted, so without a transfer they do nothing or return false or 0.
 */
#include "transfer/FileTransferState.h"

#include "transfer/multiModem.h"

multiModem *FileTransferState::xm() const
{
    return mTransfer;
}

void FileTransferState::replace(multiModem *transfer)
{
    // Deletion waits for the event loop, so code still running inside the old transfer's call or
    // signal keeps a live object.
    if (mTransfer)
        mTransfer->deleteLater();
    mTransfer = transfer;
}

bool FileTransferState::running() const
{
    return ownsLine() && !mTransfer->decided();
}

bool FileTransferState::ownsLine() const
{
    return mTransfer && mTransfer->isRunning();
}

void FileTransferState::letGo()
{
    if (mTransfer)
        mTransfer->letGo();
}

int FileTransferState::status() const
{
    return mTransfer ? int(mTransfer->Status) : 0;
}

void FileTransferState::cancel()
{
    if (mTransfer)
        mTransfer->cancel();
}

void FileTransferState::abandon()
{
    if (mTransfer)
        mTransfer->abandon();
}
