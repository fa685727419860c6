#pragma once

class QWidget;

// An element of a control set: it keeps the index it was created with for its whole life.
template<class Base>
class SetMember : public Base
{
public:
    explicit SetMember(int index, QWidget *parent = nullptr)
        : Base(parent)
        , Index(index)
    {}

    const int Index;
};
