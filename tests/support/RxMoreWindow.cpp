/*
 * Feeds bytes straight into a window's receive chain and reads files back from a temporary folder.
 */
#include "RxMoreWindow.h"
#include "core/TerminalCore.h"

#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTimer>

RxMoreWindow::RxMoreWindow()
{
    mWindow = mFactory.open();
    mWindow->ConnectionTimer()->stop();
    mWindow->core().link().PortOpen = true;
}

QByteArray RxMoreWindow::fileBytes(const QString &name) const
{
    QFile file(path(name));
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RxMoreWindow::receive(const QByteArray &bytes)
{
    mWindow->receive().Receive(bytes);
}
