#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A private X server (Xvfb) for one test, and the user's keyboard and mouse on it through
// xdotool: the real program runs on it as on a desktop, without a window manager.
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    bool isUp() const { return !m_name.isEmpty(); }
    // ":<number>", for DISPLAY.
    QString name() const { return m_name; }

    // Runs xdotool on this display; its output, or nothing when it failed.
    QString xdotool(const QStringList &arguments, int timeoutMs = 20000) const;
    // Waits until a visible window's title matches the pattern; its id, or empty text.
    QString waitForWindow(const QString &titlePattern, int timeoutMs = 20000) const;
    bool hasWindow(const QString &titlePattern) const;
    // Gives the window the keyboard and types the keys ("ctrl+shift+o").
    bool keys(const QString &window, const QStringList &keys) const;

private:
    QProcess m_server;
    QString m_name;
};
