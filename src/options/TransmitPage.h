#pragma once

#include "options/OptionsPage.h"

#include <QString>

// The "Transmit" page: character, line and packet delays (shown in milliseconds, held in
// microseconds), the packet size, waiting for the remote echo, the send-string termination and
// the notice after a file was sent.
class TransmitPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    // A time setting in microseconds as the page shows it: milliseconds, no trailing zeros.
    static QString milliseconds(qint64 microseconds);
    // A time field read back: its leading number of milliseconds, at most 10000, in whole
    // microseconds.
    static qint64 microseconds(const QString &text);
    // The packet size read from its field: at least 1 and at most the field's maximum, with the
    // warning for a value that had to be corrected.
    static qint64 packetSize(const QString &text, double maximum);

private:
    void buildDelays(OptionsForm &form, QWidget *group);
    void buildPacketsAndEcho(OptionsForm &form, QWidget *group);
    void buildSendOptions(OptionsForm &form, QWidget *canvas);
};
