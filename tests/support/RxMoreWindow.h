#pragma once

#include "TerminalFactory.h"

#include <QByteArray>
#include <QTemporaryDir>

class winTerm;

// A headless window that takes injected bytes as received: its port counts as open while
// nothing is connected, so the receive chain reads only what the test hands it.
class RxMoreWindow
{
public:
    RxMoreWindow();

    winTerm *window() const { return mWindow; }
    TerminalFactory &factory() { return mFactory; }
    QString path(const QString &name) const { return mDir.filePath(name); }
    // The whole content of a file of the test's folder.
    QByteArray fileBytes(const QString &name) const;
    void receive(const QByteArray &bytes);

private:
    TerminalFactory mFactory;
    QTemporaryDir mDir;
    winTerm *mWindow = nullptr;
};
