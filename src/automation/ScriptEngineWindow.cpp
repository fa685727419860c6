// Operations on a window's port choice, its settings, its capture and its views.
#include "automation/ScriptEngineFrame.h"

#include "core/TerminalCore.h"
#include "settings/SettingsText.h"
#include "stores/AppState.h"

#include <QFileInfo>

namespace {

// The settings whose change is applied to the open port at once.
const QStringList &serialParameters()
{
    static const QStringList names = {
        QStringLiteral("BaudRate"),       QStringLiteral("DataBits"),
        QStringLiteral("Parity"),         QStringLiteral("StopBits"),
        QStringLiteral("FlowControlCTS"), QStringLiteral("FlowControlDTR"),
        QStringLiteral("FlowControlXON"), QStringLiteral("DTRDefaultState"),
        QStringLiteral("RTSDefaultState")};
    return names;
}

} // namespace

qint64 ScriptEngine::GetCurrentSerialPort(qint64 id)
{
    return perWindow(id, qint64(-1), [](winTerm &w) {
        return qint64(AppState::instance()->GetPortNumber(w.core().settings().connection.PortName));
    });
}

bool ScriptEngine::SetCurrentSerialPort(qint64 id, qint64 index)
{
    return perWindow(id, false, [index](winTerm &w) {
        // A negative position names no port: the window is left with none.
        if (index >= AppState::instance()->Ports.size() || w.PortOpen)
            return false;
        w.core().settings().connection.PortName =
            index < 0 ? QString() : AppState::instance()->GetPortName(int(index));
        return true;
    });
}

QString ScriptEngine::GetParameter(qint64 id, const QString &name)
{
    return perWindow(id, QString(), [&name](winTerm &w) {
        return SettingsText::parameterValue(w.RetrieveSettings(false, false), name);
    });
}

bool ScriptEngine::SetParameter(qint64 id, const QString &name, const QString &value)
{
    return perWindow(id, false, [&](winTerm &w) {
        // Any value of an existing setting is applied: the settings conversions read it as the
        // settings file would, holding numbers to their limits.
        if (!w.ParameterExists(name))
            return false;
        w.SetParameter(name, value);
        if (serialParameters().contains(name, Qt::CaseInsensitive))
            w.SetPortOptions();
        return true;
    });
}

QString ScriptEngine::GetAllParameters(qint64 id)
{
    return perWindow(id, QString(), [](winTerm &w) {
        QString text = w.RetrieveSettings(true, false);
        return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    });
}

bool ScriptEngine::CaptureStart(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](winTerm &w) {
        const QString file = fileReference(path);
        return !file.isEmpty() && w.StartCapture(file, false);
    });
}

bool ScriptEngine::CaptureAppend(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](winTerm &w) {
        const QString file = fileReference(path);
        return !file.isEmpty() && w.StartCapture(file, true);
    });
}

void ScriptEngine::CaptureStop(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.StopCapture(); });
}

void ScriptEngine::CapturePause(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.PauseCapture(); });
}

void ScriptEngine::CaptureResume(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.ResumeCapture(); });
}

void ScriptEngine::PauseDisplay(qint64 id, bool pause)
{
    perWindow(id, [pause](winTerm &w) { w.DoPauseDisplay(pause); });
}

void ScriptEngine::Receive(qint64 id, const QByteArray &data)
{
    perWindow(id, [&data](winTerm &w) { w.Receive(data); });
}

void ScriptEngine::DisplayAppend(qint64 id, const QByteArray &text)
{
    perWindow(id, [&text](winTerm &w) {
        if (w.core().settings().view.ViewerMode != 0)
            return;
        w.AppendTextData(text);
        if (w.core().settings().receive.UseKeywordFormatting)
            w.AppendTextData(QByteArray());
    });
}

void ScriptEngine::DisplayClear(qint64 id)
{
    perWindow(id, [](winTerm &w) {
        w.DisplayPlain(QByteArray());
        w.DisplayHex(QByteArray());
        w.DisplayChart(QByteArray(), false);
        w.DisplayRaster(QByteArray());
    });
}

void ScriptEngine::DisplayOn(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DisplayON = true; });
}

void ScriptEngine::DisplayOff(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DisplayON = false; });
}
