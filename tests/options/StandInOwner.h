#pragma once

#include "options/DialogOwner.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// An owner of the value dialogs that keeps what they write and records the calls they make, on a
// plain window of its own.
class StandInOwner : public DialogOwner
{
public:
    explicit StandInOwner(Kind kind = Kind::Options, const QString &title = QString());

    Kind ownerKind() const override { return kind; }
    QWidget *ownerWindow() const override { return window.get(); }
    QString terminalTitle() const override { return title; }
    QString TCPconfigStr() const override { return tcp; }
    void setTCPconfigStr(const QString &text) override;
    QString CustomPortName() const override { return customPort; }
    void setCustomPortName(const QString &path) override;
    void setCustomBaudRate(int rate) override;
    void setCustomFontSize(int size) override;
    QString CustomCaptureName() const override { return captureName; }
    void setCustomCaptureName(const QString &name) override;
    void UpdateKeywordsList() override { calls << QStringLiteral("UpdateKeywordsList"); }

    Kind kind;
    QString title;
    QString tcp;
    QString customPort;
    int customBaudRate = 0;
    int customFontSize = 0;
    QString captureName;
    QStringList calls; // each write and call, in order
    std::unique_ptr<QWidget> window;
};
