#include "core/TerminalCore.h"

TerminalCore::TerminalCore(QObject *parent)
    : QObject(parent)
{}
