#pragma once

#include "menus/MenuClient.h"
#include "terminal/DialogMemory.h"
#include "terminal/SetMember.h"
#include "terminal/TerminalWindowClients.h"
#include "terminal/WindowBound.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class DataConnection;
struct ChartSettings;
class LED;
class NewBevelButton;
class HexView;
class NewEditField;
class ProgressWheel;
class QAction;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QScrollBar;
class QTextEdit;
class QTimer;
class QToolBar;
class SettingsBinding;
class TerminalCore;
struct TerminalMenuState;
class ToolButtonCanvas;
class TransmitThread;
class WindowCapture;
class WindowChart;
class WindowConnection;
class WindowDataViews;
class WindowMacros;
class WindowOptionsHost;
class WindowPrinting;
class WindowReceive;
class WindowStatusBar;
class WindowToolbar;
class WindowTransfer;
class WindowTransmit;

// One terminal window: the widgets of its form (data views, line-entry row, status bar, toolbar)
// and the parts that do its work, each with its own state (connection, receive path, data views,
// transmit, macros, capture, printing and find, chart, transfers, status bar, toolbar, options).
// A terminal's settings and running state live in its TerminalCore and in those parts; other
// code reaches the window's controls through the accessors named after them.
class winTerm : public QMainWindow, public MenuClient, public TerminalWindowClients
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
    // The parts of the window, each with its own state.
    WindowToolbar &toolbar() const { return *mToolbar; }
    WindowOptionsHost &optionsHost() const { return *mOptionsHost; }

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
    // Every handler of the form reports its call here (handlerCalled).
    void noteHandler(const QString &name, QObject *sender, int index = -1);

    // --- The window's parts, each with its own state ---
    WindowConnection &connection() const { return *mConnection; }
    WindowStatusBar &statusBar() const { return *mStatusBar; }
    WindowTransmit &transmit() const { return *mTransmit; }
    WindowMacros &macros() const { return *mMacros; }
    WindowCapture &capture() const { return *mCapture; }
    WindowPrinting &printing() const { return *mPrinting; }
    WindowChart &chart() const { return *mChart; }
    WindowTransfer &transfer() const { return *mTransfer; }

    // --- Lifecycle ---
    void Event_Open();
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    void Event_ContentsChanged();
    void UpdateWindowPos();
    QString WindowTitle() const override;
    // Closes the window through its close request; appQuitting marks a close by the quitting
    // application. Returns whether the window closed.
    bool Close(bool appQuitting = false);
    // A window's question before it closes waits for its answer (any window's): what a transfer
    // reports meanwhile waits for the answer, so that no box covers the question.
    static bool closeQuestionWaiting();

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

    // --- The views: viewer mode, redraw, pause and fonts (winTermViews.cpp) ---
    void SwitchViewerMode(int mode);
    void SetRefreshInterval(int interval);
    void ApplyFontSettings();
    void DoRefresh() override;
    bool PauseDisplay() const { return mPauseDisplay; }
    void setPauseDisplay(bool paused);

    // --- Menus and the status bar's quick menu (winTermMenus.cpp, winTermQuickMenu.cpp) ---
    bool HandlesMenuItem(const QString &name) const override;
    bool MenuItemAction(const QString &name) override;
    void EnableMenuItems(Menu &bar) override;
    TerminalMenuState menuState() const;
    void installMenuBar();
    // Builds the quick menu and pops it up at a screen point; the chosen entry is carried out.
    bool ShowQuickMenu(const QPoint &position);
    QMenu *buildQuickMenu();
    void quickMenuChosen(QAction *chosen);
    int connectionType() const; // 0 serial, 1 TCP, 2 null device
    void DoTimestamps(bool on);

    // --- The find dialogs' search, kept by the printing part (FindClient) ---
    void DoFind() override;
    FindState &findState() override;
    std::optional<QString> findTitle() const override;

    // --- The chart dialogs' view of the chart, kept by the chart part (ChartClient) ---
    void ZoomGraph(int kind, bool restore) override;
    ChartSettings &chartProperties() override;
    // --- The transfer windows' view of the transfer part (TransferClient) ---
    FileTransferState &fileTransfer() override;
    int transferMode() const override;
    void setTransferMode(int mode) override;
    // The quick menu's connection dialogs (custom port, TCP endpoint); they open over the window
    // and apply their result when they close (winTermValueDialogs.cpp).
    void ShowCustomPortDialog();
    void ShowTCPconfigDialog();

    // --- Settings, settings files and sessions (winTermSettings.cpp, winTermSettingsFile.cpp) ---
    // Every setting by key, held in the core's settings; the few whose reading or setting acts on
    // the window (toolbar, line history, refresh, position) are bound to it.
    SettingsBinding &settings();
    void ApplySettings(const QString &text);
    void ApplyPreferences() override;
    virtual bool SaveSettings(const QString &name, bool newFile, bool defaultFile);
    void DoSave();
    void StoreSession();
    int RefreshInterval() const;
    void setRefreshInterval(int interval);
    bool keepOnTop() const;
    QString RetrieveSettings(bool omitWindowPos, bool omitPort);
    bool ParameterExists(const QString &name);
    // Sets one setting as the automation request does: only keys the settings text knows.
    bool SetParameter(const QString &name, const QString &value);
    bool LoadSettings(const QString &file, bool defaultsOnly);
    // Gives the receive buffer a new capacity (at least 1 byte, its newest bytes kept); when the
    // memory cannot be had it warns and keeps the old one. Returns the capacity it now has.
    qint64 ResizeRXBuffer(qint64 size);
    bool IsATempDocument() const;
    // --- The macro list as the macro manager sees it (kept by macros()) ---
    QStringList TxMacros() const override;
    void setTxMacros(const QStringList &entries) override;
    // What the window's dialogs remember between openings.
    DialogMemory &dialogMemory() { return mDialogs; }
    const DialogMemory &dialogMemory() const { return mDialogs; }

    // --- Running state ---
    bool appQuitting() const { return mAppQuitting; }
    bool isClosing() const { return mClosing; }

    // --- Receive path and data views (WindowReceive.h, WindowDataViews.h) ---
    WindowReceive &receive() const { return *mReceivePath; }
    WindowDataViews &dataViews() const { return *mDataViews; }

    // --- Connection options ---
    // Opens the connection-options dialog (winTermOptions.cpp): blocking the caller while a
    // settings file is loaded (modal), else as a sheet the window goes on beside.
    void DoOptions(bool modal);
    // "Font Settings...": the options dialog, not modal, on its Fonts page.
    void ShowFontSettings();
    // Shows the page of the open options dialog that has this name, when it has one.
    void showOptionsPage(const QString &pageName);

    // --- Automation (winTermAutomation.cpp) ---
    // Redraws the current view once on the next pass of the event loop however often it is asked
    // for in this pass.
    void DoRefreshLater();

signals:
    // Raised after each handler call; tests follow the window's handlers through it.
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
    void moveViewCycleShortcut(int mode);
    // Settings files
    void startActionsOnOpen(bool defaultsOnly, bool portReady);
    void tellDefaultsSaved(const QString &path);
    template<class T>
    T *control(const char *name, int index = -1) const;

    std::unique_ptr<TerminalCore> mCore;
    std::unique_ptr<WindowToolbar> mToolbar;
    std::unique_ptr<WindowOptionsHost> mOptionsHost;
    std::unique_ptr<WindowConnection> mConnection;
    std::unique_ptr<WindowStatusBar> mStatusBar;
    std::unique_ptr<WindowTransmit> mTransmit;
    std::unique_ptr<WindowMacros> mMacros;
    std::unique_ptr<WindowReceive> mReceivePath;
    std::unique_ptr<WindowDataViews> mDataViews;
    std::unique_ptr<WindowCapture> mCapture;
    std::unique_ptr<WindowPrinting> mPrinting;
    std::unique_ptr<WindowChart> mChart;
    std::unique_ptr<WindowTransfer> mTransfer;
    DialogMemory mDialogs;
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

    bool mPauseDisplay = false;
    bool mAppQuitting = false;
    bool mClosing = false;
};
