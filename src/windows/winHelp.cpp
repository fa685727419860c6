#include "windows/winHelp.h"

namespace {
QString &anchorStore()
{
    static QString anchor;
    return anchor;
}
} // namespace

void winHelp::Show(const QString &anchor)
{
    anchorStore() = anchor;
}

QString winHelp::lastAnchor()
{
    return anchorStore();
}
