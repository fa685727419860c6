#include "DialogLog.h"
#include "Gone.h"
#include "StandInOwner.h"
#include "TerminalFactory.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "options/winCustomPort.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

winCustomPort *openOn(StandInOwner &owner)
{
    auto *dialog = new winCustomPort(&owner);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

// Works through key events, as a user would. The prefilled path is selected and deleted first, so
// the field ends up holding just the given text.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

TEST(winCustomPort, FormAndPrefill)
{
    DialogLog dialogs;
    StandInOwner owner;
    owner.customPort = "/dev/ttyACM3";
    QPointer<winCustomPort> dialog = openOn(owner);
    EXPECT_EQ(dialog->windowTitle(), "Custom Serial Port");
    EXPECT_GE(dialog->width(), 300);
    EXPECT_GE(dialog->height(), 114);
    EXPECT_EQ(dialog->labPort()->text(), "Serial Port Path:");
    EXPECT_EQ(dialog->txtPort()->placeholderText(), "/dev/ttyX");
    EXPECT_EQ(dialog->txtPort()->selectedText(), "/dev/ttyACM3");
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtPort());
    EXPECT_TRUE(dialog->btnOK()->isDefault());
    dialog->btnCancel_Action();

    // A terminal owner adds its name to the title, unlike the default owner above. No path was set
    // on it, so the field must open empty.
    StandInOwner terminalLike(DialogOwner::Kind::Terminal, "Untitled_3");
    dialog = openOn(terminalLike);
    EXPECT_EQ(dialog->windowTitle(), "Custom Serial Port (Untitled_3)");
    EXPECT_EQ(dialog->txtPort()->text(), "");
    dialog->btnCancel_Action();
}

TEST(winCustomPort, OkStoresThePathTrimmedAndCancelEmptiesIt)
{
    DialogLog dialogs;
    const struct
    {
        QString typed;
        bool ok;
        QString stored;
    } cases[] = {
        {"  /dev/pts/7  ", true, "/dev/pts/7"},
        {"any word", true, "any word"},
        {"   ", true, ""},
        {"/dev/ttyUSB0", false, ""},
    };
    for (const DialogOwner::Kind kind : {DialogOwner::Kind::Options, DialogOwner::Kind::Terminal}) {
        for (const auto &c : cases) {
            StandInOwner owner(kind);
            // Starting from "before" shows that the dialog really wrote: both OK on blanks and
            // Cancel must end in "", which an untouched owner would not show.
            owner.customPort = "before";
            QPointer<winCustomPort> dialog = openOn(owner);
            retype(dialog->txtPort(), c.typed);
            QTest::keyClick(dialog->txtPort(), c.ok ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_EQ(owner.customPort, c.stored) << c.typed.toStdString();
            EXPECT_TRUE(gone(dialog));
        }
    }
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST(winCustomPort, QuickMenuMakesThePathTheWindowsPort)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    // The window starts on the Null connection with no unsaved change, so the serial type and the
    // changed flag checked after OK can only come from the dialog.
    window->core().settings().connection.PortName = "NULL";
    window->tPort()->setConnectionType(DataConnection::Null);
    window->setContentsChanged(false);

    window->ShowCustomPortDialog();
    QPointer<winCustomPort> dialog = window->findChild<winCustomPort *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    retype(dialog->txtPort(), " /dev/pts/42 ");
    dialog->btnOK_Action();
    EXPECT_EQ(window->core().settings().connection.PortName, "/dev/pts/42");
    EXPECT_EQ(window->core().link().CustomPortName, "/dev/pts/42");
    EXPECT_EQ(window->tPort()->ConnectionType(), DataConnection::Serial);
    EXPECT_TRUE(window->ContentsChanged());
    EXPECT_TRUE(gone(dialog));

    // Cancel keeps the port; the custom name falls back to it.
    window->core().settings().connection.PortName = "ttyS1";
    // The first dialog has to be gone by now, because findChild could otherwise return it instead
    // of the new one.
    window->ShowCustomPortDialog();
    dialog = window->findChild<winCustomPort *>();
    ASSERT_TRUE(dialog);
    // The field is filled from the custom name left by the first OK, not from PortName, which is
    // "ttyS1" at this point.
    EXPECT_EQ(dialog->txtPort()->text(), "/dev/pts/42");
    dialog->btnCancel_Action();
    EXPECT_EQ(window->core().settings().connection.PortName, "ttyS1");
    EXPECT_EQ(window->core().link().CustomPortName, "ttyS1");
}
