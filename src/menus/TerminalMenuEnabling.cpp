/*
 * Turns a snapshot of the front terminal window into the state of its menu bar: what is enabled,
 * checked and shown, and which captions, shortcuts and icons some items carry. One entry point
 * wraps the bar in a small helper that works by item name, then passes both through functions that
 * each handle one group of items. Enabling only adds, so the pass relies on its items having been
 * disabled beforehand, and several calls for one item act as a logical or. Visibility and check
 * marks are written both ways.
 */
#include "menus/TerminalMenuState.h"

#include "common/AppPictures.h"
#include "menus/Menu.h"

#include <QAction>
#include <QFileInfo>

namespace {

// Holds only a reference, so the bar must outlive it. The setters use the looked-up action without
// a null test, so every name passed in has to exist in the bar.
class Items
{
public:
    explicit Items(Menu &bar)
        : mBar(bar)
    {}
    QAction *operator()(const char *name) const { return mBar.item(QLatin1String(name)); }
    void enable(const char *name, bool on = true) const
    {
        // False leaves the item as it is, so a later call with false can't undo an earlier one
        // with true.
        if (on)
            (*this)(name)->setEnabled(true);
    }
    void show(const char *name, bool visible) const { (*this)(name)->setVisible(visible); }
    void check(const char *name, bool checked) const
    {
        QAction *action = (*this)(name);
        // An action shows a check mark only while it is checkable, so that comes first.
        // setChecked() emits toggled() but not triggered(), so no handler bound to triggered()
        // runs here.
        action->setCheckable(true);
        action->setChecked(checked);
    }
    void caption(const char *name, const QString &text) const
    {
        if ((*this)(name)->text() != text)
            (*this)(name)->setText(text);
    }
    void shortcut(const char *name, const char *text) const
    {
        mBar.setShortcutText(QLatin1String(name), QLatin1String(text));
    }
    // A null picture clears the icon, so no lamp from an earlier pass stays behind.
    void icon(const char *name, const PictureRef &picture) const
    {
        (*this)(name)->setIcon(picture ? picture->toIcon() : QIcon());
    }

private:
    Menu &mBar;
};

bool chartHasData(const TerminalMenuState &s)
{
    // Only the first trace's points count: three traces of which the first is empty still give
    // false.
    return s.chartTraceCount > 0 && s.chartFirstTracePoints > 0;
}

void fileAndEdit(const TerminalMenuState &s, const Items &i)
{
    for (const char *name : {"FileCloseWindow", "FileSave", "FileSaveAs", "FileSaveAsDefault",
                             "FilePrint", "FilePageSetup", "EditClearData"})
        i.enable(name);
    i.enable("FileOpenSettingsLocation", s.hasDocument);
    // The three enable() calls for EditCopy are alternatives: hex, then plain text or raster, then
    // chart. A hex selection may start at 0; -1 means there is none.
    i.enable("EditCopy", s.viewerMode == 1 && s.hexSelectionStart >= 0);
    // The raster view copies what is selected in the plain-text view behind it.
    i.enable("EditCopy", (s.viewerMode == 0 || s.viewerMode == 3) && s.textSelected);
    const bool timeStamped = s.viewerMode == 2 && chartHasData(s) && s.shiftDown;
    // Caption and shortcut change together. A chart without data leaves both as the last pass set
    // them; every other case writes them, so leaving the chart view brings back plain Copy.
    if (s.viewerMode != 2 || chartHasData(s)) {
        i.caption("EditCopy",
                  timeStamped ? QStringLiteral("&Copy with Time Stamps") : QStringLiteral("&Copy"));
        i.shortcut("EditCopy", timeStamped ? "Cmd+Shift+C" : "Cmd+C");
    }
    i.enable("EditCopy", s.viewerMode == 2 && chartHasData(s));
    const bool findable = s.viewerMode != 2;
    for (const char *name : {"EditFind", "FindFind", "FindFindNext"})
        i.enable(name, findable);
}

void connection(const TerminalMenuState &s, const Items &i)
{
    i.caption("ConnectionConnect",
              s.portOpen ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect"));
    i.enable("ConnectionConnect");
    i.enable("ConnectionOptions");
    const bool serial = s.connectionType == 0;
    if (serial) {
        i.enable("ConnectionSendBreak", s.portOpen);
        i.enable("ConnectionResetPort", s.portOpen);
        i.enable("ConnectionToggleRTS", s.portOpen && !s.flowControlCTS);
        i.enable("ConnectionToggleDTR", s.portOpen && !s.flowControlDTR);
        i.enable("ConnectionToggleBreak", s.portOpen);
    }
    for (const char *name : {"ConnectionSendBreak", "ConnectionResetPort", "ConnectionToggleRTS",
                             "ConnectionToggleDTR", "ConnectionToggleBreak", "sepToggleLineStates"})
        i.show(name, serial);
    i.icon("ConnectionToggleRTS", s.rtsLamp);
    i.icon("ConnectionToggleDTR", s.dtrLamp);
    // A closed port is tested first, so a break flag that is still set can't light the lamp.
    i.icon("ConnectionToggleBreak", !s.portOpen    ? LEDdisabled()
                                    : s.breakIsSet ? LEDgreenON()
                                                   : LEDgreenOFF());
    i.caption("ConnectionFlushSerialPort", serial ? QStringLiteral("&Flush Serial Port")
                                                  : QStringLiteral("&Flush TCP Connection"));
    i.enable("ConnectionFlushSerialPort", s.portOpen);
}

void transfers(const TerminalMenuState &s, const Items &i)
{
    i.enable("ConnectionSendString");
    i.enable("ConnectionSendFiles", s.portOpen);
    // Sending again needs the whole earlier list on disk: one missing or empty path out of five is
    // enough to withhold it. An empty list would pass the loop untouched, hence the test here.
    bool again = s.portOpen && !s.sentFiles.isEmpty();
    for (const QString &file : s.sentFiles) {
        if (file.isEmpty() || !QFileInfo::exists(file)) {
            again = false;
            break;
        }
    }
    i.enable("ConnectionSendAgain", again);
    i.enable("ConnectionReceiveFiles", s.portOpen);
    i.enable("ConnectionReceiveAgain",
             s.portOpen && !s.receiveFolder.isEmpty() && QFileInfo::exists(s.receiveFolder));
}

void capture(const TerminalMenuState &s, const Items &i)
{
    i.enable("ConnectionCapturetoTextfile");
    // With no capture open, Stop and Pause are not enabled and so stay disabled.
    if (!s.captureOpen) {
        i.caption("CapturetoTextfileStart", QStringLiteral("Start..."));
        i.enable("CapturetoTextfileStart");
        i.enable("CapturetoTextFileAppend");
        return;
    }
    i.caption("CapturetoTextfileStart", QStringLiteral("Resume"));
    i.enable("CapturetoTextfileStop");
    // The Start item doubles as Resume: a running capture offers Pause, a paused one Resume, never
    // both.
    i.enable(s.captureEnabled ? "CapturetoTextfilePause" : "CapturetoTextfileStart");
}

void views(const TerminalMenuState &s, const Items &i)
{
    i.check("ViewPlainText", s.viewerMode == 0);
    i.check("ViewHex", s.viewerMode == 1);
    i.check("ViewChart", s.viewerMode == 2);
    for (const char *name : {"ViewPlainText", "ViewHex", "ViewChart"})
        i.enable(name);
    const bool plain = s.viewerMode == 0;
    const bool chart = s.viewerMode == 2;
    // The separator shows only along with one of the two items that belong to a single view.
    i.show("sepView", plain || chart);
    i.show("ViewWrapText", plain);
    i.show("ViewZoomChart", chart);
    i.enable("ViewWrapText", plain);
    if (chart) {
        // The submenu itself must be enabled for Qt to open it.
        i.enable("ViewZoomChart");
        const bool traces = s.chartTraceCount > 0;
        i.enable("ZoomChartZoomAll", traces);
        // Zooming in needs a trace, zooming out a level above 1, and both need automatic limits on
        // their own axis. Fixed X limits therefore still leave Y zoomable.
        i.enable("ZoomChartZoominX", traces && s.chartXAutoLimits);
        i.enable("ZoomChartZoomoutX", s.zoomLevelX > 1 && s.chartXAutoLimits);
        i.enable("ZoomChartZoominY", traces && s.chartYAutoLimits);
        i.enable("ZoomChartZoomoutY", s.zoomLevelY > 1 && s.chartYAutoLimits);
    }
    i.check("ViewWrapText", s.wrapPlainText);
    i.check("ViewScroll", s.pauseDisplay);
    i.enable("ViewScroll");
    i.check("ViewTimeStamps", s.timeStamps);
    i.enable("ViewTimeStamps");
    i.caption("ViewRXBuffer", TerminalMenuEnabling::bufferCaption(s.rxLength, s.rxSize));
}

} // namespace

QString TerminalMenuEnabling::bufferCaption(qint64 length, qint64 size)
{
    // A size of 0 gives 0 instead of a division by zero. The cast drops the fraction: 2 of 3 bytes
    // show 66, and 999 of 1000 show 99.
    const qint64 percent = size > 0 ? qint64(double(length * 100) / double(size)) : 0;
    return QStringLiteral("Rcv Buffer: %1% full").arg(percent);
}

// Nothing is reset here, so the items must already be disabled. The helpers touch separate items,
// which leaves their order free.
void TerminalMenuEnabling::apply(const TerminalMenuState &state, Menu &bar)
{
    const Items items(bar);
    fileAndEdit(state, items);
    connection(state, items);
    transfers(state, items);
    capture(state, items);
    items.enable("MacrosManageMacros");
    views(state, items);
}

// These are names to bind, not the set enabled above: EditPaste is listed but not enabled here,
// while ViewZoomChart is enabled but not listed.
const QStringList &TerminalMenuEnabling::handledItems()
{
    static const QStringList names = {
        "FileCloseWindow",
        "FileSave",
        "FileSaveAs",
        "FileSaveAsDefault",
        "FileOpenSettingsLocation",
        "FilePrint",
        "FilePageSetup",
        "EditCopy",
        "EditPaste",
        "EditSelectAll",
        "FindFind",
        "FindFindNext",
        "ConnectionConnect",
        "ConnectionOptions",
        "ConnectionResetPort",
        "ConnectionSendBreak",
        "ConnectionFlushSerialPort",
        "ConnectionToggleRTS",
        "ConnectionToggleDTR",
        "ConnectionToggleBreak",
        "ConnectionSendString",
        "ConnectionSendFiles",
        "ConnectionSendAgain",
        "ConnectionReceiveFiles",
        "ConnectionReceiveAgain",
        "CapturetoTextfileStart",
        "CapturetoTextFileAppend",
        "CapturetoTextfilePause",
        "CapturetoTextfileStop",
        "MacrosManageMacros",
        "ViewPlainText",
        "ViewHex",
        "ViewChart",
        "ViewWrapText",
        "ZoomChartZoominX",
        "ZoomChartZoomoutX",
        "ZoomChartZoominY",
        "ZoomChartZoomoutY",
        "ZoomChartZoomAll",
        "ViewScroll",
        "ViewTimeStamps",
        "EditClearData",
    };
    return names;
}
