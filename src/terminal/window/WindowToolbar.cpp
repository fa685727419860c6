// The toolbar: its catalogue of buttons, the buttons it shows and their states.
#include "terminal/window/WindowToolbar.h"

// The toolbar: its catalogue of buttons, the buttons it shows, their states and their clicks;
// and the clicks on the status bar.
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/toolbar/ToolbarCatalogue.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowMacros.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

namespace {

void setCaptionByLabels(BetterToolbarButton *button, bool showLabels)
{
    button->setText(showLabels ? button->Label : QString());
}

// On, off and toggle buttons of one switch: the toggle names what a click on it does next.
void applyToggleRule(WindowToolbar *bar, const char *on, const char *off, const char *toggle,
                     bool state, bool enableGroup = true)
{
    BetterToolbarButton *onButton = bar->toolButton(QLatin1String(on));
    BetterToolbarButton *offButton = bar->toolButton(QLatin1String(off));
    BetterToolbarButton *toggleButton = bar->toolButton(QLatin1String(toggle));
    if (enableGroup) {
        onButton->setEnabled(!state);
        offButton->setEnabled(state);
        toggleButton->setEnabled(true);
    }
    toggleButton->Label = state ? offButton->Label : onButton->Label;
    setCaptionByLabels(toggleButton,
                       bar->window().core().settings().toolbar.ShowToolbarButtonLabels);
    const bool dark = ToolButtonCanvas::darkAppearance();
    offButton->showIconFor(dark);
    onButton->showIconFor(dark);
    toggleButton->setShownIcon(state ? offButton->shownIcon() : onButton->shownIcon());
}

void enableMenuItem(BetterToolbarButton *button, int index, bool enabled)
{
    if (button->menu())
        button->menu()->actions().at(index)->setEnabled(enabled);
}

void connectDropDowns(WindowToolbar *bar)
{
    winTerm *w = &bar->window();
    for (BetterToolbarButton *button : std::as_const(bar->toolBarButtons())) {
        if (QMenu *menu = button->menu()) {
            QObject::connect(menu, &QMenu::triggered, w, [bar, w, button](QAction *chosen) {
                bar->mWinTermToolBar_DropDownMenuAction(w->mWinTermToolBar(), button, chosen);
            });
        }
    }
}

// Follows the application palette: a switch between light and dark swaps every icon at once,
// whoever changed the palette.
class AppearanceWatch : public QObject
{
public:
    explicit AppearanceWatch(winTerm *window)
        : QObject(window)
        , mWindow(window)
        , mDark(ToolButtonCanvas::darkAppearance())
    {
        // Windows are not always told of an application palette change; their children are.
        window->installEventFilter(this);
        window->mWinTermToolBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType() &&
            (type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange)) {
            const bool dark = ToolButtonCanvas::darkAppearance();
            if (dark != mDark) {
                mDark = dark;
                mWindow->toolbar().UpdateAppearance();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    winTerm *mWindow;
    bool mDark;
};

} // namespace

WindowToolbar::WindowToolbar(winTerm &window)
    : w(window)
{}

BetterToolbarButton *WindowToolbar::toolButton(const QString &name) const
{
    return BetterToolBarModule::GetToolButton(name, mToolBarButtons);
}

void WindowToolbar::InitializeToolButtons()
{
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    mToolBarButtons += ToolbarCatalogue::build(&w, shift);
    connectDropDowns(this);
    QObject::connect(&w, &winTerm::captureStateChanged, &w, [this] { UpdateCaptureButtons(); });
    // The macro thread never touches the toolbar: its start and end are taken up afterwards.
    if (TxMacroSession *macros = w.macros().txMacros()) {
        QObject::connect(macros, &TxMacroSession::macroStateChanged, &w,
                         [this] { QTimer::singleShot(0, &w, [this] { UpdateMacroButton(); }); });
    }
    new AppearanceWatch(&w);
    // Applying the settings fills the toolbar again from the window's configuration; until then
    // it shows the built-in one.
    InitializeToolbar();
}

void WindowToolbar::InitializeToolbar()
{
    w.noteHandler(QStringLiteral("InitializeToolbar"), &w);
    QToolBar *toolBar = w.mWinTermToolBar();
    const int before = toolBar->isHidden() ? 0 : toolBar->sizeHint().height();
    BetterToolBar::InitializeButtons(toolBar, w.core().settings().toolbar.ToolbarConfig,
                                     mToolBarButtons);
    BetterToolBar::UpdateButtons(toolBar, w.core().settings().toolbar.ShowToolbarButtonLabels);
    // The window grows or shrinks with its toolbar, so the data area keeps its size.
    const int after = toolBar->isHidden() ? 0 : toolBar->sizeHint().height();
    if (after != before && !(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        w.resize(w.width(), w.height() + after - before);
    UpdateConnButtons();
    UpdateCaptureButtons();
    UpdateViewButtons();
    UpdateTimeStampButtons();
    UpdatePauseButtons();
}

void WindowToolbar::UpdateAppearance()
{
    BetterToolBarModule::UpdateToolButtons(mToolBarButtons,
                                           w.core().settings().toolbar.ShowToolbarButtonLabels);
    // The toggles show the icon of the button they stand for.
    UpdateConnButtons();
    UpdateCaptureButtons();
    UpdateViewButtons();
    UpdateTimeStampButtons();
    UpdatePauseButtons();
    w.statusBar().SetStatusLabels();
    // The chart takes the colours of the new appearance; its traces stay.
    if (w.core().settings().view.ViewerMode == 2)
        w.chart().DisplayChart(QByteArray(), true);
}

void WindowToolbar::UpdateConnButtons()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    applyToggleRule(this, "Connect", "Disconnect", "ConnectionToggle", w.core().link().PortOpen);
    const bool serial = w.core().link().PortOpen && w.connectionType() == 0;
    toolButton(QStringLiteral("Reset"))->setEnabled(serial);
    toolButton(QStringLiteral("Break"))->setEnabled(serial);
    toolButton(QStringLiteral("Flush"))->setEnabled(w.core().link().PortOpen);
    BetterToolbarButton *portMenu = toolButton(QStringLiteral("PortMenu"));
    enableMenuItem(portMenu, 0, serial);
    enableMenuItem(portMenu, 1, serial);
    enableMenuItem(portMenu, 2, w.core().link().PortOpen);
    toolButton(QStringLiteral("SendFiles"))->setEnabled(w.core().link().PortOpen);
    toolButton(QStringLiteral("ReceiveFiles"))->setEnabled(w.core().link().PortOpen);
    UpdateMacroButton();
}

void WindowToolbar::UpdateCaptureButtons()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    const bool open = w.core().capture().CaptureStream != nullptr;
    const bool writing = open && w.core().capture().CaptureEnabled;
    BetterToolbarButton *start = toolButton(QStringLiteral("CaptureStart"));
    start->Label = open ? QStringLiteral("Resume Capture") : QStringLiteral("Start Capture");
    setCaptionByLabels(start, w.core().settings().toolbar.ShowToolbarButtonLabels);
    start->setEnabled(!writing);
    toolButton(QStringLiteral("CapturePause"))->setEnabled(writing);
    toolButton(QStringLiteral("CaptureStop"))->setEnabled(open);
    BetterToolbarButton *menu = toolButton(QStringLiteral("CaptureMenu"));
    if (menu->menu()) {
        menu->menu()->actions().at(0)->setText(open ? QStringLiteral("Resume")
                                                    : QStringLiteral("Start..."));
    }
    enableMenuItem(menu, 0, !writing);
    enableMenuItem(menu, 1, writing);
    enableMenuItem(menu, 2, open);
}

void WindowToolbar::UpdateMacroButton()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    const AppState *app = AppState::instance();
    const bool shortcuts = app->Pref_TxMacroUseFkeys || !app->Pref_DisableShortCuts;
    if (QMenu *menu = toolButton(QStringLiteral("MacrosMenu"))->menu())
        w.macros().BuildMacrosMenu(menu, shortcuts);
}

void WindowToolbar::UpdatePauseButtons()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    applyToggleRule(this, "PauseOn", "PauseOff", "PauseToggle", w.PauseDisplay());
}

void WindowToolbar::UpdateTimeStampButtons()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    applyToggleRule(this, "TimestampsOn", "TimestampsOff", "TimestampsToggle",
                    w.core().settings().stamps.RXDataTimeStamp);
}

void WindowToolbar::UpdateViewButtons()
{
    if (mToolBarButtons.isEmpty())
        return; // not built yet: the window is still being made
    static const char *current[] = {"ViewPlain", "ViewHex", "ViewChart", "ViewPlain"};
    static const char *next[] = {"ViewHex", "ViewChart", "ViewPlain", "ViewHex"};
    const int mode =
        w.core().settings().view.ViewerMode >= 0 && w.core().settings().view.ViewerMode <= 3
            ? w.core().settings().view.ViewerMode
            : 0;
    BetterToolbarButton *nextButton = toolButton(QLatin1String(next[mode]));
    BetterToolbarButton *toggle = toolButton(QStringLiteral("ViewToggle"));
    toggle->Label = nextButton->Label;
    setCaptionByLabels(toggle, w.core().settings().toolbar.ShowToolbarButtonLabels);
    toggle->setToolTip(nextButton->toolTip());
    toggle->setShownIcon(ToolButtonCanvas::darkAppearance() ? nextButton->DarkIcon
                                                            : nextButton->LightIcon);
    for (const char *name : {"ViewPlain", "ViewHex", "ViewChart"})
        toolButton(QLatin1String(name))->setEnabled(qstrcmp(name, current[mode]) != 0);
    const bool wrap = w.core().settings().view.WrapPlainText;
    toolButton(QStringLiteral("WrapTextOn"))->setEnabled(mode == 0 && !wrap);
    toolButton(QStringLiteral("WrapTextOff"))->setEnabled(mode == 0 && wrap);
    toolButton(QStringLiteral("WrapToggle"))->setEnabled(mode == 0);
    applyToggleRule(this, "WrapTextOn", "WrapTextOff", "WrapToggle", wrap, false);
}

void WindowToolbar::InitializeToolbarLater()
{
    if (mRebuildPending)
        return;
    mRebuildPending = true;
    QTimer::singleShot(0, &w, [this] {
        mRebuildPending = false;
        InitializeToolbar();
    });
}
