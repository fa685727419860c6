#pragma once

#include "core/TerminalSettings.h"

#include <QObject>

// What a terminal is without its window: it holds no widget. One per terminal window, which
// creates it first and subscribes to it.
class TerminalCore : public QObject
{
    Q_OBJECT

public:
    explicit TerminalCore(QObject *parent = nullptr);

    TerminalSettings &settings() { return mSettings; }
    const TerminalSettings &settings() const { return mSettings; }

private:
    TerminalSettings mSettings;
};
