#pragma once
// A new user's first use of the real program, step by step, by the mouse and the keys at
// the controls' places in the 1280 x 800 window: the intro, the guide (with an AI
// connected in the settings, or without one), the module catalog, an app added by its
// link, its keywords, a scan. Each step waits for what the screen or
// the home shows after it, never for a time, and records how long it took, so that the
// path with an AI and the path without one share the steps they have in common.
#include "tests/program/screen_driver.h"
#include "tests/program/x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <utility>

namespace quorvel::test {

class FirstUseDriver
{
public:
    // Starts the program over the home and places its window.
    FirstUseDriver(const XDisplay &display, const QString &home, const QString &shots);
    // A jq filter over the home's settings.json, its compact answer.
    QString settingsValue(const QString &filter) const;
    // A query of the home's database by the sqlite3 program.
    QString databaseValue(const QString &query) const;

    bool placed() const { return m_placed; }
    bool alive() const { return m_program.isRunning(); }
    // How the program ended, for a failure's message; empty while it runs.
    std::string ending() const;

    // The steps; each gives false (and saves the screen as "first_use_<name>_failed.png")
    // when what it leads to never showed.
    bool passIntro(); // "Next" through the scenes, then "Get started": the guide
    bool goOnWithoutAi(); // "Without AI", "Go on without AI": the daily step
    // "All the settings of the AI", "Add a connection", "Another OpenAI-compatible
    // service", its address typed, "Check" until it works, "Save", the page closed: the
    // guide's AI step, which names the connection as checked.
    bool connectAiInTheSettings(const QString &address);
    bool nextFromTheAiStep(); // the AI step's "Next": the daily step
    bool passDailyAndLater(); // "Next", then "Later" on the first app step: the shell
    bool openCatalog(); // settings, Data sources, "From GitHub…": the list
    bool installFirstModule(); // its card, "Install…", "Install anyway" trusted
    bool installCheckedModule(); // its card, "Install…", the AI's check, "Install"
    bool setModuleSetting(const QString &value); // the install's own setting button, typed
    bool addAppByLink(const QString &link); // the add dialog, the link pasted and picked
    bool addKeywords(const QString &phrases); // the keywords tab's add line
    bool scanNow(int phrases); // "Scan now", until each phrase is read
    // The keyword list shows a rank on each of its first rows.
    bool ranksShown(int rows);

    // Runs a step and records its time under the name; false when the step failed.
    bool step(const QString &name, const std::function<bool()> &run);
    // "name: 1234 ms" a line each, and the total.
    QString timesReport() const;
    qint64 totalMs() const;

    // The screenshot file the waits write to.
    QString shotPath() const { return m_shot; }
    QImage see(const std::function<bool(const QImage &)> &probe,
               std::chrono::milliseconds limit = std::chrono::seconds(60));
    QImage settled(const std::function<bool(const QImage &)> &probe = [](const QImage &) { return true; });
    QImage pressUntil(QPoint at, const std::function<bool(const QImage &)> &probe);
    void save(const QString &name);

private:
    // The list's first card open and its "Install…" pressed: what the install shows.
    bool startFirstModuleInstall();

    const XDisplay &m_display;
    QString m_home;
    QString m_shots;
    QString m_shot;
    QTemporaryDir m_units;
    ProgramProcess m_program;
    bool m_placed = false;
    QList<std::pair<QString, qint64>> m_times;
};

} // namespace quorvel::test
