#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own on a free display (tools/start-xvfb),
// stopped when this goes.
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();

    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // The display's name, such as ":12", for DISPLAY.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
