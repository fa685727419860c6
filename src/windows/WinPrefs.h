#pragma once

#include "common/SingleWindow.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

// The preferences window: the application-wide preferences, one page at a time, chosen in the
// list at the left. OK stores the values, puts them into effect and writes the preferences file;
// Cancel drops them. There is one window at a time, reached through instance().
class WinPrefs : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one (which reads the preferences afresh).
    static WinPrefs *instance() { return SingleWindow<WinPrefs>::instance(); }
    // Whether a window exists now, without making one.
    static bool exists() { return SingleWindow<WinPrefs>::exists(); }

    // Non-modal from the Preferences menu item; a window already open comes to the front.
    void ShowWindow();
    // Modal, from the first-run question: returns when the window has closed. Under the dialog
    // hook the window is logged and answered with its default button instead.
    void ShowModal();

    int CurrentCanvas = 0;

    QListWidget *lbPages() const { return mPages; }
    // The page canvas of an index; nullptr outside 0 to 4.
    QWidget *cvSettings(int index) const;

    void SetGUI();
    // Stores every control into its preference and puts them into effect.
    void GetGUI();
    void ActivateCanvas(int index);
    void InitializeCanvases();

    void lbPages_Change();
    void btnOK_Action();
    void btnCancel_Action();
    void btnHelp_Action();
    void btnCheckUpdate_Action();
    void chkAllowNotifications_Action();
    void btnTest_Action();
    void tTime_Action();
    void btnRevealPreferences_Action();
    void btnRevealApp_Action();
    bool _FileCloseWindow_Action();

    // A port typed into the window: a whole number from 1 to 65535, else nothing.
    static std::optional<int> portFromText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    friend class SingleWindow<WinPrefs>;
    WinPrefs();
    void Event_Open();
    void Event_Close();
    void CreateControls();
    QWidget *pageMisc();
    QWidget *pageConnection();
    QWidget *pageScripting();
    QWidget *pageUpdates();
    QWidget *pageAdvanced();
    QWidget *buttonRow();
    void addFileCloseWindow();
    void setHelpTexts();
    void applySizeLimits();

    QCheckBox *check(const char *name, const char *caption);
    QLineEdit *field(const char *name);
    QLabel *label(const char *name, const QString &text);
    QCheckBox *box(const char *name) const;
    QLineEdit *text(const char *name) const;

    // Ports of the window checked before anything is stored; false after the refusal is shown.
    bool portsAreValid();
    void showLocalAddress();
    void showKeyringState();
    void storePorts();

    QListWidget *mPages = nullptr;
    QStackedWidget *mStack = nullptr;
    QComboBox *mDateFormat = nullptr;
    QLabel *mDateTime = nullptr;
    QPushButton *mTest = nullptr;
    QPushButton *mRevealPreferences = nullptr;
    QTimer *mTime = nullptr;
    QHash<QString, QCheckBox *> mChecks;
    QHash<QString, QLineEdit *> mFields;
    bool mClosed = false;
};
