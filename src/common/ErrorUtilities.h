#pragma once

#include <QString>

// Short English texts for the numeric codes of failed serial-port and socket operations.
namespace ErrorUtilities {

QString GetSerialError(qint64 code);
// Socket codes; codes outside the socket table fall back to GetOTError.
QString GetSocketError(qint64 code);
// Network stack result codes; "OT Error <code>" for codes outside the table.
QString GetOTError(qint64 code);
int networkStackTableSize();

} // namespace ErrorUtilities
