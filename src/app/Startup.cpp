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
#include "platform/LocalPath.h"
#include "platform/MessageDialog.h"
#include "stores/RecentFiles.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

namespace Startup {

namespace {

App *application = nullptr;

// The command line's documents as the running program must find them, whatever its folder: the
// bytes of each name kept, whether or not they are UTF-8. Qt has taken its own options out.
QStringList commandLineDocuments(int argc, char *argv[])
{
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths.append(LocalPath::absolute(LocalPath::fromBytes(QByteArray(argv[i]))));
    return paths;
}

// The running program holds the name but took nothing: this start ends without opening anything,
// as the documents may still open there. When they do while the message is up, the message has
// nothing left to say: it goes, and the start ends as a hand-over does.
int reportNoAnswer(InstanceBus &instance)
{
    int status = 1;
    QObject::connect(&instance, &InstanceBus::handedOverLate, &instance, [&status] {
        status = 0;
        Platform::rejectOpenDialogs();
    });
    Platform::DialogRequest request;
    request.title = QStringLiteral("Brenvale");
    request.icon = Platform::DialogIcon::Stop;
    request.message = QStringLiteral("Brenvale is running but does not answer.");
    request.explanation =
        QStringLiteral("The running Brenvale did not answer within %1 seconds. It opens what this "
                       "start handed it once it answers again; if it does not, quit it and start "
                       "Brenvale again.")
            .arg(InstanceBus::AnswerMs / 1000);
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.escapeButton = 0;
    Platform::showDialog(request);
    return status;
}

int runEventLoop(QApplication &qtApp, int argc, char *argv[])
{
    const QStringList documents = commandLineDocuments(argc, argv);
    // One running program: a second start hands its documents to it and ends here.
    InstanceBus instance(QDBusConnection::sessionBus());
    switch (instance.start(documents)) {
    case InstanceBus::Start::HandedOver:
        return 0;
    case InstanceBus::Start::NoAnswer:
        return reportNoAnswer(instance);
    case InstanceBus::Start::First:
    case InstanceBus::Start::Alone:
        break;
    }
    _EarlyStartup();
    _LateStartup();
    AtomicFile::ignoreFileSizeSignal();
    TerminationSignal termination;
    // SIGTERM, SIGHUP and SIGINT quit at once: as Quit, with no question asked.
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
        status = runEventLoop(qtApp, argc, argv);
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
