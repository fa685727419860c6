// Raw and line mode layout and the window's resize events.
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

namespace {
constexpr int minimumRowHeight = 22;
}

int winTerm::inputRowHeight() const
{
    const ViewSettings &view = core().settings().view;
    // Measured as the font draws on an off-screen picture at the window's scale factor.
    QImage picture(100, 100, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(devicePixelRatioF());
    QPainter g(&picture);
    QFont font(view.TextFont);
    font.setStyleHint(QFont::TypeWriter);
    if (view.InputFontSize > 0)
        font.setPointSizeF(view.InputFontSize);
    g.setFont(font);
    const QFontMetricsF metrics = g.fontMetrics();
    return qMax(minimumRowHeight, int(metrics.ascent() + metrics.height()));
}

void winTerm::SetTerminalMode(int mode)
{
    QWidget *history = btnHistory();
    switch (mode) {
    case 0:
        txtLine()->hide();
        history->hide();
        break;
    case 1: {
        const int row = inputRowHeight();
        txtLine()->setFixedHeight(row);
        history->setFixedSize(minimumRowHeight, row);
        txtLine()->show();
        history->show();
        break;
    }
    default:
        return;
    }
    // The views and the chart's scroll bars follow through the layout: they end at the row, or at
    // the status bar when the row is hidden.
    if (QLayout *content = centralWidget()->layout())
        content->activate();
}

void winTerm::Event_Resized()
{
    if (AppState::instance()->Pref_SmartPause)
        setPauseDisplay(false);
    if (core().settings().view.ViewerMode == 1 &&
        dataViews().GetMaxNumHexChars() != dataViews().hexView().numHexChars())
        DoRefresh();
}

void winTerm::Event_Resizing()
{
    if (core().settings().view.ViewerMode == 3)
        DoRefresh();
}

void winTerm::Event_ScaleFactorChanged()
{
    if (core().settings().view.ViewerMode == 3)
        DoRefresh();
}

void winTerm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Event_Resizing();
    Event_Resized();
}

void winTerm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A move to a screen with another scale factor is seen through the native window.
    if (QWindow *native = windowHandle(); native && !mWatchingScreen) {
        mWatchingScreen = true;
        connect(native, &QWindow::screenChanged, this, [this] {
            dataViews().cvData_ScaleFactorChanged(cvData());
            Event_ScaleFactorChanged();
        });
    }
}
