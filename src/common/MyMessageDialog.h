#pragma once

#include "platform/MessageDialog.h"

#include <QString>

class QWidget;

// The program's message dialog: three button slots (action, cancel, alternate action), a title,
// an icon, a message and an explanation. Shown through Platform::showDialog.
class MyMessageDialog
{
public:
    struct Button
    {
        QString Caption;
        bool Visible = false;
        bool Default = false;
    };
    enum class Pressed { None, Action, Cancel, Alternate };

    MyMessageDialog();

    Button ActionButton;
    Button CancelButton;
    Button AlternateActionButton;
    QString Title;
    QString Message;
    QString Explanation;
    Platform::DialogIcon Icon = Platform::DialogIcon::None;

    // Application-modal.
    Pressed ShowModal();
    // Modal to the window; both forms behave the same.
    Pressed ShowModal(QWidget *parent);
    Pressed ShowModalWithin(QWidget *parent);

    // The button that a result of ShowModal stands for.
    const Button &button(Pressed pressed) const;

    Platform::DialogRequest request(QWidget *parent) const;
};
