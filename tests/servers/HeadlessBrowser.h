#pragma once

#include <QJsonValue>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

// Debian's chromium, headless, on a fresh profile, driven through its DevTools protocol over a
// WebSocket on 127.0.0.1: enough to open a page, run a line of script in it and read a value.
class HeadlessBrowser
{
public:
    HeadlessBrowser();
    ~HeadlessBrowser();

    bool start();
    // Runs the expression in the page and gives its value (null when it failed).
    QJsonValue evaluate(const QString &expression);
    bool navigate(const QString &url);

private:
    QJsonValue call(const QString &method, const QJsonObject &params);
    bool openSocket(const QString &webSocketUrl);
    void sendText(const QByteArray &payload);
    QByteArray readMessage(int timeoutMs);

    QTemporaryDir mProfile;
    QProcess mChromium;
    QTcpSocket mSocket;
    QByteArray mPending;
    int mNextId = 1;
};
