/*
 * Builds a terminal window, takes it down again, and finds its controls by name. The constructor
 * makes the parts first, then the controls, and shows the window last. While the form is built,
 * registerControl files each control under a text key; the typed accessors go through control(),
 * which asks a cache, then the registry, and checks the class. Those accessors give null before
 * their control is registered, so callers running early must allow for it. The calls made by
 * dialogs are passed on to the part or the core that holds the state, and nothing is copied here.
 */
#include "terminal/window/winTerm.h"

#include "charts/ChartSettings.h"
#include "common/WindowPlacement.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "stores/TerminalStore.h"
#include "terminal/ProgressWheel.h"
#include "terminal/StatusTexts.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowFrontEnd.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"
#include "transfer/FileTransferState.h"
#include "transmit/TransmitThread.h"

#include "terminal/HexView.h"
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <typeinfo>

// Null comes back only for a null owner. An owner of another class throws instead, so a wrong
// parent cannot pass for a missing one.
winTerm *WindowBoundDetail::ownerAsWindow(QWidget *owner)
{
    if (!owner)
        return nullptr;
    auto *window = qobject_cast<winTerm *>(owner);
    if (!window)
        throw std::bad_cast();
    return window;
}

// The parts are made in the order of their declaration in the header, and mControls is declared
// after them. A part's constructor may therefore keep the window reference, but must not look up a
// control through it: the registry does not exist yet.
winTerm::winTerm(QWidget *parent)
    : QMainWindow(parent)
    , mCore(std::make_unique<TerminalCore>())
    , mToolbar(std::make_unique<WindowToolbar>(*this))
    , mOptionsHost(std::make_unique<WindowOptionsHost>(*this))
    , mConnection(std::make_unique<WindowConnection>(*this))
    , mStatusBar(std::make_unique<WindowStatusBar>(*this))
    , mTransmit(std::make_unique<WindowTransmit>(*this))
    , mMacros(std::make_unique<WindowMacros>(*this))
    , mReceivePath(std::make_unique<WindowReceive>(*this))
    , mDataViews(std::make_unique<WindowDataViews>(*this))
    , mCapture(std::make_unique<WindowCapture>(*this))
    , mPrinting(std::make_unique<WindowPrinting>(*this))
    , mChart(std::make_unique<WindowChart>(*this))
    , mTransfer(std::make_unique<WindowTransfer>(*this))
{
    mCore->setFrontEnd(std::make_unique<WindowFrontEnd>(*this));
    // Reads by automation leave less to show: one redraw on the next pass of the event loop.
    connect(mCore.get(), &TerminalCore::RXBufferTaken, this, &winTerm::DoRefreshLater);
    // The window deletes itself once a close is accepted, so it must be created with new, and a
    // plain pointer to it is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    buildArrangement();
    runControlOpenHandlers();
    Event_Open();
    // Stored settings may move it later; until then it takes the next place of the cascade.
    WindowPlacement::cascadeNext(this);
    show();
}

// However it ends (closed, or dropped after a failed load), a destroyed window leaves the
// registry before any part of it is gone.
winTerm::~winTerm()
{
    // While the application shuts down the state or its store may be gone already; then there is
    // no registry left to leave.
    if (AppState *app = AppState::instance(); app && app->mTerminalStore)
        app->mTerminalStore->RemoveWindow(this);
    // The parts go before the controls do: nothing a control says while it is taken down may
    // reach a part that is gone.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

QStringList winTerm::TxMacros() const
{
    return macros().TxMacros();
}

void winTerm::setTxMacros(const QStringList &entries)
{
    macros().setTxMacros(entries);
}

namespace {
// A negative index means a single control: "txtLine" stays "txtLine", while "labStatus" with index
// 2 becomes "labStatus(2)". Member 0 of a set is "labStatus(0)", which is not the plain name.
QString registryKey(const QString &name, int index)
{
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}
} // namespace

// The control must not be null. The registry keeps plain pointers and owns nothing.
void winTerm::registerControl(const QString &name, int index, QObject *control)
{
    const QString key = registryKey(name, index);
    // A name the control already carries is kept, so its object name can differ from its key.
    if (control->objectName().isEmpty())
        control->setObjectName(key);
    // A second control under the same key takes the place of the first, which then also leaves the
    // creation order.
    if (QObject *previous = mControls.value(key); previous && previous != control)
        mCreationOrder.removeAll(previous);
    mControls.insert(key, control);
    // Cache entries are keyed by address and cannot be matched to this name, so all are dropped;
    // otherwise an accessor could go on returning the replaced control.
    mControlCache.clear();
    mCreationOrder.append(control);
}

QObject *winTerm::registeredControl(const QString &name, int index) const
{
    return mControls.value(registryKey(name, index));
}

// Null means nothing is registered under the name; a control of another class throws. The cast
// needs the full class of T, which is why the control headers are included above, and the
// accessors must stay in this file because the template is defined only here.
template<class T>
T *winTerm::control(const char *name, int index) const
{
    // The key is the address of the text, not its content, so name must be a literal. A buffer
    // reused for another name would find the earlier control.
    const std::pair key(reinterpret_cast<quintptr>(name), index);
    QObject *found = mControlCache.value(key);
    // A miss is not stored, so a control registered later is still found.
    if (!found) {
        found = registeredControl(QString::fromLatin1(name), index);
        if (!found)
            return nullptr;
        mControlCache.insert(key, found);
    }
    // The cache holds plain QObject pointers, so the class is checked on a cache hit too.
    auto *typed = dynamic_cast<T *>(found);
    if (!typed)
        throw std::bad_cast();
    return typed;
}

QToolBar *winTerm::mWinTermToolBar() const
{
    return control<QToolBar>("mWinTermToolBar");
}
QTimer *winTerm::ConnectionTimer() const
{
    return control<QTimer>("ConnectionTimer");
}
NewEditField *winTerm::txtDataWrap() const
{
    return control<NewEditField>("txtDataWrap");
}
QLineEdit *winTerm::txtLine() const
{
    return control<QLineEdit>("txtLine");
}
TransmitThread *winTerm::txThread() const
{
    return control<TransmitThread>("txThread");
}
HexView *winTerm::listData() const
{
    return control<HexView>("listData");
}
NewEditField *winTerm::txtDataNoWrap() const
{
    return control<NewEditField>("txtDataNoWrap");
}
QWidget *winTerm::InvisibleCanvas() const
{
    return control<QWidget>("InvisibleCanvas");
}
QTextEdit *winTerm::PrintArea() const
{
    return control<QTextEdit>("PrintArea");
}
DataConnection *winTerm::tPort() const
{
    return control<DataConnection>("tPort");
}
QTimer *winTerm::DeviceMonitor() const
{
    return control<QTimer>("DeviceMonitor");
}
QWidget *winTerm::cvData() const
{
    return control<QWidget>("cvData");
}
QWidget *winTerm::figData() const
{
    return control<QWidget>("figData");
}
TransmitThread *winTerm::txMacroThread() const
{
    return control<TransmitThread>("txMacroThread");
}
QScrollBar *winTerm::figScrollX() const
{
    return control<QScrollBar>("figScrollX");
}
QScrollBar *winTerm::figScrollY() const
{
    return control<QScrollBar>("figScrollY");
}
QLabel *winTerm::labTX() const
{
    return control<QLabel>("labTX");
}
LED *winTerm::LEDTX() const
{
    return control<LED>("LEDTX");
}
// An index outside the registered set gives null, and a negative one looks up the plain name.
QLabel *winTerm::labLineStat(int index) const
{
    return control<QLabel>("labLineStat", index);
}
LED *winTerm::LEDStat(int index) const
{
    return control<LED>("LEDStat", index);
}
QLabel *winTerm::labStatus(int index) const
{
    return control<QLabel>("labStatus", index);
}
QLabel *winTerm::labRX() const
{
    return control<QLabel>("labRX");
}
LED *winTerm::LEDRX() const
{
    return control<LED>("LEDRX");
}
ProgressWheel *winTerm::wheelStatus() const
{
    return control<ProgressWheel>("wheelStatus");
}
ToolButtonCanvas *winTerm::popStatus() const
{
    return control<ToolButtonCanvas>("popStatus");
}
NewBevelButton *winTerm::btnHistory() const
{
    return control<NewBevelButton>("btnHistory");
}

void winTerm::noteHandler(const QString &name, QObject *sender, int index)
{
    emit handlerCalled(name, sender, index);
}

void winTerm::DoFind()
{
    printing().DoFind();
}

FindState &winTerm::findState()
{
    return printing().findState();
}

std::optional<QString> winTerm::findTitle() const
{
    return WindowTitle();
}

void winTerm::ZoomGraph(int kind, bool restore)
{
    chart().ZoomGraph(kind, restore);
}

// The reference leads to the core's own settings, so a change made through it is a change of the
// terminal's settings.
ChartSettings &winTerm::chartProperties()
{
    return core().settings().chart;
}

FileTransferState &winTerm::fileTransfer()
{
    return transfer().fileTransfer();
}

int winTerm::transferMode() const
{
    return transfer().transferMode();
}

void winTerm::setTransferMode(int mode)
{
    transfer().setTransferMode(mode);
}
