#pragma once

#include "common/SingleWindow.h"

#include <QWidget>

class QLabel;
class QTextEdit;

// The about box: the program's icon, name, long version, copyright line and the credits. One
// window at a time, reached through instance(); closing it ends it.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    static AboutWindow *instance() { return SingleWindow<AboutWindow>::instance(); }
    static bool exists() { return SingleWindow<AboutWindow>::exists(); }

    // Fills the window (with or without the credits) and brings it to the front.
    void Show(bool useCredits);
    void SetupWindow();
    // Puts the text into the credits area; with interpret, its tags become styles.
    void SetCreditsFieldText(const QString &text, bool interpret);
    // The credits text with its markup, as the window shows it.
    static QString creditsText();

    bool UseCredits = false;

    QLabel *AppIconCanvas() const { return mIcon; }
    QLabel *StatAppName() const { return mName; }
    QLabel *StatAppVersion() const { return mVersion; }
    QTextEdit *EditAppCredits() const { return mCredits; }
    QLabel *StatAppCopyright() const { return mCopyright; }

private:
    friend class SingleWindow<AboutWindow>;
    AboutWindow();
    void CreateControls();
    void Event_Open();
    bool _FileCloseWindow_Action();

    QLabel *mIcon = nullptr;
    QLabel *mName = nullptr;
    QLabel *mVersion = nullptr;
    QTextEdit *mCredits = nullptr;
    QLabel *mCopyright = nullptr;
};
