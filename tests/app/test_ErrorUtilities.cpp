/*
 * Checks the texts that belong to serial, socket and network stack error codes. The three lookups
 * are separate: code 100 is Access Denied for a serial port but Error opening Driver for a socket.
 * Codes without a text come back as a numbered fallback, worded Error for serial and OT Error for
 * the other two. The last test also walks a range of codes to check the whole network stack table.
 */
#include "common/ErrorUtilities.h"

#include <QList>

#include <gtest/gtest.h>

using namespace ErrorUtilities;

TEST(ErrorTexts, SerialTable)
{
    // Several codes share a text, such as 2 and 101 or 5 and 100, so a text does not lead back to
    // one code.
    const QList<QPair<qint64, QString>> cases = {
        {0, "No Error"},
        {2, "Port Not Found"},
        {5, "Access Denied"},
        {25, "Inappropriate ioctl for device"},
        {55, "Device no longer exists"},
        {100, "Access Denied"},
        {101, "Port Not Found"},
        {102, "Invalid Options"},
        {103, "Break Condition"},
        {104, "Framing Error"},
        {105, "Device not assigned"},
        {995, "Operation aborted"},
        {-99999, "Serial Port is NIL"},
        {7, "Error 7"},
        {-5, "Error -5"},
        {-3259, "Error -3259"}, // never the network stack table
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetSerialError(c.first), c.second) << c.first;
}

TEST(ErrorTexts, SocketTable)
{
    // A socket code may also come from the network stack table, as -3259 does here. Only a code
    // found in neither place, such as 61, gets the numbered text.
    const QList<QPair<qint64, QString>> cases = {
        {0, "No Error"},
        {1, "Download file could not be created"},
        {22, "Connection Refused"},
        {64, "Host is down"},
        {100, "Error opening Driver"},
        {101, "Error Opening Connection"},
        {102, "Connection closed remotely"},
        {103, "Domain of Address not found"},
        {104, "Connection dropped"},
        {105, "Port already in use"},
        {106, "Invalid state"},
        {107, "Invalid Port"},
        {108, "Out of memory"},
        {-3259, "The requested operation timed out."},
        {61, "OT Error 61"},
        {-1, "OT Error -1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetSocketError(c.first), c.second) << c.first;
}

TEST(ErrorTexts, NetworkStackTable)
{
    // The codes -3157 and -3286 have no row although they lie close to codes that do. Zero is no
    // success text here, unlike in the other two lookups.
    const QList<QPair<qint64, QString>> quoted = {
        {-3155, "The function was issued in the wrong sequence."},
        {-3158, "An asynchronous event has occurred on this endpoint."},
        {-3163, "No disconnect indication is available."},
        {-3165, "An invalid flag was specified."},
        {-3167, "This action is not supported by this endpoint."},
        {-3170, "The endpoint name is invalid."},
        {-3178, "An unspecified protocol error occurred."},
        {-3180, "An outstanding call was canceled."},
        {-3201, "Requested information does not exist."},
        {-3204, "An I/O error occurred."},
        {-3205, "No such device or address."},
        {-3251, "Unknown."},
        {-3252, "Unknown."},
        {-3255, "Reserved."},
        {-3256, "Reserved."},
        {-3258, "Unused error code."},
        {-3259, "The requested operation timed out."},
        {-3157, "OT Error -3157"},
        {-3286, "OT Error -3286"},
        {0, "OT Error 0"},
    };
    for (const auto &c : quoted)
        EXPECT_EQ(GetOTError(c.first), c.second) << c.first;
    EXPECT_EQ(networkStackTableSize(), 66);
    // Every row is one to three sentences ending in a full stop.
    int rows = 0;
    // Finds the rows from outside by trying 201 codes and skipping those that give the fallback. A
    // row added outside this range would raise the table's size but not the count, and the final
    // check would fail.
    for (qint64 code = -3300; code <= -3100; ++code) {
        const QString text = GetOTError(code);
        if (text.startsWith("OT Error "))
            continue;
        ++rows;
        EXPECT_TRUE(text.endsWith('.')) << code;
        // Counts each full stop followed by a space, plus one for the last sentence: two such
        // stops mean three sentences.
        EXPECT_LE(text.count(". ") + 1, 3) << code;
    }
    EXPECT_EQ(rows, 66);
}
