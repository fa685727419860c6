#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

// One running program per user and desktop session. The first start takes the name
// org.brenvale.Brenvale on the session bus for the program's whole life and offers Open(as) on
// the object below; a later start hands its documents (absolute paths, none for a plain start)
// to the holder and ends. With no session bus, or no answer in time, a start runs on its own and
// says so in its log.
class InstanceBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brenvale.Brenvale.Documents")

public:
    enum class Start { First, HandedOver, Alone };

    static QString serviceName() { return QStringLiteral("org.brenvale.Brenvale"); }
    static QString objectPath() { return QStringLiteral("/org/brenvale/Brenvale/Documents"); }
    static QString interfaceName() { return QStringLiteral("org.brenvale.Brenvale.Documents"); }
    // How long a later start waits for the running program to take its documents.
    static constexpr int AnswerMs = 2000;

    explicit InstanceBus(const QDBusConnection &connection, QObject *parent = nullptr);
    // A program that is ending gives the name up: a start from now on runs on its own at once.
    ~InstanceBus() override;

    Start start(const QStringList &documents, int answerMs = AnswerMs);
    // What takes a later start's documents: true when they will open, false when the program
    // cannot take them (it is quitting), and the later start then runs on its own.
    void setReceiver(const std::function<bool(const QStringList &)> &receiver);

public slots:
    Q_SCRIPTABLE bool Open(const QStringList &documents);

private:
    Start handOver(const QStringList &documents, int answerMs);
    Start alone(const QString &reason);

    QDBusConnection mConnection;
    std::function<bool(const QStringList &)> mReceiver;
    bool mFirst = false;
};
