// WinPrefs: the window's form, its pages and their controls.
#include "windows/WinPrefs.h"

#include "menus/MenuShortcut.h"
#include "platform/Folders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the widget tree of the preferences window and gives each control the object name by which
// other code finds it. CreateControls() drives the work: it makes the page list, has one function
// per page build the five pages, stacks them, adds the button row, and then starts the clock
// timer. The page functions make their controls through check(), field() and label(); the first
// two also enter them in mChecks and mFields under the object name. Preference values are not read
// here. The tooltips are attached by object name, so they can only be set once the pages exist.
constexpr int designWidth = 525;
// Lower bounds as well as the opening size: applySizeLimits() goes above them when the controls
// need more room, but never below.
constexpr int designHeight = 417;
constexpr int indent = 21; // the boxes that depend on the box above them

// Scales from the widget's own font, so the text follows the desktop font: 10 points become 8.5.
QFont smallFont(const QWidget *widget, bool italic = false)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setItalic(italic);
    return font;
}

// The object name is read as Latin-1 and must stay plain ASCII; the caption is read as UTF-8 and
// may hold other characters.
QGroupBox *group(const char *name, const char *caption, QWidget *page)
{
    auto *box = new QGroupBox(QString::fromUtf8(caption), page);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *made = new QPushButton(caption, parent);
    made->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and would take the
    // Enter key while it has the focus. Switching that off leaves Enter to OK, which buttonRow()
    // makes the default.
    made->setAutoDefault(false);
    return made;
}

// Puts a page's groups one below the other; the stretched group takes the spare height, or,
// without one, the space stays below the last group.
void stackGroups(QWidget *page, const QList<QGroupBox *> &groups, QGroupBox *stretched = nullptr)
{
    // A layout constructed on the page installs itself there, so a page may go through this
    // function only once.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    for (QGroupBox *group : groups)
        layout->addWidget(group, group == stretched ? 1 : 0);
    if (!stretched)
        layout->addStretch(1);
}

// Wraps a widget in a holder with an empty left margin. The holder starts without a parent, so the
// caller has to add it to a layout, which then gives it an owner; the widget itself becomes a
// child of the holder.
QWidget *indented(QWidget *widget)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(indent, 0, 0, 0);
    row->addWidget(widget);
    return holder;
}

} // namespace

// The dialog is only the first parent: the layout that takes the box moves it to its group. The
// name doubles as the key in mChecks, so it must be unique; a second box of the same name would
// replace the first in the hash while both stayed on screen.
QCheckBox *WinPrefs::check(const char *name, const char *caption)
{
    auto *made = new QCheckBox(QString::fromUtf8(caption), this);
    made->setObjectName(QLatin1String(name));
    mChecks.insert(made->objectName(), made);
    return made;
}

// Works as check() does, with mFields as the register. No validator is set, so a port field
// accepts any text while it is being typed.
QLineEdit *WinPrefs::field(const char *name)
{
    auto *made = new QLineEdit(this);
    made->setObjectName(QLatin1String(name));
    mFields.insert(made->objectName(), made);
    return made;
}

// Labels go into no hash; the object name is the only handle besides the returned pointer.
QLabel *WinPrefs::label(const char *name, const QString &text)
{
    auto *made = new QLabel(text, this);
    made->setObjectName(QLatin1String(name));
    return made;
}

// Fills an empty dialog and is meant to run once per window, because a second grid layout could
// not be installed on it. The members it sets, directly or through the page functions, are nullptr
// until then.
void WinPrefs::CreateControls()
{
    setObjectName(QStringLiteral("WinPrefs"));
    setWindowTitle(QStringLiteral("Preferences"));
    // A document window without close, minimise or zoom button: OK, Cancel or Close Window end it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mPages = new QListWidget(this);
    mPages->setObjectName(QStringLiteral("lbPages"));
    // Four entries for five pages, in the order of the first four pages below. The Advanced page,
    // index 4, has no entry.
    mPages->addItems({QStringLiteral("Misc. Settings"), QStringLiteral("Conn. Options"),
                      QStringLiteral("Scripting"), QStringLiteral("Updates")});
    mPages->setFixedWidth(132);
    mPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mPages->setSelectionMode(QAbstractItemView::SingleSelection);
    // Adding items selects none of them, so connecting before mStack exists does not run the slot
    // early.
    connect(mPages, &QListWidget::itemSelectionChanged, this, &WinPrefs::lbPages_Change);
    mStack = new QStackedWidget(this);
    mStack->setObjectName(QStringLiteral("cvSettings"));
    // A braced list is evaluated from left to right, so the pages are built in this order. The
    // position is also the stack index and the number in the object name: pageUpdates() becomes
    // index 3 and "cvSettings(3)". Moving a page here means moving its list entry too.
    const QList<QWidget *> pages = {pageMisc(), pageConnection(), pageScripting(), pageUpdates(),
                                    pageAdvanced()};
    for (int i = 0; i < pages.size(); ++i) {
        pages.at(i)->setObjectName(QStringLiteral("cvSettings(%1)").arg(i));
        mStack->addWidget(pages.at(i));
    }
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 9, 20, 20);
    grid->setHorizontalSpacing(7);
    // The list spans both rows, beside the stack and the button row. Its width is fixed, so the
    // stretch on column 1 gives the extra width to the pages.
    grid->addWidget(mPages, 0, 0, 2, 1);
    grid->addWidget(mStack, 0, 1);
    grid->addWidget(buttonRow(), 1, 1);
    grid->setColumnStretch(1, 1);
    mTime = new QTimer(this);
    mTime->setObjectName(QStringLiteral("tTime"));
    connect(mTime, &QTimer::timeout, this, &WinPrefs::tTime_Action);
    // Ticks ten times a second from construction on, whether or not the window is visible. The
    // first tick needs the event loop, so it comes after the controls below are complete. As a
    // child of the dialog the timer ends with it.
    mTime->start(100);
    // Has to come after the pages are built, since it looks the controls up by object name and
    // passes over names it cannot find.
    setHelpTexts();
    addFileCloseWindow();
    resize(designWidth, designHeight);
}

QWidget *WinPrefs::buttonRow()
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(5, 0, 5, 0);
    QPushButton *help = button("btnHelp", QStringLiteral("Help..."), holder);
    QPushButton *cancel = button("btnCancel", QStringLiteral("Cancel"), holder);
    QPushButton *ok = button("btnOK", QStringLiteral("OK"), holder);
    ok->setDefault(true);
    for (QPushButton *b : {help, cancel, ok})
        b->setMinimumWidth(80);
    row->addWidget(help);
    // The stretch keeps Help at the left edge and pushes Cancel and OK to the right.
    row->addStretch(1);
    row->addWidget(cancel);
    row->addSpacing(12);
    row->addWidget(ok);
    connect(help, &QPushButton::clicked, this, &WinPrefs::btnHelp_Action);
    connect(cancel, &QPushButton::clicked, this, &WinPrefs::btnCancel_Action);
    connect(ok, &QPushButton::clicked, this, &WinPrefs::btnOK_Action);
    return holder;
}

// Also sets mTest, mDateFormat and mDateTime, which other methods can use only after this page is
// built.
QWidget *WinPrefs::pageMisc()
{
    auto *page = new QWidget(this);
    QGroupBox *misc = group("GroupMisc", "Misc. Settings", page);
    auto *rows = new QVBoxLayout(misc);
    rows->addWidget(check("chkRestorePreviousSessions", "Restore previous session"));
    auto *notifications = new QHBoxLayout;
    notifications->addWidget(check("chkAllowNotifications", "Enable Notifications"), 1);
    mTest = button("btnTest", QStringLiteral("Test"), misc);
    mTest->setMinimumWidth(80);
    notifications->addWidget(mTest);
    rows->addLayout(notifications);
    QLabel *missing = label("labLibNotInstalled", QStringLiteral("Library not installed"));
    missing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    missing->setFont(smallFont(missing));
    missing->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    rows->addWidget(missing);
    // Object name and caption of each plain box, in screen order. A row added here creates and
    // registers the box; its tooltip needs an entry of its own in the help text table.
    static const char *const boxes[][2] = {
        {"chkTxMacroUseFkeys", "Assign Macros to F-Keys"},
        {"chkHelpUseBrowser", "Use web browser to display help"},
        {"chkUseScrollKeys", "Use Home/End/PgUp/PgDown to scroll"},
        {"chkPrintMode", "Print plain text as styled text"},
        {"chkSmartPause", "Smart Display Pausing"},
        {"chkDisableShortcuts", "Disable Menu Shortcuts"},
        {"chkAvoidUIFlicker", "Avoid Plain Text Flicker"},
    };
    for (const auto &row : boxes)
        rows->addWidget(check(row[0], row[1]));
    rows->addStretch(1);
    // The signal is toggled, not clicked, so a change of state made by code runs the slot as well
    // as one made by the user.
    connect(box("chkAllowNotifications"), &QCheckBox::toggled, this,
            &WinPrefs::chkAllowNotifications_Action);
    connect(mTest, &QPushButton::clicked, this, &WinPrefs::btnTest_Action);

    QGroupBox *format = group("GroupFormat", "Timestamp Format", page);
    auto *formatRows = new QVBoxLayout(format);
    mDateFormat = new QComboBox(format);
    mDateFormat->setObjectName(QStringLiteral("pDateFormat"));
    mDateFormat->addItems({QStringLiteral("SQL Date/Time"),
                           QStringLiteral("Local System Format, long"),
                           QStringLiteral("Local System Format, short")});
    mDateFormat->setMinimumWidth(248);
    formatRows->addWidget(mDateFormat, 0, Qt::AlignLeft);
    mDateTime = label("labDateTime", QStringLiteral("Current Time and Date"));
    formatRows->addWidget(mDateTime);

    // The first group takes the spare height, and the stretch at the end of its rows keeps the
    // boxes together at its top.
    stackGroups(page, {misc, format}, misc);
    return page;
}

QWidget *WinPrefs::pageConnection()
{
    auto *page = new QWidget(this);
    QGroupBox *settings = group("GroupConnectionSettings", "Connection Options Settings", page);
    auto *rows = new QVBoxLayout(settings);
    rows->addWidget(
        check("chkAutoRefreshSerialPorts", "Refresh Serial Ports when opening Options"));
    rows->addWidget(check("chkSkipSave", "Skip save Prompt for unsaved Settings"));
    // The indent only shows that this box depends on the one above; no signal on this page ties
    // their states together.
    rows->addWidget(indented(check("chkAutoSave", "Automatically save unsaved Settings")));
    rows->addWidget(label("labDefault", QStringLiteral("Saving Settings as Default:")));
    rows->addWidget(indented(check("chkIncludePort", "Include Port Selection")));
    rows->addWidget(indented(check("chkIncludeWindow", "Include Window Position and Size")));
    stackGroups(page, {settings});
    return page;
}

QWidget *WinPrefs::pageScripting()
{
    auto *page = new QWidget(this);
    QGroupBox *scripting = group("GroupScripting", "Remote Control and Scripting", page);
    auto *grid = new QGridLayout(scripting);
    // Lays out one port line: caption, field and address in columns 0 to 2. The rows alternate
    // with the check boxes, so the socket uses rows 0 and 1, the HTTP server rows 2 and 3, and
    // D-Bus row 4.
    const auto portRow = [this, grid](int row, const char *labelName, const char *fieldName,
                                      const char *addressName) {
        grid->addWidget(label(labelName, QStringLiteral("Port:")), row, 0);
        QLineEdit *port = field(fieldName);
        port->setFixedWidth(77);
        grid->addWidget(port, row, 1);
        QLabel *address = label(addressName, QStringLiteral("Local IP: 127.0.0.1"));
        address->setFont(smallFont(address, true));
        grid->addWidget(address, row, 2);
    };
    grid->addWidget(check("chkRemoteSocket", "Enable Remote Control Socket"), 0, 0, 1, 3);
    portRow(1, "labPort", "txtPort", "labLocalIP_1");
    grid->addWidget(check("chkHTTPSocket", "Enable HTTP Server"), 2, 0, 1, 3);
    portRow(3, "labHTTPPort", "txtHTTPPort", "labLocalIP_2");
    // Scripting here is the program's D-Bus service.
    grid->addWidget(check("chkAppleScript", "Enable D-Bus Scripting"), 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    stackGroups(page, {scripting});
    return page;
}

QWidget *WinPrefs::pageUpdates()
{
    auto *page = new QWidget(this);
    QGroupBox *update = group("GroupUpdate", "Check for Updates", page);
    auto *updateRows = new QVBoxLayout(update);
    QPushButton *checkNow = button("btnCheckUpdate", QStringLiteral("Check now"), update);
    checkNow->setMinimumWidth(110);
    connect(checkNow, &QPushButton::clicked, this, &WinPrefs::btnCheckUpdate_Action);
    updateRows->addWidget(checkNow, 0, Qt::AlignLeft);
    updateRows->addWidget(check("chkUpdateCheckBeta", "Include development releases"));
    updateRows->addWidget(check("chkUpdateCheck", "Check for updates at startup"));

    QGroupBox *proxy = group("GroupProxy", "Proxy Settings", page);
    auto *grid = new QGridLayout(proxy);
    grid->addWidget(check("chkUseProxy", "Use HTTP Proxy"), 0, 0, 1, 2);
    grid->addWidget(label("LabProxyIP", QStringLiteral("Proxy Server:")), 1, 0);
    grid->addWidget(label("LabProxyPort", QStringLiteral("Port:")), 1, 1);
    grid->addWidget(field("txtProxyIP"), 2, 0);
    QLineEdit *port = field("txtProxyPort");
    port->setFixedWidth(56);
    grid->addWidget(port, 2, 1);
    grid->addWidget(check("chkUseProxyAuth", "Proxy Server requires Authentication"), 3, 0, 1, 2);
    grid->addWidget(label("labProxyUsername", QStringLiteral("Username:")), 4, 0);
    grid->addWidget(label("labProxyPassword", QStringLiteral("Password:")), 4, 1);
    grid->addWidget(field("txtProxyUsername"), 5, 0);
    QLineEdit *password = field("txtProxyPassword");
    // Masks only the display; text() still returns what was typed.
    password->setEchoMode(QLineEdit::Password);
    password->setFixedWidth(100);
    grid->addWidget(password, 5, 1);
    QLabel *keyring = label("labNoKeyring", QStringLiteral("No keyring: the password is kept "
                                                           "only until Brenvale quits."));
    keyring->setFont(smallFont(keyring, true));
    keyring->setWordWrap(true);
    // An explicit hide survives the showing of the dialog, so the note stays away until code shows
    // it. While hidden it takes no room in the grid.
    keyring->hide();
    grid->addWidget(keyring, 6, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    stackGroups(page, {update, proxy});
    return page;
}

QWidget *WinPrefs::pageAdvanced()
{
    auto *page = new QWidget(this);
    QGroupBox *advanced = group("GroupAdvanced", "Advanced Settings", page);
    auto *rows = new QVBoxLayout(advanced);
    rows->addWidget(check("chkSkipPortEnumeration", "Skip automatic Serial Port Enumeration"));
    rows->addWidget(check("chkRemoteSocketUsePollTimer", "Use Remote Control Socket Poll Timer"));
    // Named after the user's configuration folder, where the program keeps its own folder.
    const QString dataFolder = QFileInfo(Platform::configHome()).fileName();
    // fileName() is the part after the last slash, so a configuration folder ending in "/.config"
    // gives "Reveal .config Folder".
    mRevealPreferences =
        button("btnRevealPreferences",
               QStringLiteral("Reveal ") + dataFolder + QStringLiteral(" Folder"), advanced);
    QPushButton *revealApp =
        button("btnRevealApp", QStringLiteral("Reveal Application Folder"), advanced);
    rows->addWidget(mRevealPreferences);
    rows->addWidget(revealApp);
    connect(mRevealPreferences, &QPushButton::clicked, this,
            &WinPrefs::btnRevealPreferences_Action);
    connect(revealApp, &QPushButton::clicked, this, &WinPrefs::btnRevealApp_Action);
    stackGroups(page, {advanced});
    return page;
}

void WinPrefs::addFileCloseWindow()
{
    // The File menu's Close Window, which closes the window as Cancel does.
    auto *close = new QAction(QStringLiteral("&Close Window"), this);
    close->setObjectName(QStringLiteral("FileCloseWindow"));
    close->setShortcut(MenuShortcut::toKeySequence(QStringLiteral("Cmd+W")));
    connect(close, &QAction::triggered, this, &WinPrefs::_FileCloseWindow_Action);
    // The action is put in no menu here; adding it to the dialog is what makes its shortcut work
    // while this window is active.
    addAction(close);
}

void WinPrefs::applySizeLimits()
{
    // The height is fixed; the width can grow to one and a half times the width at opening. A
    // larger desktop font makes the window as large as its controls need.
    const QSize needed = minimumSizeHint();
    // Needs the finished layout, because the size hint comes from it. If the controls need 600 by
    // 400, the result is 600 by 417: each dimension is raised on its own.
    const int width = qMax(designWidth, needed.width());
    const int height = qMax(designHeight, needed.height());
    resize(width, height);
    setMinimumSize(width, height);
    // Equal minimum and maximum heights fix the height. The multiplication comes first, in whole
    // numbers: 525 gives 787, whereas 3 / 2 taken first would be 1 and allow no growth.
    setMaximumSize(width * 3 / 2, height);
}
