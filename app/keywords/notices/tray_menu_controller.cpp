/*
 * Builds the tray menu from the tasks, the settings and the last daily scan, and sends it to the
 * desktop shell. Changes in the queue, the settings, the scan record or the scan job lead to
 * refreshCounted, which rebuilds the whole menu instead of patching it. The free functions do the
 * wording and layout from their arguments alone, while the controller gathers the current state
 * and does the sending. Picks come back by id through menuPicked and are handled in
 * handleTrayPick, whose ids must match those set in trayMenuFromTasks.
 */
#include "app/keywords/notices/tray_menu_controller.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/util/clock.h"
#include "app/core/util/text_utils.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

constexpr int trayTextLimit = 70;
constexpr int shownTasks = 3;

EncodableValue textValue(const QString &text)
{
    return EncodableValue(text.toStdString());
}

// Each kind of entry gets its own set of keys. The last return stands for the separator, so a new
// alternative in TrayMenuEntry would be sent as a separator until it has a branch here.
EncodableValue entryMap(const TrayMenuEntry &entry)
{
    if (const auto *line = std::get_if<TrayMenuLine>(&entry))
        return EncodableValue(EncodableMap{{EncodableValue("title"), textValue(line->title)},
                                           {EncodableValue("changing"), EncodableValue(line->changing)}});
    if (const auto *command = std::get_if<TrayMenuCommand>(&entry))
        return EncodableValue(EncodableMap{{EncodableValue("id"), textValue(command->id)},
                                           {EncodableValue("title"), textValue(command->title)},
                                           {EncodableValue("enabled"), EncodableValue(command->enabled)},
                                           {EncodableValue("checked"), EncodableValue(command->checked)},
                                           {EncodableValue("key"), textValue(command->key)}});
    return EncodableValue(EncodableMap{{EncodableValue("separator"), EncodableValue(true)}});
}

QString dailyResultText(const DailyScanRecord &record, const texts::Translations &texts)
{
    const auto &menu = texts.menuBar();
    // An unfinished scan takes precedence over failed searches, and just the first entry's error
    // is shown to keep the line short.
    if (!record.unfinished.empty())
        return menu.dailyUnfinished(
            {.count = record.searched, .error = shortenForTray(record.unfinished.begin()->second)});
    // The wording with issues needs both a failure count and an error text; this test also guards
    // the dereference of the issue below.
    if (record.failed < 1 || !record.issue)
        return menu.dailyClean({.count = record.searched});
    return menu.dailyIssues(
        {.count = record.searched, .failed = record.failed, .error = shortenForTray(*record.issue)});
}

} // namespace

QString shortenForTray(const QString &text)
{
    // Counted in characters, so an emoji is never cut in half.
    const QList<uint> characters = text.toUcs4();
    // A text of exactly 70 characters stays whole, while 71 become the first 70 plus the ellipsis.
    // An emoji that takes two QChars counts once here.
    if (characters.size() <= trayTextLimit)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), trayTextLimit) +
        QStringLiteral("\u2026");
}

QString storeLineText(const TaskRecord &task, const texts::Translations &texts)
{
    const auto &appOf = texts.tasks().appOf();
    const QString store = storeDisplayName(task.store);
    switch (task.appKind) {
    case EAppKind::competitor:
        return appOf.competitor({.name = task.app, .store = store});
    case EAppKind::idea:
        return appOf.idea({.name = task.app, .store = store});
    // Leaves the switch for the return below, which thus also serves as the fallback for a value
    // outside the three kinds.
    case EAppKind::mine:
        break;
    }
    return appOf.mine({.name = task.app, .store = store});
}

QString relativeDaysText(const std::optional<QString> &day, const QString &today, const texts::Translations &texts)
{
    if (!day)
        return QStringLiteral("\u2013");
    // Whole calendar days, whatever the hour: a scan late last night counts as 1 and reads as
    // yesterday. A day later than today gives a negative number and reads as today, as does a text
    // that is not a date, because daysTo then returns 0.
    const qint64 days = QDate::fromString(*day, Qt::ISODate).daysTo(QDate::fromString(today, Qt::ISODate));
    const auto &common = texts.common();
    if (days <= 0)
        return common.today();
    if (days == 1)
        return common.yesterday();
    return common.daysAgo({.count = int(days)});
}

// Picks the first case that fits: scanning off, a scan done today, today's hour still ahead, no
// scan yet, or else the older scan. With the hour at 9 and yesterday's record, 08:30 gives "09:00"
// as the time to come, and 09:10 gives yesterday's result.
QString describeDailyScan(const AppSettings &settings, const std::optional<DailyScanRecord> &record,
                          const QDateTime &now, const texts::Translations &texts)
{
    const auto &menu = texts.menuBar();
    if (!settings.autoScan)
        return menu.dailyOff();
    const QString today = dayKey(settings, now);
    // A record of today skips this block, so a scan already done is reported even before the set
    // hour.
    if (!record || record->day != today) {
        if (now.time().hour() < settings.autoScanHour)
            return menu.dailyAt({.time = QStringLiteral("%1:00").arg(settings.autoScanHour, 2, 10, QLatin1Char('0'))});
        // After this return the record is known to be present, which the dereferences below rely
        // on.
        if (!record)
            return menu.dailyNotYet();
    }
    return menu.dailyDone({.day = relativeDaysText(record->day, today, texts),
                           .time = timeOfDayText(record->endedAt.time.toLocalTime()),
                           .result = dailyResultText(*record, texts)});
}

std::vector<TrayMenuEntry> trayMenuFromTasks(const QList<TaskRecord> &tasks, const AppSettings &settings,
                                             const QString &dailyLine, const texts::Translations &texts,
                                             const std::optional<QString> &afterQuitRefusal)
{
    // Two passes put running tasks before queued ones and keep the queue's order within each
    // group. Tasks in other states are left out, so a menu without active tasks shows the empty
    // title.
    QList<TaskRecord> active;
    for (const TaskRecord &task : tasks)
        if (task.state == ETaskState::running)
            active << task;
    for (const TaskRecord &task : tasks)
        if (task.state == ETaskState::queued)
            active << task;

    // Holds the translations by reference, so it must not be kept beyond this call.
    const CountryNameOf countryName = [&texts](const QString &code) { return marketCountryName(texts, code); };
    const auto &menu = texts.menuBar();
    std::vector<TrayMenuEntry> entries;
    if (active.isEmpty())
        entries.push_back(TrayMenuLine{texts.tasks().emptyTitle(), false});
    for (int i = 0; i < active.size() && i < shownTasks; ++i) {
        const TaskRecord &task = active[i];
        entries.push_back(TrayMenuLine{storeLineText(task, texts) + QStringLiteral(" \u00B7 ") +
                                           taskDetailLine(task, texts, countryName) + QStringLiteral(" \u2014 ") +
                                           taskTitleLine(task, texts, countryName),
                                       true});
    }
    // Five active tasks give three lines and one that counts the other 2. It is marked as changing
    // because that number moves with the queue.
    if (active.size() > shownTasks)
        entries.push_back(TrayMenuLine{menu.more({.count = int(active.size()) - shownTasks}), true});
    entries.push_back(TrayMenuLine{dailyLine, false});
    entries.push_back(TrayMenuSeparator{});
    // The ids are what the shell reports back on a pick. handleTrayPick acts on "stop" and
    // "afterQuit"; "open" and "quit" pass through it without effect.
    entries.push_back(TrayMenuCommand{QStringLiteral("open"), menu.open(), true, false, QString()});
    // Enabled while at least one task is running or queued, so there is something to stop.
    entries.push_back(TrayMenuCommand{QStringLiteral("stop"), menu.stop(), !active.isEmpty(), false, QString()});
    entries.push_back(TrayMenuSeparator{});
    // Enabled just while automatic scanning is on. The check needs both the setting and no
    // refusal, so it does not promise a scan the scheduler turned down.
    entries.push_back(TrayMenuCommand{QStringLiteral("afterQuit"), menu.afterQuit(), settings.autoScan,
                                      settings.scanAfterQuit && !afterQuitRefusal, QString()});
    // A refusal with no text still counts as one: no value adds no line, an empty text gives the
    // general wording, and other texts are quoted in shortened form.
    if (afterQuitRefusal)
        entries.push_back(TrayMenuLine{afterQuitRefusal->isEmpty()
                                           ? menu.afterQuitFailed()
                                           : menu.afterQuitRefused({.error = shortenForTray(*afterQuitRefusal)}),
                                       false});
    entries.push_back(TrayMenuSeparator{});
    entries.push_back(TrayMenuCommand{QStringLiteral("quit"), menu.quit(), true, false, QStringLiteral("q")});
    return entries;
}

EncodableValue trayMenuArgument(const std::vector<TrayMenuEntry> &entries)
{
    EncodableList list;
    for (const TrayMenuEntry &entry : entries)
        list.push_back(entryMap(entry));
    return EncodableValue(std::move(list));
}

// With a shell given, the task queue and the settings store must not be null, as both are used at
// once. The watch functions may be empty.
TrayMenuController::TrayMenuController(TrayMenuServices services, DesktopShell *shell, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_shell(shell)
{
    if (!shell)
        return;
    // The first menu is sent without waiting for a change. The task starts running at this call,
    // and dropping its result does not cancel it.
    refreshCounted();
    m_subscriptions << connect(m_services.tasks, &TaskQueue::taskListChanged, this, [this] { refreshCounted(); });
    m_subscriptions << connect(m_services.settings, &SettingsStore::settingsChanged, this,
                               [this] { refreshCounted(); });
    // Calling an empty std::function throws, so a watch that was not supplied is skipped.
    if (m_services.watchDailyScans)
        m_subscriptions << m_services.watchDailyScans(this, [this] { refreshCounted(); });
    if (m_services.watchScanJob)
        m_subscriptions << m_services.watchScanJob(this, [this] { refreshCounted(); });
    m_subscriptions << connect(shell, &DesktopShell::menuPicked, this, [this](const QString &id) { pickCounted(id); });
}

TrayMenuController::~TrayMenuController()
{
    dispose();
}

void TrayMenuController::dispose()
{
    // Clearing the list afterwards makes a repeated call harmless, which matters because the
    // destructor calls this as well.
    for (const auto &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
}

QString TrayMenuController::dailyScanLine() const
{
    const texts::Translations &texts = texts::currentTranslations();
    std::optional<DailyScanRecord> record;
    // A record that does not read becomes the text of this one line, so the rest of the menu is
    // still built and sent.
    try {
        record = m_services.lastDailyScan();
    } catch (const std::exception &error) {
        return texts.menuBar().dailyUnreadable({.error = shortenForTray(QString::fromUtf8(error.what()))});
    }
    return describeDailyScan(m_services.settings->current(), record, appClock().now().toLocalTime(), texts);
}

QCoro::Task<void> TrayMenuController::refreshTrayMenu()
{
    QString failure;
    try {
        // The shell may have been destroyed since the refresh was asked for, in which case the
        // QPointer is null and nothing is sent.
        if (!m_shell)
            co_return;
        // Built whole before the send, so the last send always carries the latest state.
        const std::optional<QString> refusal =
            m_services.scanJobRefusal ? m_services.scanJobRefusal() : std::optional<QString>();
        const auto entries = trayMenuFromTasks(m_services.tasks->currentTaskList(), m_services.settings->current(),
                                               dailyScanLine(), texts::currentTranslations(), refusal);
        // The shell is last used here, before the wait, so its going away during the wait is not a
        // concern for the lines below.
        auto sending = m_shell->call("setMenu", trayMenuArgument(entries));
        co_await sending;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        m_services.showError(failure);
}

// The id is taken by value so that it outlives the signal's argument while the save is awaited.
// Ids without a branch do nothing.
QCoro::Task<void> TrayMenuController::handleTrayPick(QString id)
{
    QString failure;
    try {
        if (id == QLatin1String("stop")) {
            m_services.tasks->stopAllTasks();
        } else if (id == QLatin1String("afterQuit")) {
            // Works on a copy of the current settings, so the save carries the other settings
            // along unchanged and flips just this one.
            AppSettings next = m_services.settings->current();
            next.scanAfterQuit = !next.scanAfterQuit;
            auto saving = m_services.settings->saveSettings(std::move(next));
            co_await saving;
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tested for null, not for empty, so a failure without a message is still reported.
    if (!failure.isNull())
        m_services.showError(failure);
}

// Several refreshes can overlap when changes come quickly, which is why this is a count and not a
// flag. It is raised before the first suspension, so it is already above zero when the call
// returns to a caller with the send pending.
QCoro::Task<void> TrayMenuController::refreshCounted()
{
    ++m_inFlight;
    co_await refreshTrayMenu();
    --m_inFlight;
}

// Shares its counter with the refreshes, so refreshesInFlight also includes picks still being
// handled, such as a settings save in progress.
QCoro::Task<void> TrayMenuController::pickCounted(QString id)
{
    ++m_inFlight;
    co_await handleTrayPick(std::move(id));
    --m_inFlight;
}

} // namespace quorvel
