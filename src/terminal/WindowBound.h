#pragma once

#include <QPointer>
#include <QWidget>

class winTerm;

namespace WindowBoundDetail {
// Resolves the weak owner link; defined with winTerm so this header needs no winTerm definition.
winTerm *ownerAsWindow(QWidget *owner);
} // namespace WindowBoundDetail

// A member that the terminal window owns and that knows its window through a weak link: the
// link never keeps a closed window alive and reads as nothing once the window is gone.
template<class Base>
class WindowBound : public Base
{
public:
    using Base::Base;

    int Index = 0;

    void setOwnerWindow(QWidget *window) { ownerWindow = window; }
    winTerm *Window() const { return WindowBoundDetail::ownerAsWindow(ownerWindow.data()); }

private:
    QPointer<QWidget> ownerWindow;
};
