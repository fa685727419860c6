#pragma once

#include "common/SingleWindow.h"

#include <QVariant>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The developer's debug window: a floating window into which diagnostics print values, one
// line each, with the log file "debug.txt" beside the preferences. It opens when a diagnostic
// first writes to it; each new window starts a fresh log. With the environment variable
// BRENVALE_DEBUG set, the program traces its notifications and update checks here.
class debug : public QWidget
{
    Q_OBJECT

public:
    static debug *instance() { return SingleWindow<debug>::instance(); }
    static bool exists() { return SingleWindow<debug>::exists(); }
    // Whether the developer's trace is switched on (BRENVALE_DEBUG).
    static bool tracing();
    // Logs the value when tracing is on; nothing otherwise.
    static void trace(const QVariant &value);

    void print(const QVariant &value);
    void log(const QVariant &value);
    static QString Convert(const QVariant &value);
    void SelectAll();
    void clear();
    // The call stack at the point of the call, one readable line per call.
    static QString CallStack();
    static QString logFile();

    QPlainTextEdit *txtDebug() const { return mText; }

private:
    friend class SingleWindow<debug>;
    debug();
    void CreateControls();
    void Event_Open();

    QPlainTextEdit *mText = nullptr;
};
