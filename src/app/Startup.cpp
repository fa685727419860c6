#include "app/Startup.h"

#include "app/App.h"
#include "app/CrashHandler.h"
#include "app/GuardedApplication.h"
#include "app/TerminationSignal.h"
#include "automation/InstanceBus.h"
#include "common/AppPictures.h"
#include "common/FileTypes.h"
#include "menus/Menu.h"
#include "platform/AtomicFile.h"
#include "stores/RecentFiles.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QTimer>

namespace Startup {

namespace {

App *application = nullptr;

// The command line's documents as the running program must find them, whatever its folder.
QStringList absolutePaths(const QStringList &files)
{
    QStringList paths;
    for (const QString &file : files)
        paths.append(QFileInfo(file).absoluteFilePath());
    return paths;
}

int runEventLoop(QApplication &qtApp)
{
    const QStringList documents = qtApp.arguments().mid(1);
    // One running program: a second start hands its documents to it and ends here.
    InstanceBus instance(QDBusConnection::sessionBus());
    if (instance.start(absolutePaths(documents)) == InstanceBus::Start::HandedOver)
        return 0;
    _EarlyStartup();
    _LateStartup();
    AtomicFile::ignoreFileSizeSignal();
    TerminationSignal termination;
    // SIGTERM quits at once: as Quit, with no question asked.
    QObject::connect(&termination, &TerminationSignal::received, application, &App::QuitApp);
    QObject::connect(&qtApp, &QApplication::aboutToQuit, application, &App::Event_Close);
    App::installSettingsHooks();
    // Handed documents open from events posted later than this: after the start's own.
    QTimer::singleShot(0, application, [documents] {
        application->Event_Open();
        application->OpenStartupDocuments(documents);
        // Documents that all failed to open leave no window: the program ends as if the last
        // one had closed.
        application->watchLastWindow();
        application->QuitWhenNoWindowIsLeft();
    });
    instance.setReceiver(
        [](const QStringList &files) { return application->TakeHandedDocuments(files); });
    CrashHandler::startTestCrashTimer(application);
    return qtApp.exec();
}

} // namespace

int _Main(int argc, char *argv[])
{
    GuardedApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenvale"));
    CrashHandler::install();
    int status = 1;
    try {
        status = runEventLoop(qtApp);
    } catch (...) {
        // Outside the event loop's handlers, as while the windows close at quit.
        CrashHandler::Event_UnhandledException();
        status = CrashHandler::crashExitStatus;
    }
    delete application;
    application = nullptr;
    return status;
}

void _EarlyStartup()
{
    // High-resolution and dark appearance need nothing extra with Qt 6.
    _InitFileTypes();
    application = _NewAppInstance();
    RecentFiles::installApplicationHook();
    _ApplicationAddMenuHandlers();
}

App *_NewAppInstance()
{
    App *created = new App;
    created->Version = App::VersionData();
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(created->Version.MajorVersion)
                                            .arg(created->Version.MinorVersion)
                                            .arg(created->Version.BugVersion));
    QApplication::setOrganizationName(created->MakerName);
    // Every window shows the program's icon: it is the application's default window icon.
    if (const PictureRef icon = AboutIcon())
        QApplication::setWindowIcon(icon->toIcon());
    Menu::instance();
    return created;
}

void _LateStartup() {}

} // namespace Startup
