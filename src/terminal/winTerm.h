/*
 * Declares the state and the interface of one terminal window. While the form is built, its
 * controls are entered in a private registry, from which accessors fetch them by name, and by
 * index where several share a name. Control events arrive at handler methods that receive the
 * sender. Settings and running state are public fields, so outside code can change them without
 * any method of the window running, while the changed flag is private and goes through its setter.
 * Menu commands come in through the MenuClient overrides.
 */
#pragma once

#include "app/PreferencesNew.h"
#include "menus/MenuClient.h"
#include "terminal/SetMember.h"
#include "terminal/WindowBound.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

// Pointers and references need just these names. A source that calls into one of the classes has
// to include its header.
class CircularStringBuffer;
class DataConnection;
class LED;
class NewBevelButton;
class NewEditField;
class ProgressWheel;
class QAction;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPainter;
class QScrollBar;
class QTableWidget;
class QTextEdit;
class QToolBar;
class ToolButtonCanvas;
class TransmitThread;
class BetterToolbarButton;
// Returned by value below, which a declaration allows for an incomplete type; a caller needs the
// full definition.
struct TerminalMenuState;
struct StatusInputs;
class QPoint;

// One terminal window: one connection, its data views, the line-entry row and the status bar.
// The window's public fields are its settings and running state; other parts of the program reach
// its controls only through the accessors named after them.
class winTerm : public QMainWindow, public MenuClient
{
    Q_OBJECT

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

    // --- Control accessors (a control of another class than expected throws std::bad_cast) ---
    QToolBar *mWinTermToolBar() const;
    // The const on these accessors covers the window alone: the control they return can be changed
    // through the pointer.
    QTimer *ConnectionTimer() const;
    NewEditField *txtDataWrap() const;
    QLineEdit *txtLine() const;
    TransmitThread *txThread() const;
    QTableWidget *listData() const;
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
    // Several labels share this name, and the index picks one. The same holds for the other
    // accessors that take an index.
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
    // The way to change the flag from outside, as the field behind it is private.
    void setContentsChanged(bool changed);

    // --- Layout ---
    void SetTerminalMode(int mode);
    void Event_Resized();
    void Event_Resizing();
    void Event_ScaleFactorChanged();
    // The height of the line-entry row for the current input font: at least 22.
    int inputRowHeight() const;

    // --- Services of other parts that this window calls (placeholders until they are built) ---
    void ApplySettings(const QString &text);
    void ApplyPreferences();
    QString WindowTitle() const;
    // The one service in this group that a subclass can replace; calls made through a winTerm
    // pointer then reach the replacement.
    virtual bool SaveSettings(const QString &name, bool newFile, bool defaultFile);
    void DoSave();
    void StoreSession();
    void Disconnected(bool reconnect);
    void StopCapture();
    void GetBaudRates();
    void ConnectionTimerAction();
    void InitializeToolButtons();
    void ResetTXHistory();
    void SwitchViewerMode(int mode);
    // A different function from setRefreshInterval below: the names differ in the case of the
    // first letter alone, so a slip compiles without an error.
    void SetRefreshInterval(int interval);
    void ApplyFontSettings();
    void DoRefresh();
    int GetMaxNumHexChars() const;
    bool KeyPressed(const QString &key);
    void ProcessFileDrop(const QMimeData *item, Qt::DropAction action);
    void PasteText();
    bool PauseDisplay() const { return mPauseDisplay; }
    // The field behind it is public. Writing mPauseDisplay directly changes what PauseDisplay()
    // returns without running this setter.
    void setPauseDisplay(bool paused);
    int RefreshInterval() const { return mRefreshInterval; }
    // As with the pause setter, a direct write to mRefreshInterval goes past it.
    void setRefreshInterval(int interval);

    // --- Menus, toolbar and status bar (winTermMenus.cpp, winTermToolbar.cpp, winTermStatus.cpp) ---
    bool HandlesMenuItem(const QString &name) const override;
    bool MenuItemAction(const QString &name) override;
    void EnableMenuItems(Menu &bar) override;
    // Returned by value, so the result is a snapshot that does not follow later changes of the
    // window.
    TerminalMenuState menuState() const;
    void installMenuBar();
    void InitializeToolbar();
    void UpdateConnButtons();
    void UpdateCaptureButtons();
    void UpdateMacroButton();
    void UpdatePauseButtons();
    void UpdateTimeStampButtons();
    void UpdateViewButtons();
    // Takes the name of a button, not its label, since labels repeat: "Connect" is the label of
    // two buttons in the catalogue.
    BetterToolbarButton *toolButton(const QString &name) const;
    StatusInputs statusInputs() const;
    void SetStatusLabels();
    void SetLED(int index, bool on, bool force);
    // Builds the quick menu and pops it up at a screen point; the chosen entry is carried out.
    bool ShowQuickMenu(const QPoint &position);
    // Building the menu and carrying out a choice are separate steps, so either can be used
    // without popping up a menu.
    QMenu *buildQuickMenu();
    void quickMenuChosen(QAction *chosen);
    // A list of plain pointers deletes nothing. The buttons need another owner, such as the parent
    // given to ToolbarCatalogue::build.
    QList<BetterToolbarButton *> ToolBarButtons;
    // In the form that BetterToolBar::InitializeButtons reads. Counted from 0, the Space entries
    // stand at 3, 6 and 8 and FlexSpace at 11, so the spacers are named Space3, Space6, Space8 and
    // FlexSpace11.
    QString ToolbarConfig = QStringLiteral(
        "New,Open,Save,Space,Connect,Disconnect,Space,Options,Space,Clear,ViewMenu,FlexSpace,Help");
    bool ShowToolbar = true;
    bool ShowCaptureFileName = false;

    // --- Settings (stored in the settings file) ---
    QString PortName;
    int BaudRate = 9600;
    int DataBits = 3;
    int Parity = 0;
    int StopBits = 0;
    bool FlowControlCTS = false;
    bool FlowControlDTR = false;
    bool FlowControlXON = false;
    bool RTSDefaultState = true;
    bool DTRDefaultState = true;
    int ConnectionTimeout = 3;
    bool AutoReconnect = true;
    int AutoReconnectDelay = 100;
    bool ResetStatisticsWhenPortOpens = true;
    bool UseConnectionErrorNotifications = false;
    bool UseSoftwareSupportedFlowControl = true;
    bool BlockKeystrokesWhileFlowHalted = true;
    bool IgnoreFramingErrors = true;
    bool IgnoreBreakCondition = true;
    bool ErrorsLogToWindow = false;
    bool ErrorsLogToCaptureFile = false;
    bool PlayRXsound = false;
    bool RXDataTimeStamp = false;
    int RXDataTimeStampFormat = 0;
    QString RXDataTimeStampSeparator;
    bool CaptureTimeStamp = false;
    int CaptureTimeStampFormat = 0;
    bool CaptureFileStaysOpen = true;
    bool UseKeywordFormatting = false;
    int TerminalMode = 0;
    int ViewerMode = 0;
    // The starting value is set here without a call of setRefreshInterval.
    int mRefreshInterval = 100;
    bool KeepOnTop = false;
    PreferencesNew::WindowSettings WinPos{0, 0, 0, 0};
    bool ShowToolbarButtonLabels = false;
    bool PreventWindowClosure = false;
    bool AutoDisconnect = false;
    // A plain number: changing it does not by itself resize a buffer that RXBuffer already holds.
    int RXBufferSize = 10000;
    bool ConvertNonPrint = true;
    bool RemoveHighBit = true;
    int TABSpaces = 4;
    int FormatTABtextColumnWidth = 8;
    int ReplaceSpacesWithTABthreshold = 2;
    int RemoteEchoTimeout = 1000000;
    bool SaveTXHistory = true;
    bool ShowConnectionTimer = true;
    bool ShowRxTxByteCounts = true;
    QString TextFont;
    int TextFontSize = 0;
    // Zero until settings are applied; inputRowHeight still gives at least 22.
    int InputFontSize = 0;
    QColor TextFontColor = QColor(0, 0, 0);
    QColor TextBackgroundColor = QColor(255, 255, 255);
    QColor LocalEchoColor = QColor(0, 0, 255);
    bool ChartShowLegend = true;
    // The axes have separate switches and separate maxima, so one can be changed without touching
    // the other.
    bool ChartXAutoLimits = true;
    bool ChartYAutoLimits = true;
    double ChartXLimitMax = 10.0;
    double ChartYLimitMax = 10.0;
    double ChartXAxisScaleRatio = 1.0;
    int ChartXDataColumn = 1;
    int ChartNoOfDatapoints = 1;
    QStringList TXHistory;
    // Text, which a settings file can hold. The live windows are kept as pointers in
    // ForwardSources and ForwardDestinations.
    QStringList ForwardTerminals;

    // --- Running state ---
    QString Document; // the settings file; empty when the window has none
    bool PortOpen = false;
    bool IsReconnect = false;
    bool LostPort = false;
    int PortCount = 0;
    QString CustomPortName;
    // No real rate is negative, so -1 cannot be confused with one.
    int CustomBaudrate = -1;
    QList<int> BaudRates;
    // A QDateTime is invalid until it is assigned, so test this and the next two before working
    // out a duration.
    QDateTime ConnectionTime;
    QDateTime DisconnectionTime;
    QDateTime TerminalRunTime;
    // Unsigned, so subtracting a larger number from a counter wraps to a huge value instead of
    // going negative.
    quint64 ByteCountRX = 0;
    quint64 ByteCountTX = 0;
    quint64 DataPointCount = 0;
    bool XOFFactive = false;
    // Separate from the CTS flag, so that ending one kind of halt leaves the other in force.
    bool TxFlowHaltedXOFF = false;
    bool TxFlowHaltedCTS = false;
    bool TxDataWaiting = false;
    bool BreakIsSet = false;
    bool RXDataAvailable = false;
    bool WaitingForRemoteEcho = false;
    bool CaptureEnabled = false;
    bool ioctlErrorOccured = false;
    bool SerialErrorOccured = false;
    bool ExpertMode = false;
    bool ScriptIsRunning = false;
    bool RefreshDisplay = false;
    QByteArray TxBuffer;
    // A count of its own: changing TxBuffer does not change it.
    int BytesLeftToSend = 0;
    int mLEDTX = 1;
    // Turns null by itself when the progress window is destroyed, so test it before each use.
    QPointer<QWidget> mWinSendProgress;
    int LastByteCount = 0;
    int LastSerialConnectionError = 0;
    QString LastConnectionErrorMessage;
    double GotRXerrStamp = 0;
    int ErrLEDduration = 1000;
    QString winTitle;
    int CurScrollPos = 0;
    // Differs from the starting 0 of CurScrollPos, so a first comparison of the two finds a
    // change.
    int LastScrollPos = -1;
    int PreviousScrollPos = 0;
    int GraphZoomLevelX = 1;
    int GraphZoomLevelY = 1;
    // Lies before the first entry, so it must be checked before it is used as an index into
    // TXHistory.
    int TXHistoryIndex = -1;
    // TXHistory is an ordinary list and does not enforce this limit; code that adds to it has to.
    int MaxTXHistorySize = 31;
    QString CurrentLine;
    int HexBytesPerLine = 16;
    int numHexChars = 16;
    bool DisplayON = true;
    bool mPauseDisplay = false;
    bool mAppQuitting = false;
    bool isClosing = false;
    // The empty braces set the elements to zero. Without them this array and the three below would
    // start with undefined values.
    std::array<double, 4> GraphLimits{};
    std::array<double, 4> ZoomLimits{};
    std::array<double, 2> HexColumnWidths{};
    std::array<int, 2> HexCharClicked{};
    // Null until a buffer is assigned. Whoever copies the pointer keeps that buffer alive, even
    // after the window has switched to another one.
    std::shared_ptr<CircularStringBuffer> RXBuffer;
    // An entry turns null when its window is destroyed but stays in the list, so loops must skip
    // nulls and the size can exceed the number of open windows.
    QList<QPointer<QWidget>> SendStringWindows;
    // Weak pointers, so two windows that forward to each other do not keep one another alive.
    QList<QPointer<winTerm>> ForwardSources;
    QList<QPointer<winTerm>> ForwardDestinations;

    // --- Event handlers (bound by the form; their behaviour belongs to the parts named) ---
    // Toolbar and menus
    void mWinTermToolBar_Action(QToolBar *toolBar, QAction *item);
    // Here item is the toolbar button and chosen the entry picked from its menu.
    void mWinTermToolBar_DropDownMenuAction(QToolBar *toolBar, QAction *item, QAction *chosen);
    void mWinTermToolBar_Open(QToolBar *toolBar);
    // Connection and timers
    void ConnectionTimer_Action(QTimer *timer);
    void DeviceMonitor_Action(QTimer *timer);
    void tPort_DataReceived(DataConnection *connection);
    void tPort_Error(DataConnection *connection, int errorNumber);
    void tPort_LineStateChanged(DataConnection *connection, int changedLines);
    void tPort_Connected(DataConnection *connection);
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
    // Qt widgets may be touched from the main thread alone, so any part of this or the macro
    // handler that runs on a worker thread has to hand widget changes over.
    void txThread_Run(TransmitThread *thread);
    void txMacroThread_Run(TransmitThread *thread);
    void btnHistory_MenuSelected(NewBevelButton *button, QAction *chosen);
    bool btnHistory_MouseDown(NewBevelButton *button, int x, int y);
    // Hex view
    bool listData_CellTextPaint(QTableWidget *list, QPainter &g, int row, int column, int x, int y);
    bool listData_CellBackgroundPaint(QTableWidget *list, QPainter &g, int row, int column);
    bool listData_CellClick(QTableWidget *list, int row, int column, int x, int y);
    void listData_DropObject(QTableWidget *list, const QMimeData *item, Qt::DropAction action);
    bool listData_KeyDown(QTableWidget *list, const QString &key);
    bool listData_MouseDown(QTableWidget *list, int x, int y);
    void listData_Open(QTableWidget *list);
    bool listData_MouseWheel(QTableWidget *list, int x, int y, int deltaX, int deltaY);
    void listData_MouseDrag(QTableWidget *list, int x, int y);
    void listData_DoubleClick(QTableWidget *list);
    void listData_MouseUp(QTableWidget *list, int x, int y);
    bool listData_ContextualMenuAction(QTableWidget *list, QAction *chosen);
    bool listData_ConstructContextualMenu(QTableWidget *list, QMenu *menu, int x, int y);
    // Hidden canvas and raster view
    bool InvisibleCanvas_MouseDown(QWidget *canvas, int x, int y);
    void cvData_Open(QWidget *canvas);
    void cvData_Paint(QWidget *canvas, QPainter &g);
    void cvData_ScaleFactorChanged(QWidget *canvas);
    bool cvData_KeyDown(QWidget *canvas, const QString &key);
    void cvData_DropObject(QWidget *canvas, const QMimeData *item, Qt::DropAction action);
    // Chart
    void figData_Open(QWidget *figure);
    void figData_MouseMove(QWidget *figure, int x, int y);
    void figData_MouseDownFigure(QWidget *figure, int x, int y);
    bool figData_MouseDown(QWidget *figure, int x, int y);
    bool figData_KeyDown(QWidget *figure, const QString &key);
    void figData_DropObject(QWidget *figure, const QMimeData *item, Qt::DropAction action);
    bool figData_ConstructContextualMenu(QWidget *figure, QMenu *menu, int x, int y);
    bool figData_ContextualMenuAction(QWidget *figure, QAction *chosen);
    bool figData_MouseWheel(QWidget *figure, int x, int y, int deltaX, int deltaY);
    void figScrollX_ValueChanged(QScrollBar *bar);
    void figScrollY_ValueChanged(QScrollBar *bar);
    // Status bar
    bool labTX_MouseDown(QLabel *label, int x, int y);
    void labTX_MouseUp(QLabel *label, int x, int y);
    bool LEDTX_MouseDown(LED *lamp, int x, int y);
    void LEDTX_MouseUp(LED *lamp, int x, int y);
    // One handler serves the whole set of labels, so it gets the set member and not a bare QLabel.
    // The lamp handlers below do the same.
    bool labLineStat_MouseDown(labLineStatMember *label, int x, int y);
    void labLineStat_MouseUp(labLineStatMember *label, int x, int y);
    bool LEDStat_MouseDown(LEDStatMember *lamp, int x, int y);
    void LEDStat_MouseUp(LEDStatMember *lamp, int x, int y);
    void popStatus_Action(ToolButtonCanvas *button);

signals:
    // Raised after each handler call that the tests and later parts may observe.
    void handlerCalled(const QString &name, QObject *sender, int index);

protected:
    // Qt also brings close requests from the window frame here. The window stays open if the event
    // is ignored, so a refusal has to be passed on through the event.
    void closeEvent(QCloseEvent *event) override;
    // Qt also sends this when the window is first shown, so it does not prove that the user
    // changed the size.
    void resizeEvent(QResizeEvent *event) override;
    // Can run more than once, for example after the window was minimised, so work meant for the
    // first showing needs a guard.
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
    // The wrap flag lets one builder make both plain-text views.
    void createDataView(const QString &name, bool wrap);
    void createLineEntry();
    void createHexView();
    void createHiddenControls();
    void createConnection();
    void createRasterView();
    void createChart();
    void createChartScrollBars();
    // The transmit flag tells the TX label and lamp from the RX pair, so both can be built by the
    // same code.
    void createActivityPair(const QString &labelName, const QString &lampName, bool transmit);
    void createLineLabel(int index);
    void createLineLamp(int index);
    void createLinePair(int index);
    void createStatusLabel(int index);
    void createQuickMenuButton();
    void createHistoryButton();
    // The default of -1 stands for a control that is not part of a set, as in registeredControl.
    QWidget *formWidget(const QString &name, int index = -1) const;
    QLayout *statusRow(QWidget *text, QWidget *middle, int middleGap, const QString &lamp,
                       const QString &label, const std::array<int, 3> &lines) const;
    void noteHandler(const QString &name, QObject *sender, int index = -1);
    // A template: a source that calls it needs its body in view, or an explicit instantiation for
    // that type.
    template<class T>
    T *control(const char *name, int index = -1) const;

    // The key is a single string, so members of a set stay apart just if the index is part of it.
    // The pointers are plain and do not turn null when a control is destroyed.
    QHash<QString, QObject *> mControls;
    // A QHash has no fixed order, so the order of creation is kept separately here.
    QList<QObject *> mCreationOrder;
    // Writing it directly would leave out Event_ContentsChanged.
    bool mContentsChanged = false;
    bool mQuitRequest = false;
    bool mWatchingScreen = false;
};
