#pragma once

#include "options/DialogOwner.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TerminalOptionsHost;

// The frame shared by the small value dialogs: a window-modal sheet over its owner, deleted when
// closed, with no close or resize of its own, lifted above kept-on-top terminals when it opens.
// The opener shows it with open() and carries on from finished().
class ValueDialog : public QDialog
{
    Q_OBJECT

public:
    DialogOwner *owner() const { return mWin; }

protected:
    // A dialog on an owner that outlives it (the options dialog, a test stand-in).
    ValueDialog(DialogOwner *owner, const QString &title);
    // A dialog on a terminal window, reached through an owner the dialog keeps.
    ValueDialog(TerminalOptionsHost *terminal, const QString &title);
    ~ValueDialog() override;

    // The form title with " (terminal title)" when a terminal window owns the dialog.
    void appendTerminalTitle();
    // The form title with " (terminal title)" whatever the owner.
    void appendOwnerTerminalTitle();
    // Fixes the size at the design size, or larger where the fonts need it.
    void fixSize(const QSize &design);
    // A label of the form, in the small system font where the form says so.
    QLabel *makeLabel(const QString &name, const QString &text, bool small);
    // The ordinary OK and Cancel pair, Return pressing OK.
    QPushButton *addButton(const QString &name, const QString &caption, bool isDefault);
    // A warning over this dialog; the dialog stays open.
    void warn(const QString &message, const QString &explanation);
    // What every value dialog does as it opens: control heights, and the floating level while a
    // terminal is kept on top.
    void openAboveKeptOnTop();

private:
    ValueDialog(std::unique_ptr<DialogOwner> adapter, DialogOwner *owner, const QString &title);

    std::unique_ptr<DialogOwner> mAdapter;
    DialogOwner *mWin = nullptr;
    QString mFormTitle;
};
