// Operations that start and watch file transfers and print a window. A transfer outlives the
// call that starts it, so these set the window's scripted flag themselves and leave it set; the
// window's transfer-status handling clears it when the transfer ends.
#include "automation/ScriptEngineFrame.h"
#include "core/TerminalCore.h"

#include "core/SettingsBinding.h"
#include "transfer/FileTransferState.h"

#include <QFileInfo>

namespace {

bool isProtocol(qint64 mode)
{
    return mode >= 1 && mode <= 4;
}

void setTransferMode(TerminalFrontEnd &window, qint64 mode)
{
    window.settingsBinding().setSettingValue(SettingId::FileXferMode, mode);
}

} // namespace

bool ScriptEngine::SendTextFile(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](TerminalCore &t) {
        const QString file = fileReference(path);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        t.frontEnd()->rememberSentFiles(QStringList{file});
        setTransferMode(*t.frontEnd(), 0);
        t.frontEnd()->SendTextFile(file);
        return true;
    });
}

bool ScriptEngine::SendFiles(qint64 id, const QStringList &paths, qint64 mode)
{
    TerminalCore *t = terminal(id);
    // One transfer at a time owns the connection; an empty list or no protocol starts nothing.
    if (!t || t->frontEnd()->FileXferRunning() || paths.isEmpty() || !isProtocol(mode))
        return false;
    QStringList kept;
    for (const QString &path : paths) {
        const QString file = fileReference(path);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            kept.append(file);
    }
    t->flags().ScriptIsRunning = true;
    t->frontEnd()->rememberSentFiles(kept);
    setTransferMode(*t->frontEnd(), mode);
    t->frontEnd()->SendFiles(kept, int(mode));
    return kept.size() == paths.size();
}

bool ScriptEngine::ReceiveFiles(qint64 id, const QString &path, qint64 mode)
{
    TerminalCore *t = terminal(id);
    const QString target = fileReference(path);
    if (!t || t->frontEnd()->FileXferRunning() || target.isEmpty() || !isProtocol(mode))
        return false;
    t->flags().ScriptIsRunning = true;
    t->frontEnd()->rememberReceiveTarget(target);
    setTransferMode(*t->frontEnd(), mode);
    t->frontEnd()->ReceiveFiles(target, int(mode));
    return true;
}

qint64 ScriptEngine::FileTransferStatus(qint64 id)
{
    TerminalCore *t = terminal(id);
    return t ? t->frontEnd()->FileXferStatus() : 0;
}

bool ScriptEngine::Print(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->DoPrint(false); });
}
