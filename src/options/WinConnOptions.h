#pragma once

#include "core/SettingsMap.h"
#include "options/DialogOwner.h"
#include "options/WinConnOptionsControls.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <typeinfo>

class FilterField;
class HexField;
class NewBevelButton;
class NumberField;
class OptionsPage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;
class SmartColorWell;
class SerialPortPage;
class TerminalPage;
class DataHandlingPage;
class TerminalOptionsHost;

// The per-window "Connection Options" dialog: a page list, twelve page canvases of which one is
// shown, and Help, Cancel and OK. Its pages fill their controls from a copy of the terminal's
// settings when it opens and write them back into the copy, in one fixed order of pages, on OK,
// which then commits the copy to the terminal; Cancel writes nothing.
class WinConnOptions : public QDialog, public DialogOwner
{
    Q_OBJECT

public:
    explicit WinConnOptions(TerminalOptionsHost *terminal);
    ~WinConnOptions() override;

    // --- Control access: one accessor per control, named as the control; an array takes the
    // member's index and gives nothing for an index without member ---
#define BRENVALE_OPTIONS_ACCESSOR(Class, Name) Class *Name() const;
#define BRENVALE_OPTIONS_ARRAY_ACCESSOR(Class, Name) Class *Name(qint64 index) const;
    BRENVALE_OPTIONS_CONTROLS(BRENVALE_OPTIONS_ACCESSOR, BRENVALE_OPTIONS_ARRAY_ACCESSOR)
#undef BRENVALE_OPTIONS_ACCESSOR
#undef BRENVALE_OPTIONS_ARRAY_ACCESSOR

    // The control registered under a name (and index), or nothing; a control of another class
    // than asked for throws std::bad_cast.
    QWidget *controlByName(const QString &name, qint64 index = -1) const;
    template<class T>
    T *control(const QString &name, qint64 index = -1) const
    {
        return checkedCast<T>(controlByName(name, index));
    }
    void registerControl(QWidget *control, const QString &name, qint64 index);
    // Every registered control as "name" or "name(index)", in the order of creation.
    QStringList controlNames() const;

    // --- State ---
    // The window the dialog was opened for; nothing once that window is gone.
    TerminalOptionsHost *host() const
    {
        return mWindow ? mHost : nullptr;
    }
    int CurrentCanvas = 0;
    bool GUISet = false;
    bool DisplayRefreshRequired = false;
    bool PortSettingsChanged = false;
    bool isClosing = false;
    QString mTCPconfigStr;
    QString mCustomPortName;
    int BaudRate = 0;
    int CustomBaudRate = 0;
    QList<int> FontSizes;
    int CustomFontSize = 0;
    int CustomTextFontSize = 0;
    int CustomInputFontSize = 0;
    int CustomHexFontSize = 0;

    // The copy of the terminal's settings that the pages show and edit.
    TerminalSettings &edited()
    {
        return mEdited;
    }
    SettingsAccess &editedAccess()
    {
        return mEditedAccess;
    }

    // --- Lifecycle and pages ---
    void InitializeCanvases();
    void ActivateCanvas(int page);
    void lbPages_Change();
    void btnOK_Action();
    void btnCancel_Action();
    void btnHelp_Action();
    void SetGUI();
    void GetGUI();
    // The row of the page list that names a page; -1 when none does.
    int GetPageIndex(const QString &name) const;
    // Return and Enter in an entry field press OK and Escape presses Cancel, whatever the field's
    // own filter makes of the key; `first` runs on every key before that.
    void bindFieldKeys(FilterField *field, std::function<void()> first = {});
    // The help topic of a page; empty for the pages without one.
    static QString helpTopic(int page);
    void reject() override
    {
        btnCancel_Action();
    }
    void done(int result) override;

    // --- Lists of the pages that other parts call ---
    void GetSerialPorts();
    void GetBaudRates();
    void GetEncodings();
    void UpdatePortBevelButton();
    void AdjustPopMenuTextSize();
    void UpdateMacrosList();

    // --- The value dialogs' owner ---
    Kind ownerKind() const override
    {
        return Kind::Options;
    }
    QWidget *ownerWindow() const override;
    QString terminalTitle() const override;
    QString TCPconfigStr() const override
    {
        return mTCPconfigStr;
    }
    void setTCPconfigStr(const QString &text) override
    {
        mTCPconfigStr = text;
    }
    QString CustomPortName() const override
    {
        return mCustomPortName;
    }
    void setCustomPortName(const QString &path) override
    {
        mCustomPortName = path;
    }
    void setCustomBaudRate(int rate) override
    {
        CustomBaudRate = rate;
    }
    void setCustomFontSize(int size) override
    {
        CustomFontSize = size;
    }
    void UpdateKeywordsList() override;

    // Pages in the order in which they are filled and written back.
    static const std::array<int, 12> &pageOrder();

signals:
    // The frame filled or wrote back one page (its index); for observers of the order.
    void pageFilled(int page);
    void pageApplied(int page);

private:
    template<class T>
    static T *checkedCast(QWidget *found)
    {
        if (!found)
            return nullptr;
        T *typed = qobject_cast<T *>(found);
        if (!typed)
            throw std::bad_cast();
        return typed;
    }
    void Layout();
    void CreateControls();
    void createFrame();
    void layOutFrame();
    void Event_Open();
    void Event_Close();
    bool colourPickerOpen();
    void takeCopy();
    void commitEdited();
    void applyFinalActions();
    OptionsPage *page(int index) const
    {
        return mPages.at(index).get();
    }

    QHash<QString, QWidget *> mControls;
    QStringList mCreationOrder;
    std::array<std::unique_ptr<OptionsPage>, 12> mPages;
    TerminalSettings mShown; // the terminal's settings as the pages were filled from them
    TerminalSettings mEdited;
    SettingsMap mEditedAccess;
    QPointer<QWidget> mWindow;
    TerminalOptionsHost *mHost = nullptr;
};
