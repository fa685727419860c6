#pragma once

#include "capture/FindClient.h"
#include "capture/FindState.h"
#include "common/SingleWindow.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>

class QTextBrowser;

// The help window: the program's help page in a viewer, opened at a topic anchor, with find,
// print and its own small menu bar. One window at a time; closing it keeps its place and size
// in the preferences for the next one.
class winHelp : public QMainWindow, public FindClient
{
    Q_OBJECT

public:
    // The open help window, or a new one that loads the page.
    static winHelp *instance() { return SingleWindow<winHelp>::instance(); }
    static bool exists() { return SingleWindow<winHelp>::exists(); }
    // Shows the help window (made when none is open), brings it to the front and goes to the
    // anchor once the page is there; an empty anchor leaves the page where it is.
    static void Show(const QString &anchor);
    // The help page written out as a file for the web browser; empty when that fails.
    static QString helpFileOnDisk();

    QTextBrowser *HelpViewer() const { return mViewer; }
    QString anchor() const { return mAnchor; }

    // The find dialog's side: the text to find, and one search step that selects the next
    // occurrence after the current selection, wrapping at the end, or beeps.
    QString SearchString() const { return mFind.SearchString(); }
    void setSearchString(const QString &text) { mFind.setSearchString(text); }
    FindState &findState() override { return mFind; }
    void DoFind() override;
    bool SearchSuccessful = false;

    bool _FileCloseWindow_Action();
    bool _FilePrint_Action();
    bool _FindFind_Action();
    bool _FindFindNext_Action();

signals:
    // The system beep sounded (nothing to find, or nothing found).
    void beeped();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class SingleWindow<winHelp>;
    winHelp();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void applySavedGeometry();
    void HelpViewer_TitleChanged(const QString &title);
    void HelpViewer_DocumentComplete(const QUrl &url);
    void goToAnchor();
    void beep();
    void openFindDialog();

    QTextBrowser *mViewer = nullptr;
    QString mAnchor;
    QUrl mLoadedPage;
    FindState mFind;
    bool mClosed = false;
};
