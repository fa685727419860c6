/*
 * Turns an unhandled exception into a crash report and an orderly exit. The entry points name the
 * exception's type and collect its stack frames, handle() lets a single report through, and
 * report() gathers system facts, rests the terminal windows, saves the text and then opens the
 * error window. install() routes std::terminate and the cooperative threads into the same path,
 * while fatal signals get their own handler with text prepared beforehand.
 */
#include "app/CrashHandler.h"
#include "core/TerminalCore.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "diagnostics/CallStack.h"
#include "diagnostics/CrashReport.h"
#include "diagnostics/FatalSignals.h"
#include "diagnostics/StackCleaner.h"
#include "diagnostics/SystemModule.h"
#include "platform/CooperativeThread.h"
#include "platform/Folders.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"
#include "windows/AboutModule.h"
#include "windows/winErr.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace CrashHandler {

namespace {

// Set by the first crash and never cleared, so a process makes at most one report. It is atomic
// because std::terminate can be called on any thread.
std::atomic<bool> s_handling{false};

QString demangledTypeName(const std::type_info *type)
{
    // The runtime gives no type when no exception is being handled.
    if (!type)
        return QStringLiteral("unknown");
    int status = -1;
    // Given no buffer, __cxa_demangle allocates one with malloc, which is why std::free releases
    // it below. "St13runtime_error" becomes "std::runtime_error"; if demangling fails, the raw
    // name is used.
    char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString text =
        status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(type->name());
    std::free(name);
    return text;
}

QDateTime buildDate()
{
    // __DATE__ pads one-digit days with a blank ("Jan  5 2026").
    const QString date = QString::fromLatin1(__DATE__).simplified();
    // The compiler writes English month names, so the C locale parses them whatever the user's
    // language. The macros expand when this source is compiled, so the result is the time of that
    // compile.
    return QDateTime(QLocale::c().toDate(date, QStringLiteral("MMM d yyyy")),
                     QTime::fromString(QString::fromLatin1(__TIME__), QStringLiteral("HH:mm:ss")));
}

QString reportFile()
{
    // A crash can come before the App or its preferences exist, so both are tested before the
    // folder is taken from them.
    const App *app = App::instance();
    const QString folder = app && app->Pref ? app->Pref->Dir() : Platform::applicationDataFolder();
    return folder + QStringLiteral("/crash_report.txt");
}

// Stops what keeps a terminal window busy and closes its connection; the block describes the
// window as it was before.
CrashReport::Terminal restTerminal(winTerm *window)
{
    if (QTimer *timer = window->ConnectionTimer())
        timer->stop();
    CrashReport::Terminal block;
    block.title = window->windowTitle();
    // The port's state and the settings are read before the port is closed below; read later, each
    // block would show a closed port.
    block.portOpen = window->core().link().PortOpen;
    block.hasConnection = window->tPort() != nullptr;
    block.settings = window->RetrieveSettings(false, false);
    if (QTimer *monitor = window->DeviceMonitor())
        monitor->stop();
    // Either thread may be absent. Both are told to stop before the port is closed.
    for (TransmitThread *thread : {window->txThread(), window->txMacroThread()}) {
        if (thread)
            thread->kill();
    }
    if (DataConnection *port = window->tPort())
        port->Close();
    // Cleared even when the window had no connection object to close.
    window->core().link().PortOpen = false;
    return block;
}

QList<CrashReport::Terminal> restAllTerminals()
{
    QList<CrashReport::Terminal> blocks;
    // The list holds top-level widgets of every kind; the cast gives null for those that are not
    // terminal windows, and they are skipped.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<winTerm *>(widget))
            blocks << restTerminal(window);
    }
    return blocks;
}

void appendToFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Appending keeps earlier reports. If the file cannot be opened the text is dropped without an
    // error, and the error window still follows.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Access is narrowed to the owner before the text goes in.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(text);
    }
}

// Ends the program after the error window: the windows close without asking anything, and the
// event loop returns the crash status.
void quitAfterCrash()
{
    App *app = App::instance();
    if (app) {
        app->SuppressDialogs = true;
        app->CloseAllWindows(true);
    }
    // This only makes a running event loop return. When the exception surfaced outside the loop,
    // _Main sets the same status itself.
    QCoreApplication::exit(crashExitStatus);
}

void report(const QString &typeName, const QStringList &frames)
{
    CrashReport crash;
    crash.date = QDateTime::currentDateTime();
    crash.exceptionType = typeName;
    crash.os = SystemModule::SystemVersion();
    crash.appVersion = AboutModule::VersionString(AboutModule::CurrentVersion(), true);
    crash.buildDate = buildDate();
    crash.systemId = CrashReport::systemIdFor(SystemModule::FirstHardwareAddress());
    crash.terminals = restAllTerminals();
    crash.stack = StackCleaner::CleanStack(frames);
    const QString file = reportFile();
    // Saved before the error window is made, so the report survives if showing the window fails.
    appendToFile(file, crash.fileText());
    winErr *window = winErr::instance();
    window->mReportFile = file;
    window->ShowError(crash.summaryLines(), crash.stackLines());
    quitAfterCrash();
}

// exchange() returns the old value: false for the first caller, which goes on to report, and true
// for a later one on whatever thread, which leaves with status 70. _exit skips destructors and
// exit handlers, so no more of the program's cleanup runs in a damaged state.
void handle(const QString &typeName, const QStringList &frames)
{
    // A fault inside the handler itself ends the program at once.
    if (s_handling.exchange(true))
        ::_exit(crashExitStatus);
    try {
        report(typeName, frames);
    } catch (...) {
        ::_exit(crashExitStatus);
    }
}

[[noreturn]] void onTerminate()
{
    // There is no current exception when std::terminate was reached another way, for instance by
    // destroying a std::thread that is still joinable. A terminate handler must not return, hence
    // the _exit at the end.
    if (std::exception_ptr exception = std::current_exception()) {
        Event_UnhandledException(exception);
    } else {
        handle(QStringLiteral("std::terminate"), CallStack::current());
    }
    ::_exit(crashExitStatus);
}

} // namespace

void Event_UnhandledException()
{
    const std::exception_ptr exception = std::current_exception();
    QStringList frames = CallStack::ofException(exception);
    // Without frames kept for the exception itself, the stack of this call stands in for them.
    if (frames.isEmpty())
        frames = CallStack::current(1);
    // The type is known only while the exception is being handled, so outside a catch block the
    // report would say "unknown".
    handle(demangledTypeName(abi::__cxa_current_exception_type()), frames);
}

void Event_UnhandledException(std::exception_ptr exception)
{
    // Rethrowing makes the kept exception the current one again, which the other overload needs to
    // read its type. The pointer must not be null.
    try {
        std::rethrow_exception(exception);
    } catch (...) {
        Event_UnhandledException();
    }
}

void install()
{
    std::set_terminate(onTerminate);
    // Path and heading are built now because a signal handler may not safely allocate memory or
    // call Qt. The two-argument arg() fills both places in one pass, so a "%2" inside the first
    // text would stay as it is.
    FatalSignals::install(reportFile().toLocal8Bit(),
                          QStringLiteral("OS: %1\nApp Name: Brenvale\nApp Version: %2\n")
                              .arg(SystemModule::SystemVersion(),
                                   AboutModule::VersionString(AboutModule::CurrentVersion(), true))
                              .toUtf8());
    Platform::CooperativeThread::setExceptionHandler(
        [](std::exception_ptr exception) { Event_UnhandledException(exception); });
}

void startTestCrashTimer(QObject *context)
{
    bool ok = false;
    // An unset variable or text that is not a number leaves ok false, and no timer starts. "1.5"
    // gives 1500 ms. The timer belongs to context and does not fire once that is destroyed.
    const double seconds = qEnvironmentVariable("BRENVALE_TEST_CRASH").toDouble(&ok);
    if (!ok || seconds < 0)
        return;
    QTimer::singleShot(int(seconds * 1000), context, [] {
        throw std::runtime_error("Crash test requested through BRENVALE_TEST_CRASH");
    });
}

} // namespace CrashHandler
