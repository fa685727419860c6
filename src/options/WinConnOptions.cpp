/*
 * Builds the connection options dialog out of page objects and carries settings from a terminal to
 * the controls and back. The constructor copies the settings, creates the frame and pages, then
 * Event_Open fills the menus and SetGUI fills the pages. Controls live in a registry by name, and
 * the generated accessors look them up there, so a control must be registered before its accessor
 * is of use. OK runs GetGUI: the pages write into the copy, commitEdited passes the differences to
 * the terminal, and applyFinalActions makes the window and port follow. OK and Cancel both end in
 * done(), which detaches the dialog from the terminal once.
 */
#include "options/WinConnOptions.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "connection/TCPconfig.h"
#include "controls/HexField.h"
#include "controls/KeyText.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/DataHandlingPage.h"
#include "options/FileCapturePage.h"
#include "options/FontsPage.h"
#include "options/ForwardingPage.h"
#include "options/MacrosPage.h"
#include "options/MiscellaneousPage.h"
#include "options/OptionsForm.h"
#include "options/ReceivePage.h"
#include "options/SerialPortPage.h"
#include "options/TerminalPage.h"
#include "options/ToolbarPage.h"
#include "options/TransmitPage.h"
#include "stores/AppState.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

// The accessor's own name, turned into a string, is the registry key, so renaming an entry in the
// control list also changes the name its control must be registered under.
#define BRENVALE_OPTIONS_ACCESSOR(Class, Name)                                                     \
    Class *WinConnOptions::Name() const                                                            \
    {                                                                                              \
        return control<Class>(QStringLiteral(#Name));                                              \
    }
#define BRENVALE_OPTIONS_ARRAY_ACCESSOR(Class, Name)                                               \
    Class *WinConnOptions::Name(qint64 index) const                                                \
    {                                                                                              \
        return control<Class>(QStringLiteral(#Name), index);                                       \
    }
BRENVALE_OPTIONS_CONTROLS(BRENVALE_OPTIONS_ACCESSOR, BRENVALE_OPTIONS_ARRAY_ACCESSOR)
#undef BRENVALE_OPTIONS_ACCESSOR
#undef BRENVALE_OPTIONS_ARRAY_ACCESSOR

namespace {

const QStringList PageNames{"Serial Port",  "Terminal", "Data Handling", "Receive",
                            "File Capture", "Transmit", "Forwarding",    "Macros",
                            "Fonts",        "Toolbar",  "Miscellaneous"};

// A negative index means a control that stands alone: ("btnOK", -1) gives "btnOK", while
// ("cvSettings", 3) gives "cvSettings(3)".
QString registryKey(const QString &name, qint64 index)
{
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

} // namespace

// The steps depend on each other: Event_Open reads controls through their accessors, so it can run
// only after CreateControls has made all of them.
WinConnOptions::WinConnOptions(winTerm *terminal)
    : QDialog(terminal, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWinTerm(terminal)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Connection Options (%1)").arg(terminalTitle()));
    // The controls show the copy from the start: some draw samples as they are made.
    takeCopy();
    Layout();
    CreateControls();
    Event_Open();
}

WinConnOptions::~WinConnOptions() = default;

// SetGUI and GetGUI both walk this order, which is not the order of the page list: Forwarding (6)
// comes before File Capture (4), and Advanced (11) before Transmit (5). Each index from 0 to 11
// must appear exactly once, or a page is skipped or handled twice.
const std::array<int, 12> &WinConnOptions::pageOrder()
{
    static const std::array<int, 12> order{0, 1, 2, 3, 6, 4, 11, 5, 7, 8, 9, 10};
    return order;
}

// An unknown key gives a null pointer; InitializeCanvases relies on that to find the end of the
// canvases.
QWidget *WinConnOptions::controlByName(const QString &name, qint64 index) const
{
    return mControls.value(registryKey(name, index));
}

void WinConnOptions::registerControl(QWidget *control, const QString &name, qint64 index)
{
    const QString key = registryKey(name, index);
    mControls.insert(key, control);
    mCreationOrder << key;
}

QStringList WinConnOptions::controlNames() const
{
    return mCreationOrder;
}

void WinConnOptions::Layout()
{
    resize(510, 540);
    setSizeGripEnabled(false);
}

// All page objects exist before the first one is built. A page's index in mPages is also its row
// in the page list and its canvas number, so the three must be kept in step.
void WinConnOptions::CreateControls()
{
    createFrame();
    mPages[0] = std::make_unique<SerialPortPage>(*this);
    mPages[1] = std::make_unique<TerminalPage>(*this);
    mPages[2] = std::make_unique<DataHandlingPage>(*this);
    mPages[3] = std::make_unique<ReceivePage>(*this);
    mPages[4] = std::make_unique<FileCapturePage>(*this);
    mPages[5] = std::make_unique<TransmitPage>(*this);
    mPages[6] = std::make_unique<ForwardingPage>(*this);
    mPages[7] = std::make_unique<MacrosPage>(*this);
    mPages[8] = std::make_unique<FontsPage>(*this);
    mPages[9] = std::make_unique<ToolbarPage>(*this);
    mPages[10] = std::make_unique<MiscellaneousPage>(*this);
    mPages[11] = std::make_unique<AdvancedPage>(*this);
    OptionsForm form(*this);
    // The two build loops together cover each of the twelve pages once. Their order, with Help in
    // between, differs from the page numbers and decides the order in which controls are created.
    for (int n : {0, 1, 3, 5, 10, 8, 9, 4})
        page(n)->build(form);
    form.button(QStringLiteral("btnHelp"), QStringLiteral("Help..."),
                {this, {164, 500, 80, 20}, 14});
    connect(btnHelp(), &QPushButton::clicked, this, &WinConnOptions::btnHelp_Action);
    for (int n : {2, 7, 6, 11})
        page(n)->build(form);
    OptionsForm::finish(*this);
    // Runs last because it fetches the list, the buttons and every canvas through their accessors.
    layOutFrame();
}

void WinConnOptions::createFrame()
{
    OptionsForm form(*this);
    QTreeWidget *pages = form.list(QStringLiteral("lbPages"), 1, {this, {20, 14, 132, 506}, 0});
    pages->setSelectionMode(QAbstractItemView::SingleSelection);
    pages->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // These are the eleven ordinary rows; the twelfth, Advanced, is added by SetGUI in expert mode
    // only.
    for (const QString &name : PageNames)
        pages->addTopLevelItem(new QTreeWidgetItem({name}));
    connect(pages, &QTreeWidget::itemSelectionChanged, this, &WinConnOptions::lbPages_Change);
    QPushButton *ok =
        form.button(QStringLiteral("btnOK"), QStringLiteral("OK"), {this, {410, 500, 80, 20}, 1});
    ok->setDefault(true);
    QPushButton *cancel = form.button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                                      {this, {318, 500, 80, 20}, 2});
    connect(ok, &QPushButton::clicked, this, &WinConnOptions::btnOK_Action);
    connect(cancel, &QPushButton::clicked, this, &WinConnOptions::btnCancel_Action);
}

// The page list spans both rows of the left column. All twelve canvases share the one cell to its
// right, with the buttons below them.
void WinConnOptions::layOutFrame()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 9, 15, 20);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(7);
    lbPages()->setFixedWidth(132);
    grid->addWidget(lbPages(), 0, 0, 2, 1);
    // Every page keeps its room while hidden, so the dialog has one size whatever page it shows.
    for (int n = 0; n < 12; ++n) {
        QSizePolicy policy = cvSettings(n)->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        cvSettings(n)->setSizePolicy(policy);
        grid->addWidget(cvSettings(n), 0, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 5, 0);
    buttons->setSpacing(12);
    buttons->addWidget(btnHelp());
    buttons->addStretch();
    buttons->addWidget(btnCancel());
    buttons->addWidget(btnOK());
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
}

// Brings the finished form to life. The menus are filled before SetGUI, so that the pages find
// their entries there when they show the current settings.
void WinConnOptions::Event_Open()
{
    // One size that the user cannot change: the design's, or more where this system's fonts need
    // more room than the design gives, so that no control is cut off.
    layout()->activate();
    // The larger value is taken for width and height separately: a minimum of 530 by 500 gives 530
    // by 540.
    setFixedSize(QSize(510, 540).expandedTo(minimumSizeHint()));
    AppState::AdjustControlHeights(this);
    // The terminal can reach its open dialog through this pointer; Event_Close clears it again.
    mWinTerm->mWinConnOptions = this;
    InitializeCanvases();
    AppState *app = AppState::instance();
    if (app && app->Pref_AutoRefreshSerialPorts)
        btnRescan()->click();
    // The port name is kept here only when it parses as a TCP configuration; for other names the
    // string is empty.
    mTCPconfigStr = TCPconfig::GetTCPconfig(mWinTerm->core().settings().connection.PortName)
                        ? mWinTerm->core().settings().connection.PortName
                        : QString();
    mCustomPortName = mWinTerm->core().link().CustomPortName;
    GetSerialPorts();
    GetBaudRates();
    GetEncodings();
    // Drops the last two entries. The count is read anew for each call, so a menu of five loses
    // index 4 and then index 3.
    PopParity()->removeItem(PopParity()->count() - 1);
    PopParity()->removeItem(PopParity()->count() - 1);
    if (mWinTerm->core().settings().frame.KeepOnTop)
        Globals::TopMost(this, true);
    SetGUI();
}

void WinConnOptions::InitializeCanvases()
{
    // Hides canvases from 1 upwards until an index has none, so the canvas numbers must have no
    // gaps.
    for (int n = 1; cvSettings(n); ++n)
        cvSettings(n)->hide();
    cvSettings(0)->show();
    CurrentCanvas = 0;
    const int last = lbPages()->topLevelItemCount() - 1;
    // A remembered page outside the list falls back to the first. While the dialog opens the list
    // has eleven rows, so last is 10 and a remembered 11 gives 0: the Advanced row is added only
    // later. A negative value also gives 0.
    const int first = mWinTerm->dialogMemory().LastPrefTab() > last
                          ? 0
                          : std::max(0, mWinTerm->dialogMemory().LastPrefTab());
    // Selecting the row fires lbPages_Change, which shows the matching canvas through
    // ActivateCanvas.
    lbPages()->setCurrentItem(lbPages()->topLevelItem(first));
}

// Hiding comes before showing, so activating the page already on view leaves it visible.
// CurrentCanvas must follow the visible page, since Help and the remembered page are taken from
// it.
void WinConnOptions::ActivateCanvas(int page)
{
    if (QWidget *shown = cvSettings(CurrentCanvas))
        shown->hide();
    CurrentCanvas = page;
    cvSettings(page)->show();
    update();
}

// With nothing selected the row is -1 and the current page stays.
void WinConnOptions::lbPages_Change()
{
    const QList<QTreeWidgetItem *> selected = lbPages()->selectedItems();
    const int row = selected.isEmpty() ? -1 : lbPages()->indexOfTopLevelItem(selected.first());
    if (row >= 0 && cvSettings(row))
        ActivateCanvas(row);
}

int WinConnOptions::GetPageIndex(const QString &name) const
{
    for (int i = 0; i < lbPages()->topLevelItemCount(); ++i) {
        if (lbPages()->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Topics are listed by page number. Forwarding (6) and Advanced (11) have an empty one, for which
// btnHelp_Action does nothing; a number outside the list gives the same.
QString WinConnOptions::helpTopic(int page)
{
    static const QStringList topics{"SerialPort", "Terminal",      "SpecialCharacterHandling",
                                    "Receive",    "FileCapture",   "Transmit",
                                    QString(),    "Macros",        "Fonts",
                                    "Toolbar",    "Miscellaneous", QString()};
    return page >= 0 && page < topics.size() ? topics.at(page) : QString();
}

// Tells the user and returns true when either colour well is still picking, which makes OK and
// Cancel stop before they close the dialog. A well that does not exist counts as not picking.
bool WinConnOptions::colourPickerOpen()
{
    const SmartColorWell *background = cBackGroundColor();
    const SmartColorWell *text = cTextColor();
    if (!(background && background->pickingColor) && !(text && text->pickingColor))
        return false;
    Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
    return true;
}

void WinConnOptions::btnOK_Action()
{
    if (colourPickerOpen())
        return;
    // The pages are read before accept(), because accept() leads to done(), where the dialog lets
    // go of the terminal.
    GetGUI();
    accept();
}

void WinConnOptions::btnCancel_Action()
{
    if (colourPickerOpen())
        return;
    // Calls the base class by name: this class's own reject() leads back here and would recurse
    // without end.
    QDialog::reject();
}

void WinConnOptions::btnHelp_Action()
{
    const QString topic = helpTopic(CurrentCanvas);
    if (!topic.isEmpty() && AppState::instance())
        AppState::instance()->DoHelp(topic);
}

void WinConnOptions::bindFieldKeys(FilterField *field, std::function<void()> first)
{
    field->setKeyDownHandler([this, first](const QString &key) {
        // The default argument is an empty function, and calling that would throw.
        if (first)
            first();
        if (key == KeyText::Return || key == KeyText::Enter) {
            btnOK()->click();
            return true;
        }
        if (key == KeyText::Escape) {
            btnCancel()->click();
            return true;
        }
        return false;
    });
}

// The common end of accept() and reject(). Event_Close runs before the base class emits
// finished(), so the opener's handler finds the terminal already released; isClosing keeps it from
// running twice.
void WinConnOptions::done(int result)
{
    if (!isClosing)
        Event_Close();
    QDialog::done(result);
}

void WinConnOptions::Event_Close()
{
    isClosing = true;
    if (!mWinTerm)
        return;
    mWinTerm->mWinConnOptions = nullptr;
    // The page is remembered after Cancel as well as after OK.
    mWinTerm->dialogMemory().setLastPrefTab(CurrentCanvas);
    // Tooltips stand in for button labels: they are on exactly when the toolbar shows no labels.
    BetterToolBarModule::ShowToolTips(mWinTerm->toolBarButtons(),
                                      !mWinTerm->core().settings().toolbar.ShowToolbarButtonLabels);
    // Expert mode lasts for one opening; the flag has to be set again before the Advanced row
    // appears another time.
    mWinTerm->core().flags().ExpertMode = false;
}

void WinConnOptions::SetGUI()
{
    GUISet = true;
    const int rows = lbPages()->topLevelItemCount();
    // The check on the last row keeps a repeated call from adding Advanced twice. The new row gets
    // index 11, the number of its page.
    if (mWinTerm->core().flags().ExpertMode &&
        lbPages()->topLevelItem(rows - 1)->text(0) != QLatin1String("Advanced"))
        lbPages()->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Advanced")}));
    takeCopy();
    for (int n : pageOrder()) {
        page(n)->fill(*mWinTerm);
        emit pageFilled(n);
    }
    // While the port is open its choice is locked.
    if (mWinTerm->core().link().PortOpen) {
        LabPort()->setEnabled(false);
        PopPort()->setEnabled(false);
    }
    GUISet = false;
}

// The commit must come between the pages and the final actions: the pages write to the copy, and
// the final actions read the terminal's own settings.
void WinConnOptions::GetGUI()
{
    for (int n : pageOrder()) {
        page(n)->apply(*mWinTerm);
        emit pageApplied(n);
    }
    commitEdited();
    applyFinalActions();
}

void WinConnOptions::takeCopy()
{
    // Reading ShowToolbar brings its field in line with the toolbar as it stands.
    mWinTerm->settings().settingValue(SettingId::ShowToolbar);
    // Both copies start out equal, so a later difference between them marks a setting that a page
    // changed.
    mShown = mWinTerm->core().settings();
    mEdited = mShown;
    mEditedAccess.keepFieldsIn(&mEdited);
}

// Only the settings the pages changed are written, through the window's own setters: what
// changed elsewhere while the dialog was open (the history, the view chosen on the toolbar, the
// macros from the manager, the keyword editor's rules) stays as it is.
void WinConnOptions::commitEdited()
{
    SettingsBinding &target = mWinTerm->settings();
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        // Say a value was 10 at filling and is now 20 in the terminal. Left alone here, it is 10
        // in both copies, nothing is written and 20 stays; edited to 12, it is written as 12.
        const QVariant value = key.field.get(mEdited);
        if (value != key.field.get(mShown))
            target.setValue(key, value);
    }
    // The new baseline keeps a second commit from writing the same changes again.
    mShown = mEdited;
}

// The fonts, status bar, toolbar, display, the terminal mode and the connection follow what the
// pages wrote; an open serial port takes changed line settings at once.
void WinConnOptions::applyFinalActions()
{
    winTerm &w = *mWinTerm;
    w.ApplyFontSettings();
    w.SetStatusLabels();
    w.InitializeToolbar();
    if (DisplayRefreshRequired)
        w.setPauseDisplay(false);
    w.SetTerminalMode(w.core().settings().view.TerminalMode);
    DataConnection *port = w.tPort();
    // The port name alone decides the type: a TCP configuration is tested first, then "NULL" in
    // any letter case, and every other name means a serial port.
    if (TCPconfig::GetTCPconfig(w.core().settings().connection.PortName)) {
        port->setConnectionType(DataConnection::TCP);
    } else if (w.core().settings().connection.PortName.compare(QLatin1String("NULL"),
                                                               Qt::CaseInsensitive) != 0) {
        port->setConnectionType(DataConnection::Serial);
        if (w.core().link().PortOpen && PortSettingsChanged) {
            w.SetPortOptions();
            port->Reset();
        }
    } else {
        port->setConnectionType(DataConnection::Null);
    }
}

void WinConnOptions::GetSerialPorts()
{
    // The cast is unchecked and relies on CreateControls putting the serial port page at index 0;
    // the forwarding methods below depend on their fixed indexes in the same way.
    static_cast<SerialPortPage *>(page(0))->GetSerialPorts();
}

void WinConnOptions::GetBaudRates()
{
    static_cast<SerialPortPage *>(page(0))->GetBaudRates();
}

void WinConnOptions::GetEncodings()
{
    static_cast<DataHandlingPage *>(page(2))->GetEncodings();
}

void WinConnOptions::UpdatePortBevelButton()
{
    static_cast<SerialPortPage *>(page(0))->UpdatePortBevelButton();
}

void WinConnOptions::AdjustPopMenuTextSize()
{
    static_cast<SerialPortPage *>(page(0))->AdjustPopMenuTextSize();
}

void WinConnOptions::UpdateKeywordsList()
{
    auto *terminalPage = static_cast<TerminalPage *>(page(1));
    // The edited rules are stored before the list is rebuilt; without a terminal only the rebuild
    // takes place.
    if (mWinTerm)
        terminalPage->keepEditedRules(*mWinTerm);
    terminalPage->UpdateKeywordsList();
}

void WinConnOptions::UpdateMacrosList()
{
    static_cast<MacrosPage *>(page(7))->UpdateMacrosList();
}

QWidget *WinConnOptions::ownerWindow() const
{
    return const_cast<WinConnOptions *>(this);
}

QString WinConnOptions::terminalTitle() const
{
    return mWinTerm ? mWinTerm->WindowTitle() : QString();
}
