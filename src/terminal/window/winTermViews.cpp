// The data views' side of the window: viewer-mode switch, pause, fonts and the views' events.
#include "terminal/DirectDisplay.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "controls/NewEditField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "menus/MenuTable.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "stores/EncodingsStore.h"
#include "terminal/window/WindowTransmit.h"

#include "terminal/HexView.h"
#include "terminal/ViewFont.h"
#include "terminal/window/ReceiveState.h"
#include <QColor>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    widget->setPalette(colours);
}

void applyHexFont(QWidget *list, const QFont &font)
{
    if (list->font().family() != font.family() || list->font().pointSize() != font.pointSize())
        list->setFont(font);
}

} // namespace

void winTerm::SwitchViewerMode(int mode)
{
    if (mode < 0 || mode > 3)
        mode = 0;
    txtDataWrap()->hide();
    txtDataNoWrap()->hide();
    if (mode == 1)
        applyHexFont(listData(), viewFont(dataViews().HexFont(), dataViews().HexFontSize()));
    QWidget *const views[] = {dataViews().txtData(), listData(), figData(), cvData()};
    for (int i = 0; i < 4; ++i)
        views[i]->setVisible(i == mode);
    listData()->setEnabled(mode == 1);
    if (mode >= 2)
        views[mode]->setEnabled(true);
    // A chart bar shows only while its axis is zoomed.
    figScrollX()->setVisible(mode == 2 && chart().chartZoom().zoomedX());
    figScrollY()->setVisible(mode == 2 && chart().chartZoom().zoomedY());
    if (mode < 3)
        moveViewCycleShortcut(mode);
    views[mode]->setFocus();
    // The selection carries over only while the plain text is a one-to-one image of the buffer.
    auto [start, end] = dataViews().hexView().HexCharClicked();
    const qsizetype bytes = core().RXBuffer() ? core().RXBuffer()->DataLength() : 0;
    if (bytes != dataViews().txtData()->textLength())
        start = end = -1;
    const bool changed = core().settings().view.ViewerMode != mode;
    core().settings().view.ViewerMode = mode;
    setPauseDisplay(false);
    DoRefresh();
    update();
    dataViews().ApplySelection(start, end);
    // Re-applying the mode a window already shows (as applying settings does) changes nothing.
    if (changed)
        setContentsChanged(true);
    toolbar().UpdateViewButtons();
    toolbar().UpdatePauseButtons();
}

// The cycling shortcut sits on the item of the view that follows: plain, hex, chart, plain.
void winTerm::moveViewCycleShortcut(int mode)
{
    const QStringList &items = MenuTable::viewCycleItems();
    Menu *menu = Menu::instance();
    for (qsizetype i = 0; i < items.size(); ++i)
        menu->setShortcutText(
            items[i], i == (mode + 1) % items.size() ? MenuTable::viewCycleShortcut() : QString());
}

void winTerm::SetRefreshInterval(int interval)
{
    connection().idleTick().wake();
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(qMax(0, interval));
    ConnectionTimer()->setSingleShot(false);
    ConnectionTimer()->start();
}

void winTerm::ApplyFontSettings()
{
    const ViewSettings &view = core().settings().view;
    noteHandler(QStringLiteral("ApplyFontSettings"), this);
    for (NewEditField *area : {txtDataWrap(), txtDataNoWrap()})
        area->setFont(viewFont(view.TextFont, view.TextFontSize > 0 ? view.TextFontSize : 12));
    dataViews().ApplyTextSize();
    for (NewEditField *area : {txtDataWrap(), txtDataNoWrap()})
        setColours(area, view.TextFontColor, view.TextBackgroundColor);
    txtLine()->setFont(viewFont(view.TextFont, view.InputFontSize));
    setColours(txtLine(), view.TextFontColor, view.TextBackgroundColor);
    applyHexFont(listData(), viewFont(dataViews().HexFont(), dataViews().HexFontSize()));
}

void winTerm::DoRefresh()
{
    noteHandler(QStringLiteral("DoRefresh"), this);
    if (core().RXBuffer())
        dataViews().DisplayData(core().RXBuffer()->Data());
}

void winTerm::setPauseDisplay(bool paused)
{
    mPauseDisplay = paused;
    connection().wakeTick();
    noteHandler(QStringLiteral("PauseDisplay"), this, paused ? 1 : 0);
    if (paused)
        return;
    if (receive().usesDirectDisplay()) {
        ReceiveState &state = receive().receiveState();
        if (std::exchange(state.pauseOverflowed, false)) {
            // What was held grew past its limit and went: the ring buffer shows the end of it.
            // The direct display goes on from there, with nothing half-read before it.
            core().rx().tempRXdataStorage.clear();
            state.decoder->reset();
            state.holdBack.flush();
            DoRefresh();
            return;
        }
        if (!core().rx().tempRXdataStorage.isEmpty() && dataViews().displayOn())
            appendReceivedText(*this, core().rx().tempRXdataStorage);
        core().rx().tempRXdataStorage.clear();
        return;
    }
    // The colour-rendering plain view holds nothing back, so it redraws like every other view.
    core().rx().tempRXdataStorage.clear();
    receive().receiveState().pauseOverflowed = false;
    DoRefresh();
}

void winTerm::ShowFontSettings()
{
    DoOptions(false);
    showOptionsPage(QStringLiteral("Fonts"));
}
