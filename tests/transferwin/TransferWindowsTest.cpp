// The progress window and the protocol chooser of a terminal window.
#include "QtPrinters.h"
#include "TerminalFactory.h"

#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"
#include "windows/transfer/WinFileXferProgress.h"
#include "windows/transfer/winFileXferConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture object, so the factory, the window and the transfer state reached
// through it start afresh. The window comes from the factory as a plain pointer, which the fixture
// never deletes.
class TransferWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = factory.open();
        // The blank in front and the star at the end are there on purpose: the tests below expect
        // titles with just "(Lab 3)", so the windows have to strip both when they build their own
        // title.
        w->setWindowTitle(QStringLiteral(" Lab 3 *"));
    }
    // Collects the texts in the order the button group lists them, so a comparison with a list
    // checks the order of the protocols as well as their names.
    QStringList entries(winFileXferConfig &chooser) const
    {
        QStringList names;
        for (QAbstractButton *button : chooser.rProtocol()->buttons())
            names << button->text();
        return names;
    }

    TerminalFactory factory;
    winTerm *w = nullptr;
};

TEST_F(TransferWindows, ProgressWindowShowsWhatItIsGiven)
{
    // Nothing is registered by hand: building the window is enough for the transfer state of w to
    // know it, as the next check shows.
    auto *progress = new WinFileXferProgress(w);
    EXPECT_EQ(w->fileTransfer().progressWindow(), progress);
    EXPECT_EQ(progress->windowTitle(), "File Transfer Progress... (Lab 3)");
    EXPECT_EQ(progress->size(), QSize(501, 118));
    EXPECT_EQ(progress->lbDesc()->text(), "Connecting...");
    EXPECT_EQ(progress->lbInfo()->text(), "Info");

    // The four texts come first, then the value and the maximum: 3 of 40 here. The second text
    // goes to lbProg, the third to lbInfo and the fourth to lbErrors.
    progress->Update("Sending: a", "Pkt 3/40", "Mode: XMODEM", "", 3, 40);
    EXPECT_EQ(progress->progXfer()->maximum(), 40);
    EXPECT_EQ(progress->progXfer()->value(), 3);
    EXPECT_EQ(progress->lbProg()->text(), "Pkt 3/40");
    // Empty texts are written too and do not mean "leave as it is": the mode text set by the call
    // before is gone afterwards.
    progress->Update("", "", "", "Errors: 2", 9, 0);
    EXPECT_EQ(progress->progXfer()->maximum(), 0); // an endless bar
    EXPECT_EQ(progress->lbInfo()->text(), "");
    EXPECT_EQ(progress->lbErrors()->text(), "Errors: 2");
    // QProgressBar ignores a value outside its range, so 50 has to be brought down to the maximum
    // of 40 before it is set, or the bar would not read 40.
    progress->Update("", "", "", "", 50, 40); // past the end: a full bar
    EXPECT_EQ(progress->progXfer()->value(), 40);

    // Closing must also take the window out of the transfer state, or the state would go on
    // pointing at a window that is finished.
    progress->close();
    EXPECT_EQ(w->fileTransfer().progressWindow(), nullptr);
}

TEST_F(TransferWindows, ProgressWindowKeepsTheFormsPlaces)
{
    auto *progress = new WinFileXferProgress(w);
    progress->show();
    // The geometry counts once the window is really on screen, so the test stops here if it never
    // appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
    // Each rectangle is x, y, width, height within the window. Cancel ends at 401 + 80 = 481 and
    // the bar at 20 + 461 = 481, both 20 short of the window width of 501.
    const std::pair<QWidget *, QRect> places[] = {
        {progress->btnCancel(), {401, 78, 80, 20}}, {progress->progXfer(), {20, 46, 461, 20}},
        {progress->lbDesc(), {20, 14, 327, 20}},    {progress->lbProg(), {359, 14, 122, 20}},
        {progress->lbInfo(), {20, 78, 294, 20}},    {progress->lbErrors(), {317, 78, 72, 20}},
    };
    // Also once the texts have changed: the labels keep their places and sizes.
    for (const char *packets : {"", "Pkt 123456/7654321, File 12/13"}) {
        progress->Update("Sending: a", packets, "Mode: YMODEM, CRC, Packet Size: 1024", "Errors: 3",
                         3, 40);
        // Changed texts can post layout requests. Running the pending events first lets any move
        // or resize happen before the places are read.
        QApplication::processEvents();
        for (const auto &[control, place] : places)
            EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
    }
    progress->close();
}

TEST_F(TransferWindows, CancelOnlyRaisesTheFlag)
{
    // The progress window is given just w, so both ways of cancelling have to reach this transfer
    // through the transfer state of w.
    multiModem transfer(nullptr, 1, 16, 20, w);
    w->fileTransfer().replace(&transfer);
    auto *progress = new WinFileXferProgress(w);
    progress->show();
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_TRUE(transfer.Cancel);
    // Lowered again so that the next check proves the click and does not merely see what the
    // Escape key left behind.
    transfer.Cancel = false;
    progress->btnCancel()->click();
    EXPECT_TRUE(transfer.Cancel);
    EXPECT_TRUE(progress->isVisible()); // the end of the transfer closes it, not Cancel
    progress->close();
}

TEST_F(TransferWindows, ChooserForAReceiveOffersFourProtocols)
{
    // Mode 0 is not offered for a receive, whose buttons begin with XMODEM as number 1. The
    // chooser then falls back to that first entry, and OK stores 1.
    w->core().settings().transfer.FileXferMode = 0;
    winFileXferConfig chooser(w, "RECV");
    EXPECT_EQ(chooser.windowTitle(), "File Transfer (Lab 3)");
    EXPECT_EQ(entries(chooser), QStringList({"XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"}));
    EXPECT_EQ(chooser.rProtocol()->checkedButton()->text(), "XMODEM");
    EXPECT_EQ(chooser.btnOK()->text(), "Select Destination...");
    // The flag is already up before a button is pressed, and OK is what lowers it.
    EXPECT_TRUE(w->fileTransfer().FileXferAbort());
    chooser.btnOK()->click();
    EXPECT_EQ(w->core().settings().transfer.FileXferMode, 1);
    EXPECT_FALSE(w->fileTransfer().FileXferAbort());

    w->core().settings().transfer.FileXferMode = 4;
    winFileXferConfig again(w, "RECV");
    EXPECT_EQ(again.rProtocol()->checkedButton()->text(), "YMODEM");
    // Picking another protocol changes nothing in the settings by itself. After Cancel the mode is
    // still 4, and the flag that OK lowered above is up again.
    again.rProtocol()->button(2)->click();
    again.btnCancel()->click();
    EXPECT_EQ(w->core().settings().transfer.FileXferMode, 4);
    EXPECT_TRUE(w->fileTransfer().FileXferAbort());
}

TEST_F(TransferWindows, ChooserForASendLabelsItsButtonByProtocol)
{
    w->core().settings().transfer.FileXferMode = 4;
    winFileXferConfig chooser(w, "SEND");
    EXPECT_EQ(entries(chooser).size(), 5);
    EXPECT_EQ(chooser.btnOK()->text(), "Select File(s)...");
    // The button numbers are the values of FileXferMode. Number 1 sends a single file, while 4,
    // YMODEM, can take several, so the text of OK has to follow each change of protocol.
    chooser.rProtocol()->button(1)->click();
    EXPECT_EQ(chooser.btnOK()->text(), "Select File...");
    chooser.rProtocol()->button(4)->click();
    EXPECT_EQ(chooser.btnOK()->text(), "Select File(s)...");
    chooser.rProtocol()->button(0)->click();
    chooser.btnOK()->click();
    EXPECT_EQ(w->core().settings().transfer.FileXferMode, 0);
    // The length stands in for the whole help text, so a change of wording needs a new number
    // here.
    EXPECT_EQ(winFileXferConfig::helpText().size(), 539);
    EXPECT_EQ(chooser.rProtocol()->button(3)->toolTip(), winFileXferConfig::helpText());
}

TEST_F(TransferWindows, HeadlessChooserIsAQuestionWithItsDefault)
{
    w->core().settings().transfer.FileXferMode = 3;
    winFileXferConfig chooser(w, "SEND");
    // Returns without a click: the question is logged with the factory's dialogs and answered by
    // its default, which counts as OK and keeps mode 3.
    chooser.showModalWithin();
    EXPECT_FALSE(w->fileTransfer().FileXferAbort());
    EXPECT_EQ(w->core().settings().transfer.FileXferMode, 3);
    const auto lines = factory.dialogs().entries();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["title"].toString(), "File Transfer (Lab 3)");
    EXPECT_EQ(lines[0]["message"].toString(), "Select Transfer Protocol");
    EXPECT_EQ(lines[0]["explanation"].toString(), "XMODEM-1K");
    EXPECT_EQ(lines[0]["default"].toString(), "Select File...");

    // The answer 0 counts as Cancel, so the flag must be up afterwards.
    Platform::setDialogResponder([](const Platform::DialogRequest &) { return 0; });
    winFileXferConfig cancelled(w, "SEND");
    cancelled.showModalWithin();
    // The responder is not part of the fixture, so it is taken back here. Left in place, it would
    // go on answering the dialogs of later tests.
    Platform::setDialogResponder({});
    EXPECT_TRUE(w->fileTransfer().FileXferAbort());
}

} // namespace
