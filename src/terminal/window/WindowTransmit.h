#pragma once

#include "terminal/LineEntryState.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

struct KeyContext;
struct KeyModifiers;
class NewBevelButton;
class QAction;
class QLineEdit;
class QMimeData;
class TransmitThread;
class TxSender;
class winTerm;
namespace Platform {
class CooperativeThread;
}

// The transmit side of a terminal window: its send path and data thread, the keys typed into the
// views and the line-entry row, the line history, pasted and dropped text, text files, the send
// progress window and the send-string windows.
class WindowTransmit
{
public:
    explicit WindowTransmit(winTerm &window);

    // Makes one of the window's two transmit threads ("txThread" first, then "txMacroThread")
    // with the service behind it; the form registers the thread under its name.
    TransmitThread *createTransmitThread(const QString &name);

    // --- The queue and the data thread ---
    void Send(const QByteArray &data, bool allowLocalEcho = true, bool startNow = false,
              bool suppressProgress = false, bool skipAutoMacros = false);
    void StartTXthread();
    void KillTXthread();
    TxSender *txSender() const { return mTxSender; }
    // The transmit threads as this code drives them (suspend, resume, state); the registered
    // controls unless a test plugged its own in here.
    Platform::CooperativeThread *transmitThread() const;
    Platform::CooperativeThread *macroThread() const;
    void setTxThreadHook(Platform::CooperativeThread *thread);
    void setTxMacroThreadHook(Platform::CooperativeThread *thread);

    // --- Keys, the line-entry row and its history ---
    bool KeyPressed(const QString &key);
    bool LineModeKeyPressed(const QString &key);
    KeyContext transmitKeyContext() const;
    KeyModifiers currentKeyModifiers() const;
    void UpdateLine();
    void mirrorHistory();
    void ResetTXHistory();
    const LineEntryState &lineEntry() const { return mLineEntry; }
    LineEntryState &lineEntry() { return mLineEntry; }

    // --- Paste, drops and text files ---
    void PasteText();
    void ProcessFileDrop(const QMimeData *item, Qt::DropAction action);
    // Queues a file's content as it stands; an empty path reports that nothing could be opened.
    void SendTextFile(const QString &path);

    // --- Windows of the send path ---
    QWidget *winSendProgress() const { return mWinSendProgress; }
    void setWinSendProgress(QWidget *window) { mWinSendProgress = window; }
    // Every choice opens one more send-string window; the window closes them when it closes.
    void ShowSendString();
    // The open send-string windows register and unregister themselves here.
    QList<QPointer<QWidget>> &sendStringWindows() { return mSendStringWindows; }
    const QList<QPointer<QWidget>> &sendStringWindows() const { return mSendStringWindows; }

    // --- Handlers of the line-entry row and the threads, bound by the form ---
    void txtLine_TextChange(QLineEdit *field);
    void txtLine_Open(QLineEdit *field);
    bool txtLine_KeyDown(QLineEdit *field, const QString &key);
    void txThread_Run(TransmitThread *thread);
    void txMacroThread_Run(TransmitThread *thread);
    void btnHistory_MenuSelected(NewBevelButton *button, QAction *chosen);
    bool btnHistory_MouseDown(NewBevelButton *button, int x, int y);

private:
    void syncHistoryLines();

    winTerm &w;
    TxSender *mTxSender = nullptr; // a child of the window, made with the data thread
    LineEntryState mLineEntry;
    QPointer<QWidget> mWinSendProgress;
    QList<QPointer<QWidget>> mSendStringWindows;
    QPointer<Platform::CooperativeThread> mTxThreadHook;
    QPointer<Platform::CooperativeThread> mTxMacroThreadHook;
};
