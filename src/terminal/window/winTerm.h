#pragma once

#include "charts/ChartZoomState.h"
#include "charts/TraceProperySet.h"
#include "menus/MenuClient.h"
#include "receive/KeywordFormatSet.h"
#include "stores/WindowSettings.h"
#include "terminal/DialogMemory.h"
#include "terminal/HexViewState.h"
#include "terminal/LineEntryState.h"
#include "terminal/SetMember.h"
#include "terminal/TerminalOptionsHost.h"
#include "terminal/TerminalWindowClients.h"
#include "terminal/ViewScroll.h"
#include "terminal/WindowBound.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <array>
#include <memory>

class CaptureWriter;
struct KeyContext;
struct KeyModifiers;
class DataConnection;
class Figure;
struct ChartSettings;
class LED;
class NewBevelButton;
class HexView;
class NewEditField;
class ProgressWheel;
class QAction;
class QTextCodec;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPainter;
class QPrinter;
class QScrollBar;
class QTextEdit;
class ReceiveState;
class QToolBar;
class SettingsBinding;
class TerminalCore;
class ToolButtonCanvas;
class TransmitThread;
class BetterToolbarButton;
struct TerminalMenuState;
class QPoint;
class TxMacroSession;
class TxSender;
class multiModem;
class WinConnOptions;
class WindowConnection;
class WindowStatusBar;
namespace Platform {
class CooperativeThread;
}

// One terminal window: one connection, its data views, the line-entry row and the status bar.
// The window's public fields are its settings and running state; other parts of the program reach
// its controls only through the accessors named after them.
class winTerm : public QMainWindow,
                public MenuClient,
                public TerminalWindowClients,
                public TerminalOptionsHost
{
    Q_OBJECT
    // Read by windows that open over terminals and must not open behind a floating one.
    Q_PROPERTY(bool KeepOnTop READ keepOnTop)

public:
    using _wrapper_ConnectionTimer = WindowBound<QTimer>;
    using _wrapper_DeviceMonitor = WindowBound<QTimer>;
    using _wrapper_tPort = WindowBound<DataConnection>;
    using _wrapper_btnHistory = WindowBound<NewBevelButton>;
    using labLineStatMember = SetMember<QLabel>;
    using LEDStatMember = SetMember<LED>;
    using labStatusMember = SetMember<QLabel>;

    // Builds the form and opens the window; it is shown at once.
    explicit winTerm(QWidget *parent = nullptr);
    ~winTerm() override;

    // The open terminal windows (those not closing), in the platform's order.
    static QList<winTerm *> TerminalWindows();
    // What the window shows and drives: its connection, data and settings.
    TerminalCore &core() const { return *mCore; }

    // --- What the options dialog sees of the window (winTermOptionsHost.cpp) ---
    QWidget *optionsWindow() override;
    TerminalCore &terminalCore() override;
    SettingsBinding &terminalSettings() override;
    DialogMemory &terminalDialogMemory() override;
    QStringList terminalTitles() const override;
    QPointer<WinConnOptions> &optionsDialog() override;
    QList<BetterToolbarButton *> toolbarButtons() const override;
    QToolBar *terminalToolBar() const override;
    DataConnection *terminalPort() const override;
    void readBaudRates() override;
    void applyFontSettings() override;
    void refreshStatusLabels() override;
    void rebuildToolbar() override;
    void pauseDisplay(bool paused) override;
    void applyTerminalMode(int mode) override;
    void applyPortOptions() override;

    // --- Control accessors (a control of another class than expected throws std::bad_cast) ---
    QToolBar *mWinTermToolBar() const;
    QTimer *ConnectionTimer() const;
    NewEditField *txtDataWrap() const;
    QLineEdit *txtLine() const;
    TransmitThread *txThread() const;
    HexView *listData() const;
    NewEditField *txtDataNoWrap() const;
    QWidget *InvisibleCanvas() const;
    QTextEdit *PrintArea() const;
    DataConnection *tPort() const;
    QTimer *DeviceMonitor() const;
    QWidget *cvData() const;
    QWidget *figData() const;
    TransmitThread *txMacroThread() const;
    QScrollBar *figScrollX() const;
    QScrollBar *figScrollY() const;
    QLabel *labTX() const;
    LED *LEDTX() const;
    QLabel *labLineStat(int index) const;
    LED *LEDStat(int index) const;
    QLabel *labStatus(int index) const;
    QLabel *labRX() const;
    LED *LEDRX() const;
    ProgressWheel *wheelStatus() const;
    ToolButtonCanvas *popStatus() const;
    NewBevelButton *btnHistory() const;

    // The object registered under a control's name (and set index), or nothing.
    QObject *registeredControl(const QString &name, int index = -1) const;

    // --- Lifecycle ---
    void Event_Open();
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    void Event_ContentsChanged();
    void UpdateWindowPos();
    // Closes the window through its close request; appQuitting marks a close by the quitting
    // application. Returns whether the window closed.
    bool Close(bool appQuitting = false);

    // The window's changed flag; every change of it runs Event_ContentsChanged.
    bool ContentsChanged() const { return mContentsChanged; }
    void setContentsChanged(bool changed) override;

    // --- Layout ---
    void SetTerminalMode(int mode);
    void Event_Resized();
    void Event_Resizing();
    void Event_ScaleFactorChanged();
    // The height of the line-entry row for the current input font: at least 22.
    int inputRowHeight() const;

    // --- Services of other parts that this window calls (placeholders until they are built) ---
    void ApplySettings(const QString &text);
    void ApplyPreferences() override;
    QString WindowTitle() const override;
    virtual bool SaveSettings(const QString &name, bool newFile, bool defaultFile);
    void DoSave();
    void StoreSession();
    void StopCapture();
    void InitializeToolButtons();
    void ResetTXHistory();
    void SwitchViewerMode(int mode);
    void SetRefreshInterval(int interval);
    void ApplyFontSettings();
    void DoRefresh() override;
    int GetMaxNumHexChars() const;
    HexViewState &hexView() { return mHexView; }
    const HexViewState &hexView() const { return mHexView; }
    bool KeyPressed(const QString &key);
    void ProcessFileDrop(const QMimeData *item, Qt::DropAction action);
    void PasteText();
    bool PauseDisplay() const { return mPauseDisplay; }
    void setPauseDisplay(bool paused);
    int RefreshInterval() const;
    bool keepOnTop() const;
    void setRefreshInterval(int interval);

    // --- Menus, toolbar and status bar (winTermMenus.cpp, winTermToolbar.cpp, winTermStatus.cpp)
    // ---
    bool HandlesMenuItem(const QString &name) const override;
    bool MenuItemAction(const QString &name) override;
    void EnableMenuItems(Menu &bar) override;
    TerminalMenuState menuState() const;
    void installMenuBar();
    void InitializeToolbar();
    // Light or dark icons and status colours for the palette now in force.
    void UpdateAppearance();
    void UpdateCaptureButtons();
    void UpdateMacroButton();
    void UpdateTimeStampButtons();
    void UpdateViewButtons();
    BetterToolbarButton *toolButton(const QString &name) const;
    // Builds the quick menu and pops it up at a screen point; the chosen entry is carried out.
    bool ShowQuickMenu(const QPoint &position);
    QMenu *buildQuickMenu();
    void quickMenuChosen(QAction *chosen);
    int connectionType() const; // 0 serial, 1 TCP, 2 null device
    bool macroRunning() const;
    QString macroLabel() const;
    // Keeps the menu's first two items ("Manage Macros..." and its separator) and lists the
    // window's macros under them.
    void BuildMacrosMenu(QMenu *menu, bool shortcuts);
    void DoTimestamps(bool on);
    void ShowSendString();
    const QList<BetterToolbarButton *> &toolBarButtons() const { return mToolBarButtons; }

    // --- Printing and find (capture/winTermPrint.cpp, capture/winTermFind.cpp) ---
    // Prints the view shown; with the dialog flag the page setup (when none is held yet) and
    // the print dialog are asked first. False when cancelled or no printer could be opened.
    bool DoPrint(bool showDialog);
    // Edits the page setup that every window of the run prints with.
    bool DoPageSetup();
    // Page graphics (a painter on a paged device) and the page setup, which may be absent.
    void PrintPlain(QPainter *g, QPrinter *setup);
    void PrintPlain_New(QPainter *g, QPrinter *setup);
    void PrintHex(QPainter *g, QPrinter *setup);
    // Find opens the find dialog of the view shown; Find Next repeats the search one further.
    bool _FindFind_Action();
    bool _FindFindNext_Action();
    // One search step in the view shown: selects the match, or beeps.
    void DoFind() override;
    FindState &findState() override { return *mFind; }
    std::optional<QString> findTitle() const override;

    // --- Chart view (winTermCharts.cpp, charts/winTermChart*.cpp) ---
    // Rebuilds the chart from the received text, or keeps its traces while paused.
    void DisplayChart(const QByteArray &text, bool paused);
    // Zoom step codes: negative fit (restore: automatic limits on again), 0 out X, 1 in X,
    // 2 out Y, 3 in Y. Callers refresh afterwards.
    void ZoomGraph(int kind, bool restore) override;
    // One zoom step in or out on an axis, with its zoom level; false when nothing changed.
    bool ChartZoomStep(bool xAxis, bool zoomIn);
    // The chart's points as a TAB-separated table; copied to the clipboard.
    QString GetChartData(bool withTimeStamps);
    void DoCopyChartData(bool withTimeStamps);
    // Draws the chart over the whole page on a white background.
    void PrintGraph(QPainter *page);
    ChartSettings chartSettings() const;
    ChartSettings &chartProperties() override;
    ChartZoomState &chartZoom() { return mChartZoom; }
    const ChartZoomState &chartZoom() const { return mChartZoom; }
    // The chart control as the chart class (figData is the same control).
    Figure *chartFigure() const;
    int chartTraceCount() const;
    int chartFirstTracePoints() const;
    // --- File transfer (winTermTransfer.cpp, transfer/winTermTransferStatus.cpp) ---
    // The menu and toolbar commands: ask for the protocol and the files, or repeat the last.
    void DoSendFiles(bool again);
    void DoReceiveFiles(bool again);
    // Start a transfer without any question: files to send, or the target (a file for modes 1 to
    // 3, a folder for YMODEM). False when a transfer runs in this window already.
    bool SendFiles(const QStringList &sendFiles, int mode);
    bool ReceiveFiles(const QString &target, int mode);
    void FileXferStatusUpdateHandler(multiModem *sender, const QList<QVariantMap> &dictionaries);
    // From a transfer's start until its run has returned, the connection is the transfer's.
    bool transferActive() const;
    // The status of the window's current or last transfer (0 when it had none), and whether
    // one is running now.
    int FileXferStatus() const;
    bool FileXferRunning() const { return transferActive(); }
    FileTransferState &fileTransfer() override { return *mTransfer; }
    int transferMode() const override;
    void setTransferMode(int mode) override;
    // The quick menu's connection dialogs (custom port, TCP endpoint); they open over the window
    // and apply their result when they close (src/options/winTermValueDialogs.cpp).
    void ShowCustomPortDialog();
    void ShowTCPconfigDialog();

    // --- Settings text, settings files and sessions ---
    // Every setting by key: bound to the members below, the rest held in the binding itself.
    SettingsBinding &settings();
    QString RetrieveSettings(bool omitWindowPos, bool omitPort);
    bool ParameterExists(const QString &name);
    // Sets one setting as the automation request does: only keys the settings text knows.
    bool SetParameter(const QString &name, const QString &value);
    bool LoadSettings(const QString &file, bool defaultsOnly);
    // Gives the receive buffer a new capacity (at least 1 byte, its newest bytes kept); when the
    // memory cannot be had it warns and keeps the old one. Returns the capacity it now has.
    qint64 ResizeRXBuffer(qint64 size);
    bool IsATempDocument() const;
    // --- Transmit: the queue, the data thread and its progress window ---
    void Send(const QByteArray &data, bool allowLocalEcho = true, bool startNow = false,
              bool suppressProgress = false, bool skipAutoMacros = false);
    void StartTXthread();
    void KillTXthread();
    // Microseconds per character on the current connection (0 for the null device).
    TxSender *txSender() const { return mTxSender; }
    void createTransmitThread(const QString &name);
    bool LineModeKeyPressed(const QString &key);
    // Queues a file's content as it stands; an empty path reports that nothing could be opened.
    void SendTextFile(const QString &path);
    void UpdateLine();
    void mirrorHistory();
    const LineEntryState &lineEntry() const { return mLineEntry; }
    KeyContext transmitKeyContext() const;
    KeyModifiers currentKeyModifiers() const;
    // Runs a macro on the macro thread; dropped while another one is active.
    void DoTxMacro(const QString &macroText, const QString &label);
    void AbortMacro();
    TxMacroSession *txMacros() const { return mTxMacros; }

    // --- Macro list, macro manager and the actions on open (winTermMacros.cpp) ---
    // The window's macro entries (macro text, optionally a TAB and a label), in menu order.
    QStringList TxMacros() const override;
    void setTxMacros(const QStringList &entries) override;
    // Opens the macro manager on this window's macros.
    void ShowMacroManager();
    // Runs one macro entry: its macro text under its label.
    void DoTxMacroFromStr(const QString &entry);
    // Starts a capture without asking for a file, named after the settings file or "(Default)".
    void StartAutoCapture(bool defaultsOnly);
    // Shows the capture-file-name dialog as a sheet of the window, modal within it.
    void askCaptureFilename();
    DialogMemory &dialogMemory() { return mDialogs; }
    const DialogMemory &dialogMemory() const { return mDialogs; }

    // --- Running state ---
    QWidget *winSendProgress() const { return mWinSendProgress; }
    void setWinSendProgress(QWidget *window) { mWinSendProgress = window; }
    bool displayOn() const { return mDisplayOn; }
    void setDisplayOn(bool on) { mDisplayOn = on; }
    bool appQuitting() const { return mAppQuitting; }
    bool isClosing() const { return mClosing; }
    // The open send-string windows register and unregister themselves here.
    QList<QPointer<QWidget>> &sendStringWindows() { return mSendStringWindows; }
    const QList<QPointer<QWidget>> &sendStringWindows() const { return mSendStringWindows; }

    // --- Receive path and data views ---
    // Takes injected bytes plus everything the connection holds through the receive chain.
    void GetReceivedData(const QByteArray &text = QByteArray());
    // The same for text whose characters are bytes (0 to 255), as the tick and automation pass it.
    void GetReceivedData(const QString &text);
    // Injects bytes as if received (automation, forwarding); needs an open port.
    void Receive(const QByteArray &text);
    void DoBell(const QByteArray &data);
    void DoPlayRXSound();
    void DoEscClear(QByteArray &data, const QByteArray &code, bool clearView);
    void DoHomeDisplay();
    void DoXonXoff(const QByteArray &block);
    void DoLocalEcho(const QByteArray &data);
    void ForwardData(const QByteArray &data, const QString &kind);
    void DisplayData(const QByteArray &text);
    void DisplayPlain(const QByteArray &text);
    void DisplayHex(const QByteArray &text);
    void DisplayRaster(const QByteArray &text);
    // Styles the keyword rules' matches in the visible part of the plain text.
    void ApplyKeywordFormatting();
    void AppendTextData(const QByteArray &text);
    void ScrollTextArea();
    void DoClear();
    void DoPauseDisplay(bool value);
    // Stores a byte selection and, in the plain view, selects those characters.
    void ApplySelection(int first, int last);
    ViewScroll &viewScroll() { return mScroll; }
    const ViewScroll &viewScroll() const { return mScroll; }
    // The plain-text area in use, chosen by WrapPlainText.
    NewEditField *txtData() const;
    // Whether received blocks are appended to the plain view instead of redrawing it.
    bool usesDirectDisplay() const;

    // Decoder, styler, stamper and hold-back state kept between blocks; made on first use.
    ReceiveState &receiveState();

    // --- Connection options ---
    // Opens the connection-options dialog (src/options/winTermOptions.cpp): blocking the caller
    // while a settings file is loaded (modal), else as a sheet the window goes on beside.
    void DoOptions(bool modal);
    void UpdateConnButtons();
    void UpdatePauseButtons();
    void Capture(const QString &text, const QString &label, bool now);
    // The transmit threads as this code drives them (suspend, resume, state); the registered
    // controls unless a test plugged its own in here.
    Platform::CooperativeThread *transmitThread() const;
    Platform::CooperativeThread *macroThread() const;
    void setTxThreadHook(Platform::CooperativeThread *thread);
    void setTxMacroThreadHook(Platform::CooperativeThread *thread);

    // --- Capture, copy and save, context menus, font zoom, hex measures (winTermCapture.cpp,
    // winTermViews.cpp) ---
    void Capture(const QByteArray &data, const QString &label, bool immediate);
    // The transmit path's way in: what would open a dialog waits until the transmit step ends.
    void CaptureSent(const QByteArray &data, const QString &label, bool immediate);
    // Whether received chunks must pass the capture: it is enabled or waits for its start text.
    bool captureWatching();
    // Opens the capture file (appending or created anew) and starts capturing into it.
    bool StartCapture(const QString &file, bool append);
    void PauseCapture();
    void ResumeCapture();
    // Ask for a new capture file, or for an existing one to append to, and start capturing.
    void DoStartCapture();
    void DoAppendCapture();
    // "Brenvale Capture (title) 2026-12-12 11-13-25-123.txt"; the last digits are the
    // monotonic clock's milliseconds, not the wall clock's.
    static QString proposedCaptureName(const QString &title, const QDateTime &now, qint64 clockMs);
    CaptureWriter &captureWriter();
    void setCaptureDevice(std::shared_ptr<QIODevice> device);
    void writeCapture(const QByteArray &data, const QString &label, bool immediate);
    void failCapture();
    void reportCaptureError(const QString &title, const QString &explanation);
    // The millisecond digits of capture file names: a monotonic counter.
    static qint64 captureCounterMs();
    // The encoding the plain view reads received bytes in.
    QTextCodec *plainTextCodec() const;
    QByteArray GetHexSelection() const;
    void DoCopy();
    void SaveText(const QByteArray &text);
    bool ChangeFontSize(int view, int delta);
    // Select All of the Edit menu: in the hex view the whole buffer; elsewhere false, so the
    // focused control selects its own text.
    bool _EditSelectAll_Action();
    int ConvertListBoxPosToDataIndex(HexView *list, int x, int y, bool wide) const;
    bool PlainTextConstructContextMenu(NewEditField *area, QMenu *menu);
    void PlainTextContextMenuAction(NewEditField *area, QAction *chosen);
    bool HexViewConstructContextMenu(HexView *list, QMenu *menu);
    void HexViewContextMenuAction(HexView *list, QAction *chosen);
    // "Font Settings...": the options dialog, not modal, on its Fonts page.
    void ShowFontSettings();
    // Shows the page of the open options dialog that has this name, when it has one.
    void showOptionsPage(const QString &pageName);
    void ApplyTextSize();
    QString HexFont() const;
    int HexFontSize() const;
    bool CondenseLines() const;
    // Control with the wheel zooms a view's font instead of scrolling it.
    bool fontZoomWheel(int view, int delta);
    // The plain area's selection as a byte range of the receive buffer.
    void recordTextSelection(NewEditField *area);

    // --- Automation (automation/winTermAutomation.cpp) ---
    // Redraw the current view, or rebuild the toolbar, once on the next pass of the event loop
    // however often they are asked for in this pass.
    void DoRefreshLater();
    void InitializeToolbarLater();

    // --- Event handlers (bound by the form; their behaviour belongs to the parts named) ---
    // Toolbar and menus
    void mWinTermToolBar_Action(QToolBar *toolBar, QAction *item);
    void mWinTermToolBar_DropDownMenuAction(QToolBar *toolBar, QAction *item, QAction *chosen);
    void mWinTermToolBar_Open(QToolBar *toolBar);
    // Plain-text views (the wrapping and the non-wrapping one share the bodies)
    bool txtDataWrap_KeyDown(NewEditField *field, const QString &key);
    void txtDataWrap_DropObject(NewEditField *field, const QMimeData *item, Qt::DropAction action);
    void txtDataWrap_Open(NewEditField *field);
    bool txtDataWrap_ContextualMenuAction(NewEditField *field, QAction *chosen);
    bool txtDataWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int x, int y);
    bool txtDataWrap_MouseWheel(NewEditField *field, int x, int y, int deltaX, int deltaY);
    void txtDataWrap_SelChange(NewEditField *field);
    bool txtDataNoWrap_KeyDown(NewEditField *field, const QString &key);
    void txtDataNoWrap_DropObject(NewEditField *field, const QMimeData *item,
                                  Qt::DropAction action);
    void txtDataNoWrap_Open(NewEditField *field);
    bool txtDataNoWrap_ContextualMenuAction(NewEditField *field, QAction *chosen);
    bool txtDataNoWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int x, int y);
    bool txtDataNoWrap_MouseWheel(NewEditField *field, int x, int y, int deltaX, int deltaY);
    void txtDataNoWrap_SelChange(NewEditField *field);
    // Line entry and transmit
    void txtLine_TextChange(QLineEdit *field);
    void txtLine_Open(QLineEdit *field);
    bool txtLine_KeyDown(QLineEdit *field, const QString &key);
    void txThread_Run(TransmitThread *thread);
    void txMacroThread_Run(TransmitThread *thread);
    void btnHistory_MenuSelected(NewBevelButton *button, QAction *chosen);
    bool btnHistory_MouseDown(NewBevelButton *button, int x, int y);
    // Hex view
    bool listData_CellTextPaint(HexView *list, QPainter &g, int row, int column, int x, int y);
    bool listData_CellBackgroundPaint(HexView *list, QPainter &g, int row, int column);
    bool listData_CellClick(HexView *list, int row, int column, int x, int y);
    void listData_DropObject(HexView *list, const QMimeData *item, Qt::DropAction action);
    bool listData_KeyDown(HexView *list, const QString &key);
    bool listData_MouseDown(HexView *list, int x, int y);
    void listData_Open(HexView *list);
    bool listData_MouseWheel(HexView *list, int x, int y, int deltaX, int deltaY);
    void listData_MouseDrag(HexView *list, int x, int y);
    void listData_DoubleClick(HexView *list);
    void listData_MouseUp(HexView *list, int x, int y);
    bool listData_ContextualMenuAction(HexView *list, QAction *chosen);
    bool listData_ConstructContextualMenu(HexView *list, QMenu *menu, int x, int y);
    // Hidden canvas and raster view
    bool InvisibleCanvas_MouseDown(QWidget *canvas, int x, int y);
    void cvData_Open(QWidget *canvas);
    void cvData_Paint(QWidget *canvas, QPainter &g);
    void cvData_ScaleFactorChanged(QWidget *canvas);
    bool cvData_KeyDown(QWidget *canvas, const QString &key);
    void cvData_DropObject(QWidget *canvas, const QMimeData *item, Qt::DropAction action);
    // Chart
    void figData_Open(QWidget *figure);
    bool figData_MouseDown(QWidget *figure, int x, int y);
    bool figData_KeyDown(QWidget *figure, const QString &key);
    void figData_DropObject(QWidget *figure, const QMimeData *item, Qt::DropAction action);
    bool figData_ConstructContextualMenu(QWidget *figure, QMenu *menu, int x, int y);
    bool figData_ContextualMenuAction(QWidget *figure, QAction *chosen);
    bool figData_MouseWheel(QWidget *figure, int x, int y, int deltaX, int deltaY);
    void figScrollX_ValueChanged(QScrollBar *bar);
    void figScrollY_ValueChanged(QScrollBar *bar);
    // The parts that hold the window's connection and its status bar, each with its own state.
    WindowConnection &connection() const { return *mConnection; }
    WindowStatusBar &statusBar() const { return *mStatusBar; }
    // Raises handlerCalled; the parts' handlers report through it as the window's own do.
    void noteHandler(const QString &name, QObject *sender, int index = -1);

signals:
    // Raised after each handler call that the tests and later parts may observe.
    void handlerCalled(const QString &name, QObject *sender, int index);
    // The capture was started, paused, resumed or stopped; the capture buttons follow it.
    void captureStateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The form's registry; only the form writes it while it builds the window.
    void registerControl(const QString &name, int index, QObject *control);

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void buildArrangement();
    void runControlOpenHandlers();
    void createDataView(const QString &name, bool wrap);
    void createLineEntry();
    void createHexView();
    void createHiddenControls();
    void createConnection();
    void createRasterView();
    void createChart();
    void createChartScrollBars();
    void createActivityPair(const QString &labelName, const QString &lampName, bool transmit);
    void createLineLabel(int index);
    void createLineLamp(int index);
    void createLinePair(int index);
    void createStatusLabel(int index);
    void createQuickMenuButton();
    void createHistoryButton();
    QWidget *formWidget(const QString &name, int index = -1) const;
    QLayout *statusRow(QWidget *text, QWidget *middle, int middleGap, const QString &lamp,
                       const QString &label, const std::array<int, 3> &lines) const;
    void findBeep();
    void findInPlainView();
    void findInHexView();
    void moveViewCycleShortcut(int mode);
    // Settings files
    void startActionsOnOpen(bool defaultsOnly, bool portReady);
    bool startTransfer(int task, const QStringList &items, int mode);
    void reportTransferEnd(multiModem *transfer, const QString &text, int flags);
    void showTransferFailure(multiModem *transfer, const QString &text);
    void tellDefaultsSaved(const QString &path);
    template<class T>
    T *control(const char *name, int index = -1) const;

    std::unique_ptr<TerminalCore> mCore;
    std::unique_ptr<WindowConnection> mConnection;
    std::unique_ptr<WindowStatusBar> mStatusBar;
    QPointer<WinConnOptions> mWinConnOptions; // the options dialog open for the window
    TxSender *mTxSender = nullptr;
    TxMacroSession *mTxMacros = nullptr;
    std::shared_ptr<ReceiveState> mReceive;
    std::unique_ptr<FindState> mFind;
    std::unique_ptr<FileTransferState> mTransfer;
    ChartZoomState mChartZoom;
    ViewScroll mScroll;
    DialogMemory mDialogs;
    HexViewState mHexView;
    LineEntryState mLineEntry;
    // While above 0, ApplySettings leaves its toolbar rebuild to InitializeToolbarLater.
    int DeferToolbarRebuild = 0;
    QHash<QString, QObject *> mControls;
    // The accessors' look-ups by the address of their name literal: the ticks ask for the same
    // few controls many times a second, and a look-up by name builds a string each time.
    mutable QHash<std::pair<quintptr, int>, QObject *> mControlCache;
    QList<QObject *> mCreationOrder;
    bool mContentsChanged = false;
    bool mQuitRequest = false;
    bool mWatchingScreen = false;
    std::shared_ptr<SettingsBinding> mSettings; // made on first use
    bool mRefreshPending = false;
    bool mToolbarRebuildPending = false;

    QList<BetterToolbarButton *> mToolBarButtons;
    QPointer<QWidget> mWinSendProgress;
    bool mDisplayOn = true;
    bool mPauseDisplay = false;
    bool mAppQuitting = false;
    bool mClosing = false;
    QList<QPointer<QWidget>> mSendStringWindows;
    QPointer<Platform::CooperativeThread> mTxThreadHook;
    QPointer<Platform::CooperativeThread> mTxMacroThreadHook;
};
