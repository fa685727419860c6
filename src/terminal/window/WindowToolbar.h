#pragma once

#include <QList>
#include <QString>

class BetterToolbarButton;
class QAction;
class QToolBar;
class winTerm;

// The window's toolbar: the buttons it has and shows, their states, and what a click does.
class WindowToolbar
{
public:
    explicit WindowToolbar(winTerm &window);

    winTerm &window() const { return w; }
    BetterToolbarButton *toolButton(const QString &name) const;
    const QList<BetterToolbarButton *> &toolBarButtons() const { return mToolBarButtons; }

    void InitializeToolButtons();
    void InitializeToolbar();
    // Rebuilds once on the next pass of the event loop however often it is asked in this pass.
    void InitializeToolbarLater();
    // Light or dark icons and status colours for the palette now in force.
    void UpdateAppearance();
    void UpdateConnButtons();
    void UpdateCaptureButtons();
    void UpdateMacroButton();
    void UpdatePauseButtons();
    void UpdateTimeStampButtons();
    void UpdateViewButtons();

    void mWinTermToolBar_Action(QToolBar *toolBar, QAction *item);
    void mWinTermToolBar_DropDownMenuAction(QToolBar *toolBar, QAction *item, QAction *chosen);
    void mWinTermToolBar_Open(QToolBar *toolBar);

private:
    winTerm &w;
    QList<BetterToolbarButton *> mToolBarButtons;
    bool mRebuildPending = false;
};
