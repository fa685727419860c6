// The terminal window's form: window settings, the controls in creation order, their settings,
// their event bindings and the layouts that keep them in place as the window is resized.
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"

#include "charts/Figure.h"
#include "common/AppPictures.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/LabelElider.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/EventRelay.h"
#include "terminal/HexView.h"
#include "terminal/ProgressWheel.h"
#include "terminal/StatusRowLayout.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowTransmit.h"
#include "transmit/TransmitThread.h"

#include <QApplication>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The size meant for the content area alone. buildArrangement adds the heights of the menu bar and
// tool bar to it at the end.
constexpr QSize designSize(700, 480);
constexpr int statusBarHeight = 54;
const QChar cr(13);

// Puts the given number of carriage returns between the parts and none at the ends: two parts with
// breaks 2 give the first text, two returns and the second text. The parts are read as UTF-8.
QString joinLines(std::initializer_list<const char *> parts, int breaks)
{
    QStringList texts;
    for (const char *part : parts)
        texts.append(QString::fromUtf8(part));
    return texts.join(QString(breaks, cr));
}

QFont courier12()
{
    QFont font(QStringLiteral("Courier"), 12);
    // The hint asks Qt for another typewriter face where Courier is not installed, so that columns
    // of received data still line up.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont smallSystemFont()
{
    QFont font = QApplication::font();
    // Takes 85 percent of the application font but not less than 7 points: 12 gives 10.2, while 8
    // would give 6.8 and becomes 7. A font sized in pixels reports -1 here and also ends at 7.
    font.setPointSizeF(qMax(7.0, font.pointSizeF() * 0.85));
    return font;
}

// In the table below, bold marks the two lines the user can toggle by hand, RTS and DTR.
struct LineLabel
{
    const char *text;
    bool bold;
    QString tooltip;
};

// The six modem lines, by set index.
const std::array<LineLabel, 6> &lineLabels()
{
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it. The position in the array is also the index under which a line's label and lamp are
    // registered, so reordering the entries would change which line a control stands for.
    static const std::array<LineLabel, 6> lines{{
        {"RTS", true, joinLines({"RTS - Request To Send", "This bit can be toggled manually."}, 2)},
        {"CTS", false, QStringLiteral("CTS - Clear To Send")},
        {"DTR", true,
         joinLines({"DTR - Data Terminal Ready", "This bit can be toggled manually (except on "
                                                 "Windows when"},
                   2) +
             cr + QStringLiteral("DTR Flow Control is enabled).")},
        {"DSR", false, QStringLiteral("DSR - Data Set Ready")},
        {"DCD", false, QStringLiteral("DCD - Data Carrier Detect")},
        {"RI", false, QStringLiteral("RI - Ring Indicator")},
    }};
    return lines;
}

} // namespace

// Has to run before CreateControls, because the visible controls take centralWidget() as their
// parent and it does not exist until the first statement here.
void winTerm::Layout()
{
    setCentralWidget(new QWidget(this));
    // The menu bar comes before the sizing, so the content area keeps the design size.
    installMenuBar();
    resize(designSize);
    setMinimumSize(250, 150);
    setMaximumSize(32000, 32000);
    setWindowTitle(QStringLiteral("Brenvale"));
    // setWindowFlags replaces the whole set, so each title bar button that is wanted has to be
    // named. Qt hides a visible window when its flags are changed this way, so this belongs to the
    // building of the window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                   Qt::WindowFullscreenButtonHint);
}

void winTerm::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

namespace {

QLabel *styleStatusLabel(QLabel *label, const QString &text, bool bold, const QString &tooltip)
{
    QFont font = smallSystemFont();
    font.setBold(bold);
    label->setFont(font);
    label->setText(text);
    label->setToolTip(tooltip);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    // The fixed size keeps the width of a status row independent of the text, which statusRow
    // counts on when it measures its group.
    label->setFixedSize(32, 16);
    return label;
}

// setTabOrder links two widgets at a time, so the list is walked in neighbouring pairs: a, b, c
// gives a to b and then b to c. A list with fewer than two entries makes no call.
void setTabChain(const QList<QWidget *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace

// Controls are registered by name, with index -1 for a single control and a real index for a
// member of labStatus, labLineStat or LEDStat. buildArrangement finds many of them again by the
// same strings, so a name changed here has to change there too.
void winTerm::_CreateControls0()
{
    auto *toolBar = new QToolBar(this);
    registerControl(QStringLiteral("mWinTermToolBar"), -1, toolBar);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(toolBar, &QToolBar::actionTriggered, this,
            [this, toolBar](QAction *item) { toolbar().mWinTermToolBar_Action(toolBar, item); });

    auto *connectionTimer = new _wrapper_ConnectionTimer(this);
    connectionTimer->setOwnerWindow(this);
    registerControl(QStringLiteral("ConnectionTimer"), -1, connectionTimer);
    // Only the interval is set; nothing here starts the timer. Once running, it ticks ten times a
    // second.
    connectionTimer->setInterval(100);
    connect(connectionTimer, &QTimer::timeout, this,
            [this, connectionTimer] { connection().ConnectionTimer_Action(connectionTimer); });

    createDataView(QStringLiteral("txtDataWrap"), true);
    createLineEntry();
    registerControl(QStringLiteral("txThread"), -1,
                    transmit().createTransmitThread(QStringLiteral("txThread")));
    createHexView();
    createDataView(QStringLiteral("txtDataNoWrap"), false);
    createHiddenControls();
    createConnection();

    auto *deviceMonitor = new _wrapper_DeviceMonitor(this);
    deviceMonitor->setOwnerWindow(this);
    registerControl(QStringLiteral("DeviceMonitor"), -1, deviceMonitor);
    // Five checks a second once the timer runs, which is not started here either.
    // DeviceMonitorAction leaves early when nothing changed, so this rate stays affordable.
    deviceMonitor->setInterval(200);
    connect(deviceMonitor, &QTimer::timeout, this,
            [this, deviceMonitor] { connection().DeviceMonitor_Action(deviceMonitor); });

    createRasterView();
    createChart();
    registerControl(QStringLiteral("txMacroThread"), -1,
                    transmit().createTransmitThread(QStringLiteral("txMacroThread")));
    createChartScrollBars();
    createActivityPair(QStringLiteral("labTX"), QStringLiteral("LEDTX"), true);
    // These are DCD, DTR and RTS. RI, DSR and CTS follow as 5, 3 and 1, so that the six lines are
    // complete once both halves have run.
    for (int index : {4, 2, 0}) {
        createLinePair(index);
    }
    createStatusLabel(2);
    createActivityPair(QStringLiteral("labRX"), QStringLiteral("LEDRX"), false);
    createLinePair(5);
    createLineLabel(3);
}

void winTerm::_CreateControls1()
{
    // Completes the pair whose label _CreateControls0 made last. buildArrangement looks up both
    // parts of each line.
    createLineLamp(3);
    createLinePair(1);
    auto *wheel = new ProgressWheel(centralWidget());
    registerControl(QStringLiteral("wheelStatus"), -1, wheel);
    wheel->setFixedSize(16, 16);
    wheel->setToolTip(joinLines({"Serial Transmit Status",
                                 "A spinning wheel indicates that the Serial Transmit Thread is "
                                 "running,"},
                                2));
    // Hidden from the start, yet buildArrangement still reserves its place in the status row.
    wheel->hide();
    createQuickMenuButton();
    createHistoryButton();
    createStatusLabel(0);
    createStatusLabel(1);
}

void winTerm::createLineEntry()
{
    auto *line = new QLineEdit(centralWidget());
    registerControl(QStringLiteral("txtLine"), -1, line);
    line->setFont(courier12());
    // Explicit colours take the place of the application's palette, so a dark theme does not turn
    // the entry field dark.
    QPalette colours = line->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    line->setPalette(colours);
    line->setFrame(true);
    line->setPlaceholderText(QStringLiteral("Type a command here. Terminate by pressing ENTER."));
    // Without a minimum of 0 the field could keep the window from shrinking to the small width
    // that Layout allows.
    line->setMinimumWidth(0);
    line->setFixedHeight(22);
    line->hide();
    connect(line, &QLineEdit::textChanged, this,
            [this, line] { transmit().txtLine_TextChange(line); });
    EventRelay::of(line)->keyDown = [this, line](const QString &key) {
        return transmit().txtLine_KeyDown(line, key);
    };
}

void winTerm::createHexView()
{
    auto *list = new HexView(centralWidget());
    registerControl(QStringLiteral("listData"), -1, list);
    // The selection lives in the store that hexView() supplies, not in a copy made here. It is
    // handed over before the events are bound, so the handlers find it in place.
    list->setSelectionStore(dataViews().hexView().selectionStore());
    list->setFrameShape(QFrame::StyledPanel);
    list->hide();
    // The list starts both hidden and disabled, so showing it is not enough: it must also be
    // enabled before it takes input.
    list->setEnabled(false);
    auto *relay = EventRelay::of(list);
    relay->dropObject = [this, list](const QMimeData *item, Qt::DropAction action) {
        dataViews().listData_DropObject(list, item, action);
    };
    relay->keyDown = [this, list](const QString &key) {
        return dataViews().listData_KeyDown(list, key);
    };
    relay->mouseDown = [this, list](int x, int y) {
        return dataViews().listData_MouseDown(list, x, y);
    };
    relay->mouseWheel = [this, list](int x, int y, int dx, int dy) {
        return dataViews().listData_MouseWheel(list, x, y, dx, dy);
    };
    relay->mouseDrag = [this, list](int x, int y) { dataViews().listData_MouseDrag(list, x, y); };
    relay->doubleClick = [this, list] { dataViews().listData_DoubleClick(list); };
    relay->mouseUp = [this, list](int x, int y) { dataViews().listData_MouseUp(list, x, y); };
    relay->contextualMenuAction = [this, list](QAction *chosen) {
        return dataViews().listData_ContextualMenuAction(list, chosen);
    };
    relay->constructContextualMenu = [this, list](QMenu *menu, int x, int y) {
        return dataViews().listData_ConstructContextualMenu(list, menu, x, y);
    };
}

void winTerm::createHiddenControls()
{
    // A transparent canvas that stays outside the visible area; it only claims clicks.
    auto *invisible = new QWidget(centralWidget());
    registerControl(QStringLiteral("InvisibleCanvas"), -1, invisible);
    // At 24 by 25 pixels the canvas ends at x -13 and y -28, wholly above and left of the content
    // area. No layout takes it in, which is why this position lasts.
    invisible->setGeometry(-37, -53, 24, 25);
    invisible->setAttribute(Qt::WA_TranslucentBackground);
    invisible->setFocusPolicy(Qt::NoFocus);
    EventRelay::of(invisible)->mouseDown = [this, invisible](int x, int y) {
        return dataViews().InvisibleCanvas_MouseDown(invisible, x, y);
    };

    // Lays text out for printing; never shown.
    auto *print = new QTextEdit(centralWidget());
    registerControl(QStringLiteral("PrintArea"), -1, print);
    QPalette colours = print->palette();
    // White and black are set whatever the theme, because the text laid out here is meant for
    // paper.
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    print->setPalette(colours);
    // Ends at x -32 and y -28, so it would lie outside the visible area even if it were shown.
    // Like the canvas above, it must stay out of the layouts to keep this place.
    print->setGeometry(-132, -128, 100, 100);
    print->setAcceptRichText(true);
    print->setTabChangesFocus(true);
    print->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    print->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    print->hide();
}

void winTerm::createRasterView()
{
    auto *canvas = new QWidget(centralWidget());
    registerControl(QStringLiteral("cvData"), -1, canvas);
    // A plain QWidget takes no keyboard focus by default, and without focus the keyDown binding
    // below would not be reached.
    canvas->setFocusPolicy(Qt::StrongFocus);
    // With the attribute off, Qt prepares the background before each paint, so cvData_Paint need
    // not cover every pixel.
    canvas->setAttribute(Qt::WA_OpaquePaintEvent, false);
    canvas->hide();
    auto *relay = EventRelay::of(canvas);
    relay->paint = [this, canvas](QPainter &g) { dataViews().cvData_Paint(canvas, g); };
    relay->keyDown = [this, canvas](const QString &key) {
        return dataViews().cvData_KeyDown(canvas, key);
    };
    relay->dropObject = [this, canvas](const QMimeData *item, Qt::DropAction action) {
        dataViews().cvData_DropObject(canvas, item, action);
    };
}

void winTerm::createChart()
{
    auto *figure = new Figure(centralWidget());
    registerControl(QStringLiteral("figData"), -1, figure);
    // A click gives the chart the keyboard focus that figData_KeyDown depends on, while the Tab
    // key passes it by.
    figure->setFocusPolicy(Qt::ClickFocus);
    // The chart hit-tests its own presses; the first offer goes to the window.
    figure->MouseDown = [this, figure](int x, int y) {
        return chart().figData_MouseDown(figure, x, y);
    };
    // The wheel is bound twice, in two directions: this hook on the figure leads out to the
    // window's handler, while the relay's binding at the end of the method leads into the figure.
    figure->MouseWheel = [this, figure](int x, int y, int dx, int dy) {
        return chart().figData_MouseWheel(figure, x, y, dx, dy);
    };
    auto *relay = EventRelay::of(figure);
    relay->keyDown = [this, figure](const QString &key) {
        return chart().figData_KeyDown(figure, key);
    };
    relay->dropObject = [this, figure](const QMimeData *item, Qt::DropAction action) {
        chart().figData_DropObject(figure, item, action);
    };
    relay->constructContextualMenu = [this, figure](QMenu *menu, int x, int y) {
        return chart().figData_ConstructContextualMenu(figure, menu, x, y);
    };
    relay->contextualMenuAction = [this, figure](QAction *chosen) {
        return chart().figData_ContextualMenuAction(figure, chosen);
    };
    // The wheel's steps as every view reads them, scaled by the chart like its other events.
    relay->mouseWheel = [figure](int x, int y, int dx, int dy) {
        return figure->Event_MouseWheel(x, y, dx, dy);
    };
}

void winTerm::createChartScrollBars()
{
    // The table holds what differs between the two bars, including the member function that
    // answers a change, so the loop body serves both.
    const struct
    {
        const char *name;
        Qt::Orientation orientation;
        int value;
        void (WindowChart::*handler)(QScrollBar *);
    } bars[] = {{"figScrollX", Qt::Horizontal, 100, &WindowChart::figScrollX_ValueChanged},
                {"figScrollY", Qt::Vertical, 50, &WindowChart::figScrollY_ValueChanged}};
    for (const auto &kind : bars) {
        auto *bar = new QScrollBar(kind.orientation, centralWidget());
        registerControl(QString::fromLatin1(kind.name), -1, bar);
        // The range has to come before the value: a new scroll bar ends at 99, and the starting
        // value 100 would be cut to that.
        bar->setRange(0, 100);
        bar->setSingleStep(1);
        bar->setPageStep(100);
        bar->setTracking(true);
        bar->setValue(kind.value);
        bar->hide();
        // Connected after setValue, so the starting positions 100 and 50 do not call the handlers.
        // The member pointer is copied into the lambda because the table it comes from is gone
        // once this method returns.
        connect(bar, &QScrollBar::valueChanged, this,
                [this, bar, handler = kind.handler] { (chart().*handler)(bar); });
    }
}

// The index runs from 0 to 2 and picks text and tooltip as well as the registered member. at()
// throws for any other index instead of reading past the arrays.
void winTerm::createStatusLabel(int index)
{
    static const std::array<QString, 3> texts{QStringLiteral("Port Information"),
                                              QStringLiteral("Disconnected"),
                                              QStringLiteral("Display Paused")};
    static const std::array<QString, 3> tooltips{
        joinLines({"Serial Port Information", "Serial port name and settings"}, 2),
        joinLines({"Serial Port Status", "Connection status and receive/transmit byte counts",
                   "During file capture, also displays capture status"},
                  2),
        QStringLiteral("Display Status")};
    auto *label = new labStatusMember(index, centralWidget());
    registerControl(QStringLiteral("labStatus"), index, label);
    label->setFont(smallSystemFont());
    label->setText(texts.at(index));
    label->setToolTip(tooltips.at(index));
    label->setFixedHeight(16);
    label->setMinimumWidth(0);
    // The Ignored policy leaves the text's length out of the layout, so a long port name or status
    // neither widens the window nor pushes the lamps aside.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A narrow window shows the start of the text and an ellipsis, not a cut-off word.
    LabelElider::attach(label);
    // Opaque, so that the clock's new text each second repaints only the label itself.
    label->setAutoFillBackground(true);
    // The pause label sits in the right-hand group of its row, not at the stretching left. It
    // therefore swaps the Ignored policy for a fixed width of 102, which statusRow can include in
    // its measurement.
    if (index == 2) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
        label->setPalette(colours);
        label->setFixedWidth(102);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// The cast gives null for a registered object that is not a widget, such as the timers, so only
// names of real controls belong here.
QWidget *winTerm::formWidget(const QString &name, int index) const
{
    return qobject_cast<QWidget *>(registeredControl(name, index));
}

// One row of the status bar: a text on the left that takes what is left, and on the right a
// group that keeps its distance to the right edge (a middle control, then the activity lamp and
// the three line lamps with their labels).
QLayout *winTerm::statusRow(QWidget *text, QWidget *middle, int middleGap, const QString &lamp,
                            const QString &label, const std::array<int, 3> &lines) const
{
    auto *group = new QWidget(centralWidget());
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 9, 0);
    row->setSpacing(0);
    row->addWidget(middle);
    row->addSpacing(13);
    row->addWidget(formWidget(lamp));
    row->addSpacing(5);
    row->addWidget(formWidget(label));
    for (int line : lines) {
        row->addSpacing(3);
        row->addWidget(formWidget(QStringLiteral("LEDStat"), line));
        row->addSpacing(5);
        row->addWidget(formWidget(QStringLiteral("labLineStat"), line));
    }
    // Measured after everything has been added. Each line takes 3 + 16 + 5 + 32 = 56 pixels, three
    // of them 168, and since the parts have fixed sizes the group never needs measuring again.
    group->setFixedSize(row->sizeHint().width(), 16);
    return new StatusRowLayout(text, group, middleGap);
}

// Needs the controls to be registered already, so it comes after CreateControls. It places
// existing controls and creates only layouts and the plain widgets that group them.
void winTerm::buildArrangement()
{
    QWidget *content = centralWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // All data views share one rectangle; the chart's scroll bars lie over its bottom and right.
    auto *views = new QGridLayout;
    views->setContentsMargins(0, 0, 0, 0);
    views->setSpacing(0);
    views->setRowStretch(0, 1);
    views->setColumnStretch(0, 1);
    // Hidden views keep being laid out, so a view shown later is already in place.
    auto keepPlaced = [](QWidget *control) {
        // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
        return control;
    };
    // Each view spans the whole two by two grid. Only row 0 and column 0 stretch, so the bars in
    // row 1 and column 1 get just their own thickness at the edges.
    for (const char *name : {"listData", "txtDataWrap", "txtDataNoWrap", "cvData", "figData"})
        views->addWidget(keepPlaced(formWidget(QString::fromLatin1(name))), 0, 0, 2, 2);
    views->addWidget(keepPlaced(figScrollX()), 1, 0);
    views->addWidget(keepPlaced(figScrollY()), 0, 1);
    // The bars share grid cells with the views, so they are raised to stay on top whatever order
    // the controls were created in.
    figScrollX()->raise();
    figScrollY()->raise();
    // The stretch of 1 gives all spare height to the views; the entry row and the status bar keep
    // their fixed heights.
    column->addLayout(views, 1);

    auto *lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(0);
    lineRow->addWidget(txtLine(), 1);
    lineRow->addWidget(formWidget(QStringLiteral("btnHistory")));
    column->addLayout(lineRow);

    auto *statusBar = new QHBoxLayout;
    statusBar->setContentsMargins(0, 0, 0, 0);
    statusBar->setSpacing(0);
    statusBar->addWidget(formWidget(QStringLiteral("popStatus")), 0, Qt::AlignBottom);
    auto *rows = new QWidget(content);
    rows->setFixedHeight(statusBarHeight);
    rows->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *rowColumn = new QVBoxLayout(rows);
    // The margins use up the height exactly: 54 - 9 - 11 leaves 34, which is two rows of 16 and
    // the spacing of 2. A change to one of these numbers needs a matching change to another.
    rowColumn->setContentsMargins(0, 9, 0, 11);
    rowColumn->setSpacing(2);
    // The wheel and the pause label come and go without moving the lamps beside them.
    for (QWidget *shy :
         {static_cast<QWidget *>(wheelStatus()), static_cast<QWidget *>(labStatus(2))}) {
        // This has to happen before statusRow measures the group. The wheel is already hidden, and
        // without the flag its 16 pixels would be missing from the width fixed there.
        QSizePolicy keepPlace = shy->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        shy->setSizePolicy(keepPlace);
    }
    // The upper row shows TX with RTS, DTR and DCD, the lower one RX with CTS, DSR and RI. Thus
    // RTS stands above CTS and DTR above DSR.
    rowColumn->addLayout(statusRow(labStatus(0), labStatus(2), 1, QStringLiteral("LEDTX"),
                                   QStringLiteral("labTX"), {0, 2, 4}));
    rowColumn->addLayout(statusRow(labStatus(1), wheelStatus(), 6, QStringLiteral("LEDRX"),
                                   QStringLiteral("labRX"), {1, 3, 5}));
    statusBar->addWidget(rows, 1);
    column->addLayout(statusBar);

    addToolBar(Qt::TopToolBarArea, mWinTermToolBar());
    // Hidden views may stay in the chain, since Tab passes over controls that are not visible.
    setTabChain({listData(), formWidget(QStringLiteral("txtDataWrap")), txtLine(),
                 formWidget(QStringLiteral("txtDataNoWrap")), cvData(), figData(), figScrollX(),
                 figScrollY()});
    // Without a menu widget in the window the height counts as 0. With a menu of 22 and a tool bar
    // of 50 pixels, the window becomes 700 by 552 and the content keeps its 480.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(designSize.width(),
           designSize.height() + menuHeight + mWinTermToolBar()->sizeHint().height());
}

void winTerm::createDataView(const QString &name, bool wrap)
{
    auto *field = new NewEditField(centralWidget());
    registerControl(name, -1, field);
    field->setFont(courier12());
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    field->setPalette(colours);
    // The Tab key stays with the field as input and does not move the focus to the next control.
    field->setTabChangesFocus(false);
    field->setFrameShape(QFrame::StyledPanel);
    // A bar that is always shown keeps the text width constant, so wrapped lines do not break anew
    // when the data first outgrows the view.
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    field->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    field->setReadOnly(false);
    // The Edit menu's Paste, Cut and Clear reach the field's own handlers; Paste sends.
    connect(field, &NewEditField::PasteText, this, [this] { transmit().PasteText(); });

    using Key = bool (WindowDataViews::*)(NewEditField *, const QString &);
    using Drop = void (WindowDataViews::*)(NewEditField *, const QMimeData *, Qt::DropAction);
    using Menu = bool (WindowDataViews::*)(NewEditField *, QAction *);
    using Build = bool (WindowDataViews::*)(NewEditField *, QMenu *, int, int);
    using Wheel = bool (WindowDataViews::*)(NewEditField *, int, int, int, int);
    using Plain = void (WindowDataViews::*)(NewEditField *);
    // One member pointer per event is chosen here, so the bindings below are written once for both
    // fields. This works only while the wrap and no-wrap handlers of an event keep the same
    // signature.
    const Key key =
        wrap ? &WindowDataViews::txtDataWrap_KeyDown : &WindowDataViews::txtDataNoWrap_KeyDown;
    const Drop drop = wrap ? &WindowDataViews::txtDataWrap_DropObject
                           : &WindowDataViews::txtDataNoWrap_DropObject;
    const Menu menuAction = wrap ? &WindowDataViews::txtDataWrap_ContextualMenuAction
                                 : &WindowDataViews::txtDataNoWrap_ContextualMenuAction;
    const Build build = wrap ? &WindowDataViews::txtDataWrap_ConstructContextualMenu
                             : &WindowDataViews::txtDataNoWrap_ConstructContextualMenu;
    const Wheel wheel = wrap ? &WindowDataViews::txtDataWrap_MouseWheel
                             : &WindowDataViews::txtDataNoWrap_MouseWheel;
    const Plain selChange =
        wrap ? &WindowDataViews::txtDataWrap_SelChange : &WindowDataViews::txtDataNoWrap_SelChange;

    auto *relay = EventRelay::of(field);
    // The relay keeps these lambdas after this method has returned, so the field and the member
    // pointers are captured by value. A capture by reference would be left dangling.
    relay->keyDown = [=, this](const QString &k) { return (dataViews().*key)(field, k); };
    relay->dropObject = [=, this](const QMimeData *item, Qt::DropAction action) {
        (dataViews().*drop)(field, item, action);
    };
    relay->contextualMenuAction = [=, this](QAction *chosen) {
        return (dataViews().*menuAction)(field, chosen);
    };
    relay->constructContextualMenu = [=, this](QMenu *menu, int x, int y) {
        return (dataViews().*build)(field, menu, x, y);
    };
    relay->mouseWheel = [=, this](int x, int y, int dx, int dy) {
        return (dataViews().*wheel)(field, x, y, dx, dy);
    };
    connect(field, &QPlainTextEdit::selectionChanged, this,
            [=, this] { (dataViews().*selChange)(field); });
}

void winTerm::createConnection()
{
    auto *connection = new _wrapper_tPort(this);
    connection->setOwnerWindow(this);
    registerControl(QStringLiteral("tPort"), -1, connection);
    // The serial settings here are placeholders until the window's own are applied.
    connection->setConnectionType(DataConnection::Serial);
    connection->setConnectionTimeout(3);
    connection->setTCPAddress(QString());
    connection->setTCPPort(0);
    connection->setTCPisServer(false);
    connection->setTCPisListening(false);
    connection->setBaud(13);
    connection->setDataBits(DataConnection::Data8);
    connection->setParity(DataConnection::ParityNone);
    connection->setStopBits(DataConnection::StopBits1);
    connection->setFlowControlCTS(false);
    connection->setFlowControlDTR(false);
    connection->setFlowControlXON(false);
    connection->setDTR(false);
    connection->setRTS(false);
    // Connected after the settings above, so applying them cannot reach the window's handlers. The
    // local variable hides the method of the same name, which is why the handlers are reached
    // through this->connection().
    connect(connection, &DataConnection::DataReceived, this,
            [this, connection] { this->connection().tPort_DataReceived(connection); });
    connect(connection, &DataConnection::Error, this,
            [this, connection](int code) { this->connection().tPort_Error(connection, code); });
    connect(connection, &DataConnection::LineStateChanged, this, [this, connection](int changed) {
        this->connection().tPort_LineStateChanged(connection, changed);
    });
    connect(connection, &DataConnection::Connected, this,
            [this, connection] { this->connection().tPort_Connected(connection); });
}

namespace {

// A template, so that a handler receives its control by its own type: the members of a set arrive
// as labLineStatMember or LEDStatMember rather than as a bare widget. The lambdas keep the plain
// bar pointer, so the status bar object must outlive the events of the control.
template<class Control>
void bindPress(Control *control, WindowStatusBar *bar,
               bool (WindowStatusBar::*down)(Control *, int, int),
               void (WindowStatusBar::*up)(Control *, int, int))
{
    auto *relay = EventRelay::of(control);
    relay->mouseDown = [=](int x, int y) { return (bar->*down)(control, x, y); };
    relay->mouseUp = [=](int x, int y) { (bar->*up)(control, x, y); };
}

QString activityTooltip(bool transmit)
{
    if (!transmit)
        return QStringLiteral("Receive Data Indicator");
    return joinLines({"Transmit Data Indicator",
                      "Turns red if transmission is halted due to flow control",
                      "The TX line can be toggled manually to assert/deassert a serial BREAK "
                      "signal."},
                     2);
}

LED *styleLamp(LED *lamp, const QString &tooltip)
{
    lamp->setFixedSize(16, 16);
    // A press on a lamp must not take the keyboard focus away from the data view or the entry
    // field.
    lamp->setFocusPolicy(Qt::NoFocus);
    lamp->setToolTip(tooltip);
    return lamp;
}

} // namespace

// The transmit flag also makes the label bold, the same mark the toggled modem lines carry. Both
// parts of a pair share one tooltip, so it does not matter which of them the mouse rests on.
void winTerm::createActivityPair(const QString &labelName, const QString &lampName, bool transmit)
{
    const QString tooltip = activityTooltip(transmit);
    auto *label = new QLabel(centralWidget());
    registerControl(labelName, -1, label);
    styleStatusLabel(label, transmit ? QStringLiteral("TX") : QStringLiteral("RX"), transmit,
                     tooltip);
    auto *lamp = new LED(centralWidget());
    registerControl(lampName, -1, lamp);
    styleLamp(lamp, tooltip);
    // Only the transmit pair reacts to presses, as its line can be toggled by hand. The receive
    // pair is a mere display and gets no handlers.
    if (transmit) {
        bindPress<QLabel>(label, &statusBar(), &WindowStatusBar::labTX_MouseDown,
                          &WindowStatusBar::labTX_MouseUp);
        bindPress<LED>(lamp, &statusBar(), &WindowStatusBar::LEDTX_MouseDown,
                       &WindowStatusBar::LEDTX_MouseUp);
    }
}

// One index serves three purposes: it picks the table entry, is stored in the label and is the key
// for registration. It must lie between 0 and 5, since at() throws outside the table.
void winTerm::createLineLabel(int index)
{
    const LineLabel &line = lineLabels().at(index);
    auto *label = new labLineStatMember(index, centralWidget());
    registerControl(QStringLiteral("labLineStat"), index, label);
    styleStatusLabel(label, QString::fromLatin1(line.text), line.bold, line.tooltip);
    bindPress<labLineStatMember>(label, &statusBar(), &WindowStatusBar::labLineStat_MouseDown,
                                 &WindowStatusBar::labLineStat_MouseUp);
}

// Uses the same table entry as the label, so the two agree on the line they stand for, and it has
// press handlers of its own, so the lamp can be clicked as well as the text.
void winTerm::createLineLamp(int index)
{
    auto *lamp = new LEDStatMember(index, centralWidget());
    registerControl(QStringLiteral("LEDStat"), index, lamp);
    styleLamp(lamp, lineLabels().at(index).tooltip);
    bindPress<LEDStatMember>(lamp, &statusBar(), &WindowStatusBar::LEDStat_MouseDown,
                             &WindowStatusBar::LEDStat_MouseUp);
}

void winTerm::createLinePair(int index)
{
    createLineLabel(index);
    createLineLamp(index);
}

void winTerm::createQuickMenuButton()
{
    auto *button = new ToolButtonCanvas(centralWidget());
    registerControl(QStringLiteral("popStatus"), -1, button);
    button->Mask = quick_menu();
    button->ButtonType = ToolButtonCanvas::PushType;
    button->DisabledStyle = 0;
    button->ActionOnPress = false;
    button->setValue(false);
    // As tall as the status rows beside it, since both take their height from statusBarHeight.
    button->setFixedSize(30, statusBarHeight);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(joinLines({"Quick Menu", "provides quick access to baud rate selection, "
                                                "capture options, etc."},
                                 2));
    connect(button, &ToolButtonCanvas::Action, this,
            [this, button] { statusBar().popStatus_Action(button); });
}

void winTerm::createHistoryButton()
{
    auto *button = new _wrapper_btnHistory(centralWidget());
    button->setOwnerWindow(this);
    registerControl(QStringLiteral("btnHistory"), -1, button);
    button->setCaption(QString());
    button->setCaptionAlignment(NewBevelButton::AlignLeft);
    button->setButtonStyle(NewBevelButton::PushStyle);
    button->setMenuStyle(NewBevelButton::MenuArrowRight);
    button->setValue(false);
    button->ActionOnPress = false;
    button->mMenuOpen = false;
    button->setFocusPolicy(Qt::NoFocus);
    // As high as the entry field it stands next to, so showing the button does not make their row
    // taller.
    button->setFixedSize(22, 22);
    // Hidden like txtLine, and neither keeps its space when hidden. The row in buildArrangement
    // therefore takes no height until one of them is shown.
    button->hide();
    connect(button, &NewBevelButton::MenuSelected, this, [this, button](QAction *chosen) {
        transmit().btnHistory_MenuSelected(button, chosen);
    });
    button->setMouseDownHandler(
        [this, button](int x, int y) { return transmit().btnHistory_MouseDown(button, x, y); });
}

// A pass of its own, separate from the creation, so that it can run once all controls exist and a
// handler may use its neighbours. The calls follow the order in which the controls were created,
// starting with the tool bar and ending with the chart.
void winTerm::runControlOpenHandlers()
{
    toolbar().mWinTermToolBar_Open(mWinTermToolBar());
    dataViews().txtDataWrap_Open(txtDataWrap());
    transmit().txtLine_Open(txtLine());
    dataViews().listData_Open(listData());
    dataViews().txtDataNoWrap_Open(txtDataNoWrap());
    dataViews().cvData_Open(cvData());
    chart().figData_Open(figData());
}
