#pragma once

#include <QString>

class FileTransferState;

// A window whose transfers the protocol chooser and the progress window serve (a terminal).
class TransferClient
{
public:
    virtual ~TransferClient() = default;
    virtual QString WindowTitle() const = 0;
    virtual FileTransferState &fileTransfer() = 0;
    // The protocol of the next transfer (0 Raw, 1 to 4), one of the window's settings.
    virtual int transferMode() const = 0;
    virtual void setTransferMode(int mode) = 0;
};
