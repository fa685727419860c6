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

    TerminalFactory factory;
    winTerm *window = nullptr;
    const QList<int> rates{300, 1200, 2400, 9600, 19200, 38400, 57600, 115200};
};
