// Operations on a window's port choice, its settings, its capture and its views.
#include "automation/ScriptEngineFrame.h"

#include "core/SettingsBinding.h"
#include "core/SettingsReader.h"
#include "settings/SettingsText.h"
#include "stores/AppState.h"

#include <QFileInfo>

namespace {

// The settings whose change is applied to the open port at once.
const QStringList &serialParameters()
{
    // SetParameter matches these names without regard to letter case. A setting missing here is
    // still stored, but SetParameter then makes no SetPortOptions call for it.
    static const QStringList names = {
        QStringLiteral("BaudRate"),       QStringLiteral("DataBits"),
        QStringLiteral("Parity"),         QStringLiteral("StopBits"),
        QStringLiteral("FlowControlCTS"), QStringLiteral("FlowControlDTR"),
        QStringLiteral("FlowControlXON"), QStringLiteral("DTRDefaultState"),
        QStringLiteral("RTSDefaultState")};
    return names;
}

// A settings file is read leniently, but a caller is told when its value cannot be taken (no
// number, an unknown word or encoding...), and the setting and what the window holds stay.
bool takesValue(TerminalCore &t, const QString &name, const QString &value)
{
    const SettingKey *key = SettingsKeyTable::find(name);
    QString lineKey;
    QString lineValue; // as the settings line carries it: trimmed, without line breaks
    // The value is first written as a settings line and split again, so accepts judges the text in
    // the form that line gives it, not the caller's raw text. The order of the tests matters: key
    // is checked before it is dereferenced, and splitLine fills lineValue before accepts reads it.
    return key &&
           SettingsText::splitLine(SettingsText::parameterLine(name, value), &lineKey,
                                   &lineValue) &&
           SettingsReader::accepts(*key, lineValue, t.frontEnd()->settingsBinding());
}

} // namespace

qint64 ScriptEngine::GetCurrentSerialPort(qint64 id)
{
    // Positions in the port list start at 0, so -1 cannot be mistaken for one.
    return perWindow(id, qint64(-1), [](TerminalCore &t) {
        return qint64(AppState::instance()->GetPortNumber(t.settings().connection.PortName));
    });
}

bool ScriptEngine::SetCurrentSerialPort(qint64 id, qint64 index)
{
    return perWindow(id, false, [index](TerminalCore &t) {
        // A negative position names no port: the window is left with none.
        if (index >= AppState::instance()->Ports.size() || t.link().PortOpen)
            return false;
        // The check above has already refused an open port and any index past the list, so the
        // cast to int loses nothing. With three ports, 0 to 2 pick one, 3 is refused and -1 clears
        // the name.
        t.settings().connection.PortName =
            index < 0 ? QString() : AppState::instance()->GetPortName(int(index));
        return true;
    });
}

QString ScriptEngine::GetParameter(qint64 id, const QString &name)
{
    return perWindow(id, QString(), [&name](TerminalCore &t) {
        // The value is looked up by name in the settings text, not read from a member of
        // t.settings(), so a new setting needs no code here.
        return SettingsText::parameterValue(t.frontEnd()->RetrieveSettings(false, false), name);
    });
}

bool ScriptEngine::SetParameter(qint64 id, const QString &name, const QString &value)
{
    return perWindow(id, false, [&](TerminalCore &t) {
        if (!t.frontEnd()->ParameterExists(name) || !takesValue(t, name, value))
            return false;
        t.frontEnd()->SetParameter(name, value);
        // The value is stored before SetPortOptions is called, so the port options are set with
        // the new value already in place. A name given as "baudrate" counts like "BaudRate".
        if (serialParameters().contains(name, Qt::CaseInsensitive))
            t.frontEnd()->SetPortOptions();
        return true;
    });
}

QString ScriptEngine::GetAllParameters(qint64 id)
{
    return perWindow(id, QString(), [](TerminalCore &t) {
        QString text = t.frontEnd()->RetrieveSettings(true, false);
        // Each line feed becomes CR LF, so "a\nb" leaves as "a\r\nb". The text must come with bare
        // line feeds, as an existing CR LF would gain a second CR.
        return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    });
}

bool ScriptEngine::CaptureStart(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](TerminalCore &t) {
        // An empty file reference answers false before StartCapture is reached. The lambda holds
        // path by reference, so it must run before this method returns.
        const QString file = fileReference(path);
        return !file.isEmpty() && t.frontEnd()->StartCapture(file, false);
    });
}

bool ScriptEngine::CaptureAppend(qint64 id, const QString &path)
{
    return perWindow(id, false, [&path](TerminalCore &t) {
        // Differs from CaptureStart only in the flag handed to StartCapture; a change to the path
        // handling belongs in both.
        const QString file = fileReference(path);
        return !file.isEmpty() && t.frontEnd()->StartCapture(file, true);
    });
}

void ScriptEngine::CaptureStop(qint64 id)
{
    // No result goes back to the script, here or in the pause and resume calls.
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->StopCapture(); });
}

void ScriptEngine::CapturePause(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->PauseCapture(); });
}

void ScriptEngine::CaptureResume(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->ResumeCapture(); });
}

void ScriptEngine::PauseDisplay(qint64 id, bool pause)
{
    // One call serves both directions: true pauses and false resumes.
    perWindow(id, [pause](TerminalCore &t) { t.frontEnd()->DoPauseDisplay(pause); });
}

void ScriptEngine::Receive(qint64 id, const QByteArray &data)
{
    // The bytes are handed on without any text decoding, so data that is no valid UTF-8 arrives
    // unchanged.
    perWindow(id, [&data](TerminalCore &t) { t.frontEnd()->Receive(data); });
}

void ScriptEngine::DisplayAppend(qint64 id, const QByteArray &text)
{
    perWindow(id, [&text](TerminalCore &t) { t.frontEnd()->DisplayAppend(text); });
}

void ScriptEngine::DisplayClear(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->DisplayClear(); });
}

void ScriptEngine::DisplayOn(qint64 id)
{
    // DisplayOn and DisplayOff set one switch to a fixed state instead of toggling it, so
    // repeating a call asks for the same state again.
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->setDisplayOn(true); });
}

void ScriptEngine::DisplayOff(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->setDisplayOn(false); });
}
