#include "DialogLog.h"
#include "Gone.h"
#include "StandInOwner.h"
#include "TabOrder.h"
#include "TerminalFactory.h"

#include "connection/DataConnection.h"
#include "connection/TCPconfig.h"
#include "controls/NumberField.h"
#include "core/TerminalCore.h"
#include "options/TcpEndpointEntry.h"
#include "options/winTCPconfig.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Fault = TcpEndpointEntry::Fault;

winTCPconfig *openOn(StandInOwner &owner)
{
    auto *dialog = new winTCPconfig(&owner);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

// The mode is clicked near the radio button's left edge, so that the click hits the button itself.
// The texts are set directly, which also works on the address field while server mode has it
// disabled.
void fill(winTCPconfig *dialog, bool server, const QString &host, const QString &port)
{
    QTest::mouseClick(dialog->rbType(server ? 1 : 0), Qt::LeftButton, {}, QPoint(4, 8));
    dialog->txtIP()->setText(host);
    dialog->txtPort()->setText(port);
}

// Searches the submenus at every depth, but not the actions placed directly in the given menu. The
// text must match exactly, dots included, and nullptr comes back when nothing does.
QAction *quickMenuEntry(QMenu *menu, const QString &text)
{
    for (QMenu *part : menu->findChildren<QMenu *>()) {
        for (QAction *action : part->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

TEST(TcpEndpointEntry, AcceptedAndRefusedInputs)
{
    // A refused entry gives an empty text plus the field at fault. Server mode does not look at
    // the host, so "ignored;rm" passes there. An IPv6 address comes out in brackets whether or not
    // it was typed with them, since its own colons would otherwise run into the port; "host:80"
    // has a colon but is no IPv6 address, so it is a host fault. Ports must be plain digits from 1
    // to 65535, which rules out "+23" and "8080.7".
    const struct
    {
        bool server;
        QString host, port, text;
        Fault fault;
    } cases[] = {
        {false, " 10.0.0.5 ", "23", "TCP:10.0.0.5:23", Fault::None},
        {true, "ignored;rm", "502", "TCPSERVER:502", Fault::None},
        {false, "device.example.com", "8080", "TCP:device.example.com:8080", Fault::None},
        {false, "localhost", "65535", "TCP:localhost:65535", Fault::None},
        {false, "::1", "1025", "TCP:[::1]:1025", Fault::None},
        {false, "[::1]", "1025", "TCP:[::1]:1025", Fault::None},
        {false, "[fe80::1]", "7", "TCP:[fe80::1]:7", Fault::None},
        {false, "", "1025", "", Fault::Host}, // "TCP::1025"
        {false, "   ", "1025", "", Fault::Host},
        {false, "host:80", "23", "", Fault::Host},
        {false, "[]", "23", "", Fault::Host},
        {false, "[host]x", "23", "", Fault::Host},
        {false, "127.0.0.1;touch x", "23", "", Fault::Host},
        {false, "$(id)", "23", "", Fault::Host},
        {false, "`id`", "23", "", Fault::Host},
        {false, "a b", "23", "", Fault::Host},
        {false, "10.0.0.5", "-80", "", Fault::Port},
        {false, "10.0.0.5", "8080.7", "", Fault::Port},
        {false, "10.0.0.5", "70000", "", Fault::Port},
        {false, "10.0.0.5", "0", "", Fault::Port},
        {false, "10.0.0.5", "", "", Fault::Port},
        {false, "10.0.0.5", "+23", "", Fault::Port},
        {true, "", "0", "", Fault::Port},
        {true, "", "", "", Fault::Port},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.host + " / " + c.port).toStdString());
        TcpEndpointEntry entry;
        entry.server = c.server;
        entry.host = c.host;
        entry.port = c.port;
        Fault fault = Fault::None;
        EXPECT_EQ(entry.text(&fault), c.text);
        EXPECT_EQ(fault, c.fault);
        // The accepted texts are also given to the parser in TCPconfig, so the format written here
        // and the format read there cannot drift apart unnoticed.
        if (!c.text.isEmpty()) {
            EXPECT_TRUE(TCPconfig::GetTCPconfig(c.text).has_value()); // a connect can use it
        }
    }
}

TEST(TcpEndpointEntry, FieldsOfAnEndpointText)
{
    const struct
    {
        QString text;
        bool server;
        QString host, port;
    } cases[] = {
        {"TCP:10.0.0.5:23", false, "10.0.0.5", "23"},
        {"TCPSERVER:4000", true, "127.0.0.1", "4000"},
        {"TCP:[::1]:23", false, "::1", "23"},
        {"ttyUSB0", false, "127.0.0.1", "1025"},
        {"NULL", false, "127.0.0.1", "1025"},
        {"", false, "127.0.0.1", "1025"},
        {"TCP:1.2.3.4:0", false, "127.0.0.1", "1025"},
    };
    for (const auto &c : cases) {
        const TcpEndpointEntry entry = TcpEndpointEntry::fromText(c.text);
        EXPECT_EQ(entry.server, c.server) << c.text.toStdString();
        EXPECT_EQ(entry.host, c.host) << c.text.toStdString();
        EXPECT_EQ(entry.port, c.port) << c.text.toStdString();
    }
    // The brackets belong to the text form alone: the parsed address is "::1", and the port is a
    // number.
    const std::optional<TCPconfig> v6 = TCPconfig::GetTCPconfig("TCP:[::1]:23");
    ASSERT_TRUE(v6.has_value());
    EXPECT_EQ(v6->Address(), "::1");
    EXPECT_EQ(v6->Port(), 23);
}

TEST(winTCPconfig, FormTooltipsAndTabOrder)
{
    DialogLog dialogs;
    StandInOwner owner;
    QPointer<winTCPconfig> dialog = openOn(owner);
    EXPECT_EQ(dialog->windowTitle(), "TCP Configuration"); // no suffix over the options dialog
    EXPECT_GE(dialog->width(), 304);
    EXPECT_GE(dialog->height(), 172);
    EXPECT_EQ(dialog->labIP1()->text(), "Mode:");
    EXPECT_EQ(dialog->rbType(0)->text(), "Client");
    EXPECT_EQ(dialog->rbType(1)->text(), "Server");
    // There are two modes, 0 for client and 1 for server; an index beyond them gives nullptr.
    EXPECT_EQ(dialog->rbType(2), nullptr);
    EXPECT_EQ(dialog->labIP()->text(), "IP Address:");
    EXPECT_EQ(dialog->labPort()->text(), "Port:");
    EXPECT_EQ(dialog->txtPort()->MaxVal, 65535);
    EXPECT_TRUE(dialog->btnOK()->isDefault());
    EXPECT_TRUE(dialog->rbType(1)->toolTip().startsWith("Mode\n\nIf set to 'Client', Brenvale"));
    EXPECT_TRUE(dialog->rbType(1)->toolTip().endsWith("from remoter clients at the port "
                                                      "specified below."));
    EXPECT_EQ(dialog->txtIP()->toolTip(),
              "IP Address\n\nIf the 'Mode' is set to 'Client', Brenvale will connect to a remote "
              "server at the address specified here.");
    EXPECT_TRUE(dialog->txtPort()->toolTip().startsWith("Port\n\nIf 'Mode' is set to 'Client'"));
    EXPECT_TRUE(dialog->labPort()->toolTip().isEmpty());
    // The address field first, all of it selected; then the port, Cancel, OK, the modes.
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtIP());
    EXPECT_EQ(dialog->txtIP()->selectedText(), "127.0.0.1");
    EXPECT_EQ(tabOrder(dialog->txtIP(), 5),
              QList<QWidget *>({dialog->txtIP(), dialog->txtPort(), dialog->btnCancel(),
                                dialog->btnOK(), dialog->rbType(0)}));
    dialog->btnCancel_Action();
}

TEST(winTCPconfig, OpensOnTheOwnersEndpoint)
{
    DialogLog dialogs;
    StandInOwner owner;
    owner.tcp = "TCPSERVER:4000";
    QPointer<winTCPconfig> dialog = openOn(owner);
    EXPECT_TRUE(dialog->rbType(1)->isChecked());
    EXPECT_EQ(dialog->txtIP()->text(), "127.0.0.1");
    EXPECT_FALSE(dialog->txtIP()->isEnabled()); // no address for a server
    EXPECT_EQ(dialog->txtPort()->text(), "4000");
    // Switching to client mode has to bring back the address field and its label, which an
    // endpoint opened as a server leaves disabled.
    QTest::mouseClick(dialog->rbType(0), Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_TRUE(dialog->txtIP()->isEnabled());
    EXPECT_TRUE(dialog->labIP()->isEnabled());
    dialog->btnCancel_Action();

    // The address is shown without its brackets; OK would add them again when it builds the text.
    owner.tcp = "TCP:[fe80::1]:23";
    dialog = openOn(owner);
    EXPECT_TRUE(dialog->rbType(0)->isChecked());
    EXPECT_EQ(dialog->txtIP()->text(), "fe80::1");
    EXPECT_EQ(dialog->txtPort()->text(), "23");
    dialog->btnCancel_Action();
}

TEST(winTCPconfig, OkAndCancelWithAnOptionsOwner)
{
    DialogLog dialogs;
    StandInOwner owner;
    owner.tcp = "TCP:1.2.3.4:5";
    QPointer<winTCPconfig> dialog = openOn(owner);
    fill(dialog, false, " 10.0.0.5 ", "23");
    // Return in the port field works through the default button, OK. The blanks around the address
    // are gone from the stored text.
    QTest::keyClick(dialog->txtPort(), Qt::Key_Return);
    EXPECT_EQ(owner.tcp, "TCP:10.0.0.5:23");
    EXPECT_TRUE(gone(dialog));

    dialog = openOn(owner);
    // The address typed here does not appear in the result, because a server endpoint consists of
    // the port alone.
    fill(dialog, true, "10.0.0.5", "502");
    dialog->btnOK()->click();
    EXPECT_EQ(owner.tcp, "TCPSERVER:502");

    dialog = openOn(owner);
    QTest::keyClick(dialog->txtPort(), Qt::Key_Escape); // Cancel empties the options' text
    EXPECT_EQ(owner.tcp, "");
    EXPECT_TRUE(gone(dialog));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST(winTCPconfig, RefusedInputKeepsTheDialogOpenWithAMessage)
{
    DialogLog dialogs;
    StandInOwner owner;
    owner.tcp = "TCP:1.2.3.4:5";
    // The first three hosts fail and the last two ports fail, each pair with its own message.
    // "a:b" shows that a colon by itself does not make a host count as IPv6.
    const struct
    {
        QString host, port, message;
    } cases[] = {
        {"127.0.0.1;touch x", "23", "The address must be a host name or an IP address."},
        {"", "1025", "The address must be a host name or an IP address."},
        {"a:b", "1025", "The address must be a host name or an IP address."},
        {"10.0.0.5", "0", "The port must be a whole number from 1 to 65535."},
        {"10.0.0.5", "-80", "The port must be a whole number from 1 to 65535."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        // The log is shared by the cases, so it is emptied before each one; the single entry
        // expected below is then this case's warning.
        dialogs.clear();
        QPointer<winTCPconfig> dialog = openOn(owner);
        fill(dialog, false, c.host, c.port);
        dialog->btnOK_Action();
        ASSERT_EQ(dialogs.entries().size(), 1);
        EXPECT_EQ(dialogs.entries().first()["message"].toString(), c.message);
        EXPECT_EQ(dialogs.entries().first()["title"].toString(), "Brenvale - Warning");
        EXPECT_TRUE(dialog->isVisible());
        // Checked before the dialog is closed, because cancelling over an options owner changes
        // this text as well.
        EXPECT_EQ(owner.tcp, "TCP:1.2.3.4:5");
        dialog->reject();
        // Cancelling empties an options owner's text, so the endpoint is set again for the next
        // case to start from the same value.
        owner.tcp = "TCP:1.2.3.4:5";
    }
}

// Opens dialogs the way the quick menu does and finds them as children of the window. It is a
// template over the dialog type, so further menu entries can be tested with the same steps.
class QuickMenuDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = factory.open();
        // The star and the blank before it must be missing from the dialog's title, which is
        // expected to end in "(Untitled_3)".
        window->setWindowTitle("Untitled_3 *");
        window->core().settings().connection.PortName = "ttyS9";
        // Cleared last, so that ContentsChanged() later tells what the dialog did and not what
        // this setup did.
        window->setContentsChanged(false);
    }

    template<class Dialog>
    Dialog *choose(const QString &entry)
    {
        // The menu has to stay alive until quickMenuChosen() has used the action found in it. It
        // is deleted on return, and the dialog remains because it belongs to the window.
        std::unique_ptr<QMenu> menu(window->buildQuickMenu());
        QAction *action = quickMenuEntry(menu.get(), entry);
        // EXPECT is used because GoogleTest's fatal ASSERT macros need a function that returns
        // void; the caller checks the returned pointer where it matters.
        EXPECT_NE(action, nullptr);
        window->quickMenuChosen(action);
        auto *dialog = window->findChild<Dialog *>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    TerminalFactory factory;
    winTerm *window = nullptr;
};

TEST_F(QuickMenuDialogs, TcpEntryOpensTheDialogOnTheWindow)
{
    QPointer<winTCPconfig> dialog = choose<winTCPconfig>("TCP Connection...");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "TCP Configuration (Untitled_3)");
    // Window modality blocks the terminal under the dialog but leaves other terminal windows
    // usable.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->txtIP()->text(), "127.0.0.1"); // a serial port is no endpoint
    dialog->btnCancel_Action();
    EXPECT_EQ(window->core().settings().connection.PortName,
              "ttyS9"); // Cancel leaves a terminal alone
    EXPECT_FALSE(window->ContentsChanged());

    // OK does three things to a terminal: it stores the endpoint as the port name, switches the
    // connection type to TCP and marks the settings as changed.
    dialog = choose<winTCPconfig>("TCP Connection...");
    fill(dialog, false, "127.0.0.1", "2323");
    dialog->btnOK_Action();
    EXPECT_EQ(window->core().settings().connection.PortName, "TCP:127.0.0.1:2323");
    EXPECT_EQ(window->tPort()->ConnectionType(), DataConnection::TCP);
    EXPECT_TRUE(window->ContentsChanged());

    dialog = choose<winTCPconfig>("TCP Connection...");
    EXPECT_EQ(dialog->txtPort()->text(), "2323"); // opens on the window's endpoint
    // The refused host must leave the endpoint from the previous OK in place. The dialog is still
    // open after that, so the test closes it with reject().
    fill(dialog, false, "$(id)", "23");
    dialog->btnOK_Action();
    EXPECT_EQ(window->core().settings().connection.PortName, "TCP:127.0.0.1:2323");
    dialog->reject();
}
