/*
 * Checks the toolbar of an open window, from its configuration string to the clicks on its
 * buttons. InitializeToolbar picks the items to show from a fixed catalogue of 36 buttons. After
 * that, UpdateConnButtons, UpdateViewButtons and UpdateCaptureButtons bring captions, icons and
 * enabled states in line with the window's core. Clicks go straight to the toolbar's handler, and
 * the tests read the result from the core, the buttons or the handler log. Rebuilds after
 * SetParameter and restyling after a palette change wait for the event loop, so those tests run it
 * before they look.
 */
#include "HandlerLog.h"
#include "TerminalFactory.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/toolbar/ToolbarCatalogue.h"

#include "terminal/HexView.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowToolbar.h"
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Toolbar : public testing::Test
{
protected:
    void SetUp() override
    {
        w = factory.open();
        log = std::make_unique<HandlerLog>(w);
    }
    // Searches the whole catalogue, so it also finds buttons the bar does not show, such as
    // ConnectionToggle with the default configuration.
    BetterToolbarButton *button(const char *name) const { return w->toolbar().toolButton(name); }
    // The names on the bar in the order shown, with spacers and separators among them.
    QStringList shown() const { return BetterToolBar::itemNames(w->mWinTermToolBar()); }
    void click(const char *name)
    {
        // Calls the handler with the button itself, so a button that is not on the bar can be
        // clicked as well.
        w->toolbar().mWinTermToolBar_Action(w->mWinTermToolBar(), button(name));
    }

    TerminalFactory factory;
    winTerm *w = nullptr;
    std::unique_ptr<HandlerLog> log;
};

} // namespace

TEST_F(Toolbar, CatalogueHoldsThirtySixButtonsWithTheDocumentedStartStates)
{
    ASSERT_EQ(w->toolbar().toolBarButtons().size(), 36);
    EXPECT_EQ(w->toolbar().toolBarButtons().first()->objectName(), "New");
    EXPECT_EQ(w->toolbar().toolBarButtons().last()->objectName(), "Help");
    // A set keeps equal names once, so a size of 36 proves that no two buttons share a name.
    QSet<QString> names;
    for (const BetterToolbarButton *b : std::as_const(w->toolbar().toolBarButtons())) {
        names.insert(b->objectName());
        EXPECT_TRUE(b->LightIcon && b->DarkIcon) << b->objectName().toStdString();
        EXPECT_NE(b->LightIcon, b->DarkIcon);
    }
    EXPECT_EQ(names.size(), 36);
    // Taken from the catalogue's rows and not from the live buttons, whose state may have changed
    // when the window opened.
    QStringList disabled;
    for (const ToolbarCatalogue::Row &row : ToolbarCatalogue::rows()) {
        if (!row.enabled)
            disabled << row.name;
    }
    EXPECT_EQ(disabled, QStringList({"Disconnect", "Reset", "Break", "SendFiles", "ReceiveFiles",
                                     "CapturePause", "CaptureStop", "ViewPlain", "WrapTextOn",
                                     "PauseOff", "TimestampsOff"}));
    QStringList items;
    // Later tests pick entries of this menu by position, so the order matters: entry 1 is the hex
    // view.
    for (QAction *a : button("ViewMenu")->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"View Plain", "View Hex", "View Chart"}));
}

TEST_F(Toolbar, ConfigurationStringDecidesWhatShowsAndInWhichOrder)
{
    // The number in a spacer's name is its position, counted from 0: Space3 comes after New, Open
    // and Save.
    EXPECT_EQ(shown(),
              QStringList({"New", "Open", "Save", "Space3", "Connect", "Disconnect", "Space6",
                           "Options", "Space8", "Clear", "ViewMenu", "FlexSpace11", "Help"}));
    // Positions are counted in the string, dropped elements included. In the first case the
    // unknown Nope at 3 and the second Help at 4 are left out, yet the spacer after them is still
    // Space5. In the last case the blank before Help makes it an unknown name.
    const struct
    {
        const char *config;
        QStringList items;
    } cases[] = {
        {"Help,Separator,SendFile,Nope,Help,Space,FlexSpace",
         {"Help", "Separator1", "SendFiles", "Space5", "FlexSpace6"}},
        {"", {}},
        {"PauseToggle,Separator,Separator", {"PauseToggle", "Separator1", "Separator2"}},
        // Names and spacers in any letter case; blanks are part of an element.
        {"connect,separator,SENDFILE,flexspace,CONNECT, Help",
         {"Connect", "Separator1", "SendFiles", "FlexSpace3"}},
    };
    for (const auto &c : cases) {
        w->core().settings().toolbar.ToolbarConfig = QLatin1String(c.config);
        w->toolbar().InitializeToolbar();
        EXPECT_EQ(shown(), c.items) << c.config;
    }
    EXPECT_EQ(w->toolbar().toolBarButtons().size(), 36); // the catalogue never shrinks
}

TEST_F(Toolbar, LabelsOnShowCaptionsLabelsOffShowTooltips)
{
    // Labels go on first and then off, so the second pass also proves that a rebuild removes
    // captions set before.
    for (bool labels : {true, false}) {
        w->core().settings().toolbar.ShowToolbarButtonLabels = labels;
        w->toolbar().InitializeToolbar();
        EXPECT_EQ(button("Save")->text(), labels ? "Save" : "");
        if (!labels) { // Qt shows the caption as tooltip when none is set
            EXPECT_EQ(button("Save")->toolTip(), "Save");
        }
        // Label keeps the caption even while the button's text is empty, so the caption is not
        // lost when labels are off.
        EXPECT_EQ(button("ConnectionToggle")->Label, "Connect");
        EXPECT_EQ(w->mWinTermToolBar()->toolButtonStyle(),
                  labels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
}

TEST_F(Toolbar, ToggleButtonsNameWhatTheyDoNext)
{
    w->core().settings().toolbar.ShowToolbarButtonLabels = true;
    w->core().link().PortOpen = true;
    w->toolbar().InitializeToolbar();
    EXPECT_EQ(button("ConnectionToggle")->text(), "Disconnect");
    // The toggle has no look of its own here: it borrows the icon of the button that does what a
    // click would do next.
    EXPECT_EQ(button("ConnectionToggle")->shownIcon(), button("Disconnect")->LightIcon);
    EXPECT_FALSE(button("Connect")->isEnabled());
    EXPECT_TRUE(button("Disconnect")->isEnabled());
    EXPECT_TRUE(button("Reset")->isEnabled());
    w->core().link().PortOpen = false;
    // Brings the buttons up to date without building the bar again.
    w->toolbar().UpdateConnButtons();
    EXPECT_EQ(button("ConnectionToggle")->text(), "Connect");
    EXPECT_EQ(button("ConnectionToggle")->shownIcon(), button("Connect")->LightIcon);
    EXPECT_FALSE(button("Reset")->isEnabled());
    EXPECT_FALSE(button("Flush")->isEnabled());

    w->core().settings().view.ViewerMode = 3;
    w->toolbar().UpdateViewButtons();
    EXPECT_FALSE(button("ViewPlain")->isEnabled());
    EXPECT_TRUE(button("ViewHex")->isEnabled());
    // In mode 3 the plain view is the one switched off, and the toggle offers hex. In mode 1 it
    // offers the chart, so the caption names the next view and not the present one.
    EXPECT_EQ(button("ViewToggle")->Label, "View Hex");
    EXPECT_FALSE(button("WrapToggle")->isEnabled());
    w->core().settings().view.ViewerMode = 1;
    w->toolbar().UpdateViewButtons();
    EXPECT_EQ(button("ViewToggle")->Label, "View Chart");
    EXPECT_EQ(button("ViewToggle")->shownIcon(), button("ViewChart")->LightIcon);
}

TEST_F(Toolbar, OpenTcpConnectionKeepsSerialOnlyButtonsOff)
{
    // Type and state are set by hand, so no socket is opened.
    w->tPort()->setConnectionType(DataConnection::TCP);
    w->core().link().PortOpen = true;
    w->toolbar().UpdateConnButtons();
    const QList<QAction *> port = button("PortMenu")->menu()->actions();
    EXPECT_FALSE(button("Reset")->isEnabled());
    EXPECT_FALSE(button("Break")->isEnabled());
    // The menu's first entry goes off together with Reset and Break, while the third stays usable
    // over TCP.
    EXPECT_FALSE(port.at(0)->isEnabled());
    EXPECT_TRUE(port.at(2)->isEnabled());
    EXPECT_TRUE(button("Flush")->isEnabled());
    EXPECT_TRUE(button("SendFiles")->isEnabled());
}

TEST_F(Toolbar, CaptureButtonsFollowTheCaptureNotTheirWords)
{
    // A stream that is set while CaptureEnabled is false means a paused capture, so CaptureStart
    // has to offer to resume it.
    QBuffer capture;
    capture.open(QIODevice::WriteOnly);
    w->core().capture().CaptureStream = &capture;
    w->core().capture().CaptureEnabled = false;
    w->toolbar().UpdateCaptureButtons();
    EXPECT_EQ(button("CaptureStart")->Label, "Resume Capture");
    EXPECT_TRUE(button("CaptureStart")->isEnabled());
    EXPECT_FALSE(button("CapturePause")->isEnabled());
    EXPECT_TRUE(button("CaptureStop")->isEnabled());
    EXPECT_EQ(button("CaptureMenu")->menu()->actions().at(0)->text(), "Resume");
    button("CaptureStart")->Label = "Start Capture"; // a stale caption must not start a new file
    click("CaptureStart");
    EXPECT_TRUE(w->core().capture().CaptureEnabled); // resumed, no new file asked for
    EXPECT_EQ(w->core().capture().CaptureStream, &capture);
    EXPECT_FALSE(button("CaptureStart")->isEnabled());
    // The buffer lives only as long as this test body, while the window is closed later by the
    // fixture, so the pointer must be cleared first.
    w->core().capture().CaptureStream = nullptr;
}

TEST_F(Toolbar, ClicksAndDropDownItemsRunTheWindowOperations)
{
    // A port that needs no hardware, so the click on Connect can really open it.
    w->core().settings().connection.PortName = "NULL";
    click("Connect");
    EXPECT_TRUE(w->core().link().PortOpen);
    EXPECT_EQ(button("ConnectionToggle")->Label, button("Disconnect")->Label);
    click("Options");
    click("TimestampsToggle");
    EXPECT_TRUE(w->core().settings().stamps.RXDataTimeStamp);
    EXPECT_EQ(button("TimestampsToggle")->Label, "Disable TS");
    click("PauseOn");
    EXPECT_TRUE(w->PauseDisplay());
    EXPECT_FALSE(button("PauseOn")->isEnabled());
    w->core().settings().view.WrapPlainText = false;
    click("WrapToggle");
    EXPECT_TRUE(w->core().settings().view.WrapPlainText);
    EXPECT_EQ(button("WrapToggle")->Label, "Disable Wrap");
    QMenu *port = button("PortMenu")->menu();
    // Triggering a disabled action does nothing in Qt, so the entry is enabled first whatever its
    // state.
    port->actions().at(2)->setEnabled(true);
    port->actions().at(2)->trigger();
    // Entry 1 is the hex view, which brings up the data list.
    button("ViewMenu")->menu()->actions().at(1)->trigger();
    EXPECT_FALSE(w->listData()->isHidden());
    EXPECT_TRUE(log->names.contains("DoOptions"));
    // The same button that would connect now disconnects, since it goes by the state of the port.
    click("ConnectionToggle");
    EXPECT_FALSE(w->core().link().PortOpen);
}

TEST_F(Toolbar, DarkPaletteSwitchesEveryIconToItsDarkVariant)
{
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    // The window colour alone decides here: a value of 30 in each channel is enough to count as
    // dark.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    w->toolbar().InitializeToolbar();
    EXPECT_EQ(button("Save")->shownIcon(), button("Save")->DarkIcon);
    EXPECT_EQ(button("ConnectionToggle")->shownIcon(), button("Connect")->DarkIcon);
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    // The icons then return through UpdateToolButtons, not through another InitializeToolbar.
    QApplication::setPalette(light);
    BetterToolBarModule::UpdateToolButtons(w->toolbar().toolBarButtons(), true);
    EXPECT_EQ(button("Save")->shownIcon(), button("Save")->LightIcon);
}

// Automation sets a parameter and the toolbar is built once more on the next pass of the event
// loop, from whatever the configuration holds by then; an unknown name schedules nothing.
TEST_F(Toolbar, SetParameterRebuildsTheToolbarOnTheNextPass)
{
    // Many settings in a row rebuild the toolbar once, on the next pass.
    ASSERT_TRUE(w->SetParameter(QStringLiteral("ToolbarConfig"), QStringLiteral("Help,Clear")));
    EXPECT_NE(shown(), QStringList({"Help", "Clear"})); // not within the call
    // Set before the event loop has run, so the bar goes straight to this value and Help,Clear is
    // never shown.
    ASSERT_TRUE(w->SetParameter(QStringLiteral("ToolbarConfig"), QStringLiteral("Save")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"Save"}));

    ASSERT_TRUE(w->SetParameter(QStringLiteral("LocalEcho"), QStringLiteral("True")));
    // Written directly, which schedules nothing by itself. The bar picks it up because the
    // LocalEcho call just before has a rebuild waiting.
    w->core().settings().toolbar.ToolbarConfig = QStringLiteral("New,Open");
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"New", "Open"})); // any setting rebuilds it

    EXPECT_FALSE(w->SetParameter(QStringLiteral("NoSuchSetting"), QStringLiteral("1")));
    // The configuration now differs from the bar, so a rebuild scheduled by the refused name would
    // show up as a lone Help.
    w->core().settings().toolbar.ToolbarConfig = QStringLiteral("Help");
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"New", "Open"}));
}

// A palette change alone swaps the icons, the toggles' borrowed icons and the status colours.
TEST_F(Toolbar, PaletteChangeAloneRestylesTheWindow)
{
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    const struct
    {
        QPalette palette;
        bool dark;
    } looks[] = {{dark, true}, {light, false}, {dark, true}};
    for (const auto &look : looks) {
        QApplication::setPalette(look.palette);
        // No toolbar or status method is called in this loop, so the restyling has to come from
        // the window's handling of the palette change.
        QCoreApplication::processEvents();
        for (const char *name : {"Save", "Options", "Help", "Clear"}) {
            EXPECT_EQ(button(name)->shownIcon(),
                      look.dark ? button(name)->DarkIcon : button(name)->LightIcon)
                << name << look.dark;
        }
        // The window is not connected, so the toggle borrows from Connect and has to switch along
        // with it.
        EXPECT_EQ(button("ConnectionToggle")->shownIcon(),
                  look.dark ? button("Connect")->DarkIcon : button("Connect")->LightIcon);
        // Each status colour has a lighter variant for dark palettes.
        for (int i : {0, 1})
            EXPECT_EQ(w->labStatus(i)->palette().color(QPalette::WindowText).lightnessF() > 0.6,
                      look.dark)
                << i << look.dark;
    }
    QApplication::setPalette(light);
}

// The View button's drop-down took the mouse while it was open: once it closes away from the
// button, the button is no longer drawn as under the mouse.
TEST_F(Toolbar, ViewButtonDropsItsHighlightWhenItsMenuCloses)
{
    // The tool button that the bar made for this action. It would be null if the default
    // configuration did not show ViewMenu.
    auto *widget =
        qobject_cast<QToolButton *>(w->mWinTermToolBar()->widgetForAction(button("ViewMenu")));
    ASSERT_NE(widget, nullptr);
    // Parks the pointer above and to the left of the button, so that it really is elsewhere when
    // the menu closes.
    QCursor::setPos(widget->mapToGlobal(QPoint(-50, -50)));
    // Set by hand, this is the state a button is left in when its menu takes the mouse before the
    // button sees it leave.
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QMenu *menu = button("ViewMenu")->menu();
    menu->popup(widget->mapToGlobal(QPoint(0, widget->height())));
    menu->hide();
    // Gives work put off until after the menu has closed a chance to run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget->testAttribute(Qt::WA_UnderMouse));
}
