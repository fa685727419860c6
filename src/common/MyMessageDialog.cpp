/*
 * Translates between the dialog's three fixed slots and the plain button list that
 * Platform::showDialog takes. request packs the visible slots in the order action, cancel,
 * alternate, and ShowModal counts through the same order to turn the returned index back into a
 * slot, so the two lists must stay alike.
 */
#include "common/MyMessageDialog.h"

MyMessageDialog::MyMessageDialog()
{
    ActionButton.Caption = QStringLiteral("OK");
    ActionButton.Visible = true;
    ActionButton.Default = true;
    // Cancel has its caption from the start but stays hidden until a caller sets Visible.
    CancelButton.Caption = QStringLiteral("Cancel");
}

Platform::DialogRequest MyMessageDialog::request(QWidget *parent) const
{
    Platform::DialogRequest request;
    request.title = Title;
    request.message = Message;
    request.explanation = Explanation;
    request.icon = Icon;
    request.parent = parent;
    const Button *slotList[] = {&ActionButton, &CancelButton, &AlternateActionButton};
    for (const Button *slot : slotList) {
        if (!slot->Visible)
            continue;
        // The size before the append is the position this button is about to get. When several
        // visible slots are marked default, the last one wins.
        if (slot->Default)
            request.defaultButton = request.buttons.size();
        if (slot == &CancelButton)
            request.escapeButton = request.buttons.size();
        request.buttons.append(slot->Caption);
    }
    return request;
}

MyMessageDialog::Pressed MyMessageDialog::ShowModal()
{
    return ShowModal(nullptr);
}

MyMessageDialog::Pressed MyMessageDialog::ShowModal(QWidget *parent)
{
    const Platform::DialogRequest shown = request(parent);
    const int index = Platform::showDialog(shown);
    if (index < 0 || index >= shown.buttons.size())
        return Pressed::None;
    const Pressed slotList[] = {Pressed::Action, Pressed::Cancel, Pressed::Alternate};
    int visible = -1;
    for (Pressed slot : slotList) {
        // Only visible slots move the count: with Cancel hidden, index 1 is the alternate button.
        if (button(slot).Visible && ++visible == index)
            return slot;
    }
    return Pressed::None;
}

MyMessageDialog::Pressed MyMessageDialog::ShowModalWithin(QWidget *parent)
{
    return ShowModal(parent);
}

const MyMessageDialog::Button &MyMessageDialog::button(Pressed pressed) const
{
    static const Button none;
    switch (pressed) {
    case Pressed::Action:
        return ActionButton;
    case Pressed::Cancel:
        return CancelButton;
    case Pressed::Alternate:
        return AlternateActionButton;
    case Pressed::None:
        break;
    }
    return none;
}
