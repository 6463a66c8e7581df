#pragma once

// A private X server (Xvfb) for tests that run real windows, and what xwininfo says
// about a window on it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace quorvel::test {

struct XWindowInfo
{
    QString id; // as xwininfo prints it, "0x…", which xdotool takes as well
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

class XDisplay
{
public:
    XDisplay(int width, int height);
    ~XDisplay();

    bool isRunning() const { return m_server.state() == QProcess::Running; }
    QString name() const { return m_name; }

    // Information on the top-level window with this exact title, if there is one.
    std::optional<XWindowInfo> windowNamed(const QString &title) const;

private:
    QProcess m_server;
    QString m_name;
};

} // namespace quorvel::test
