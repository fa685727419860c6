// Operations that start and watch file transfers and print a window. A transfer outlives the
// call that starts it, so these set the window's scripted flag themselves and leave it set; the
// window's transfer-status handling clears it when the transfer ends.
#include "automation/ScriptEngineFrame.h"

#include "core/SettingsBinding.h"
#include "transfer/FileTransferState.h"

#include <QFileInfo>

namespace {

bool isProtocol(qint64 mode)
{
    return mode >= 1 && mode <= 4;
}

void setTransferMode(winTerm &w, qint64 mode)
{
    w.settings().setSettingValue(SettingId::FileXferMode, mode);
}

} // namespace

bool ScriptEngine::SendTextFile(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](winTerm &w) {
        const QString file = fileReference(path);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        w.fileTransfer().setFiles(QStringList{file});
        setTransferMode(w, 0);
        w.SendTextFile(file);
        return true;
    });
}

bool ScriptEngine::SendFiles(qint64 id, const QStringList &paths, qint64 mode)
{
    winTerm *w = window(id);
    // One transfer at a time owns the connection; an empty list or no protocol starts nothing.
    if (!w || w->FileXferRunning() || paths.isEmpty() || !isProtocol(mode))
        return false;
    QStringList kept;
    for (const QString &path : paths) {
        const QString file = fileReference(path);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            kept.append(file);
    }
    w->ScriptIsRunning = true;
    w->fileTransfer().setFiles(kept);
    setTransferMode(*w, mode);
    w->SendFiles(kept, int(mode));
    return kept.size() == paths.size();
}

bool ScriptEngine::ReceiveFiles(qint64 id, const QString &path, qint64 mode)
{
    winTerm *w = window(id);
    const QString target = fileReference(path);
    if (!w || w->FileXferRunning() || target.isEmpty() || !isProtocol(mode))
        return false;
    w->ScriptIsRunning = true;
    w->fileTransfer().setReceiveFolderitem(target);
    setTransferMode(*w, mode);
    w->ReceiveFiles(target, int(mode));
    return true;
}

qint64 ScriptEngine::FileTransferStatus(qint64 id)
{
    winTerm *w = window(id);
    return w ? w->FileXferStatus() : 0;
}

bool ScriptEngine::Print(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.DoPrint(false); });
}
