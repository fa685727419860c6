#pragma once

// The protocol of the next file transfer (0 Raw, 1 to 4 the modem protocols).
struct TransferSettings
{
    int FileXferMode{};
};
