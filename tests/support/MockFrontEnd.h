/*
 * Turns the front end's operations into gmock methods, so a test sets what a call returns and
 * checks which calls came and with which arguments. No method here holds behaviour or state: a
 * call without an action set gets gmock's default for its return type, and one method does not
 * affect what another reports. The signatures, const included, must match the base class, or
 * override stops the build.
 */
#pragma once

#include "core/TerminalFrontEnd.h"

#include <gmock/gmock.h>

// A terminal's front end without a window: automation and the core can be driven against it.
class MockFrontEnd : public TerminalFrontEnd
{
public:
    MOCK_METHOD(bool, Close, (bool), (override));
    MOCK_METHOD(void, ShowWindow, (bool), (override));
    MOCK_METHOD(bool, DoPrint, (bool), (override));
    MOCK_METHOD(bool, SaveSettings, (const QString &, bool, bool), (override));
    MOCK_METHOD(void, DoClear, (), (override));
    MOCK_METHOD(void, DoPauseDisplay, (bool), (override));
    MOCK_METHOD(void, DisplayAppend, (const QByteArray &), (override));
    MOCK_METHOD(void, DisplayClear, (), (override));
    MOCK_METHOD(void, setDisplayOn, (bool), (override));
    // Without an action this returns nullptr; a test whose code uses the connection must supply
    // one that outlives the calls.
    MOCK_METHOD(DataConnection *, connection, (), (const, override));
    MOCK_METHOD(void, DoConnect, (), (override));
    MOCK_METHOD(void, DoDisconnect, (), (override));
    MOCK_METHOD(void, SetPortOptions, (), (override));
    MOCK_METHOD(void, SendBreak, (double), (override));
    MOCK_METHOD(void, DoSetBreak, (), (override));
    MOCK_METHOD(void, DoClearBreak, (), (override));
    MOCK_METHOD(void, DoFlush, (), (override));
    MOCK_METHOD(void, DoReset, (), (override));
    MOCK_METHOD(bool, GetDTR, (), (const, override));
    MOCK_METHOD(bool, GetRTS, (), (const, override));
    MOCK_METHOD(bool, GetDSR, (), (const, override));
    MOCK_METHOD(bool, GetCTS, (), (const, override));
    MOCK_METHOD(bool, GetDCD, (), (const, override));
    MOCK_METHOD(bool, GetRI, (), (const, override));
    // Setting a line is only noted as a call: after SetDTR(true), GetDTR() still returns false
    // unless a test gives it an action.
    MOCK_METHOD(void, SetDTR, (bool), (override));
    MOCK_METHOD(void, SetRTS, (bool), (override));
    MOCK_METHOD(void, GetReceivedData, (const QByteArray &), (override));
    MOCK_METHOD(void, Receive, (const QByteArray &), (override));
    MOCK_METHOD(void, Send, (const QByteArray &, bool, bool, bool, bool), (override));
    MOCK_METHOD(QByteArray, lineEnd, (), (const, override));
    MOCK_METHOD(qint64, queuedBytes, (), (const, override));
    MOCK_METHOD(void, SendTextFile, (const QString &), (override));
    MOCK_METHOD(bool, StartCapture, (const QString &, bool), (override));
    MOCK_METHOD(void, StopCapture, (), (override));
    MOCK_METHOD(void, PauseCapture, (), (override));
    MOCK_METHOD(void, ResumeCapture, (), (override));
    MOCK_METHOD(QString, RetrieveSettings, (bool, bool), (override));
    MOCK_METHOD(bool, ParameterExists, (const QString &), (override));
    MOCK_METHOD(bool, SetParameter, (const QString &, const QString &), (override));
    // A reference has no built-in gmock default, so a call with no action set throws or aborts;
    // give it ReturnRef on a binding that outlives its use.
    MOCK_METHOD(SettingsBinding &, settingsBinding, (), (override));
    MOCK_METHOD(bool, SendFiles, (const QStringList &, int), (override));
    MOCK_METHOD(bool, ReceiveFiles, (const QString &, int), (override));
    MOCK_METHOD(void, rememberSentFiles, (const QStringList &), (override));
    MOCK_METHOD(void, rememberReceiveTarget, (const QString &), (override));
    MOCK_METHOD(int, FileXferStatus, (), (const, override));
    MOCK_METHOD(bool, FileXferRunning, (), (const, override));
};
