#pragma once

#include "TerminalFactory.h"

#include "platform/SerialDeviceList.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <gtest/gtest.h>

class PortObject;
class QComboBox;
class WinConnOptions;
class winTerm;

// A terminal window with a known rate list and serial catalogue, and its options dialog opened
// the way the menu opens it.
class OptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // DoOptions on the window; the dialog it made, shown.
    WinConnOptions *openOptions();
    // The serial catalogue the next re-scan finds, and the ports the application holds now.
    static void setSystemDevices(const QList<Platform::SerialDeviceInfo> &devices);
    void setPorts(const QList<PortObject> &ports);
    static Platform::SerialDeviceInfo device(const QString &name, const QString &manufacturer = {},
                                             const QString &product = {});
    // Chooses a pop-up row as the user does: the list opens and the row is clicked.
    static void choose(QComboBox *popup, int row);
    static void choose(QComboBox *popup, const QString &text);
    static void click(QWidget *widget, const QPoint &at = QPoint(-1, -1));
    // Presses a menu button as the user does; in the menu that pops up, clicks the item with
    // the text (Escape when the text is empty or no item has it). The menu's item texts.
    static QStringList pickFromMenu(QWidget *button, const QString &text);

    TerminalFactory factory;
    winTerm *window = nullptr;
    // The program's own rate list, which the dialog reads afresh when it opens.
    const QList<int> rates{300,  600,   1200,  1800,  2400,  3600,  4800,   7200,
                           9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
};
