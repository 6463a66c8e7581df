#pragma once

#include <QString>

#include <optional>

namespace quorvel::desktop {

// What syncing the daily scan job gives back: "on", "off", "denied", or no state
// together with an error text.
struct ScanTaskReply
{
    std::optional<QString> state;
    std::optional<QString> error;

    bool operator==(const ScanTaskReply &) const = default;
};

// The daily scan job "Quorvel daily scan": it starts the program with "--scheduled"
// every day at a whole hour, also late when the computer was off at that hour.
// Kept as a systemd user timer and service pair, or as a line of the user's crontab
// where systemd is absent. A job the user disabled (timer not enabled, or the
// crontab line commented out) is reported "denied" and left alone.
class DailyScanTask
{
public:
    // none: the machine has no scheduler; a job cannot be made, only found absent.
    enum class Backend { systemd, cron, none };

    struct Config
    {
        Backend backend = Backend::systemd;
        // Folder of the systemd user units (~/.config/systemd/user).
        QString unitFolder;
        // The program the job starts; "--scheduled" is added.
        QString programPath;
        // systemctl, asked to reload and (re)start the timer; empty: not called.
        QString systemctl;
        // crontab, for the cron backend.
        QString crontab;
    };

    // The machine's own set-up: systemd when it runs (or when
    // QUORVEL_SYSTEMD_USER_DIR points at a unit folder, which also keeps systemctl out),
    // else cron when crontab exists, else none; the program is this process's
    // executable.
    static Config defaultConfig();

    explicit DailyScanTask(Config config = defaultConfig());

    const Config &config() const { return m_config; }

    // Creates or replaces the job for the hour (0 to 23), or deletes it without one.
    ScanTaskReply sync(std::optional<int> hour);

    // Switches on again a job the user disabled (or masked), as asked from the app's
    // settings: "on" when the job runs again, "missing" when there is no job to switch on.
    ScanTaskReply enableDisabledJob();

    static inline const QString taskName = QStringLiteral("Quorvel daily scan");
    static inline const QString timerUnit = QStringLiteral("quorvel-daily-scan.timer");
    static inline const QString serviceUnit = QStringLiteral("quorvel-daily-scan.service");

private:
    ScanTaskReply syncSystemd(std::optional<int> hour);
    ScanTaskReply syncCron(std::optional<int> hour);
    ScanTaskReply enableSystemd();
    ScanTaskReply enableCron();

    Config m_config;
};

} // namespace quorvel::desktop
