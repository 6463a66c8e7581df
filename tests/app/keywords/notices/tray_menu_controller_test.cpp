/*
 * Tests the tray menu from its text helpers up to the menu the runner receives. The helpers run
 * over tables of cases; the other tests drive a TrayMenuController through an engine with a
 * FakeRunner and read the last "setMenu" argument as short words. Control also flows back: a
 * "menuPicked" message from the runner stops tasks or flips a setting, and the next menu shows the
 * result. Refreshes are asynchronous, so a test settles the tray before it reads a menu.
 */
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/settings_scan_job_source.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/texts/english_translations.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/engine/engine.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/keywords/notices/notices_fixture.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// Pins the day to 2 March 2026, which keeps day distances fixed: 27 February is three days back,
// since February has 28 days that year.
const QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute));
}

// The scan ends at 09:42:05 on the given day, which is why the expected lines say 09:42. The day
// must be ISO text such as "2026-02-27", because it is parsed to build that end time.
DailyScanRecord recordOf(const QString &day, int searched, int failed = 0, std::optional<QString> issue = {},
                         std::map<QString, QString> unfinished = {})
{
    DailyScanRecord record;
    record.day = day;
    record.endedAt = PreciseTime{QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 42, 5)), 123};
    record.searched = searched;
    record.failed = failed;
    record.issue = std::move(issue);
    record.unfinished = std::move(unfinished);
    return record;
}

// One readable word per entry of a "setMenu" argument: "line text", "~line text" for
// a changing one, "[id] title" with "(off)", "(on)" and the key, "---" for a separator.
QStringList readMenu(const EncodableValue &argument)
{
    QStringList words;
    const auto *list = argument.getIf<EncodableList>();
    // An argument of the wrong shape becomes a one-word menu, so the comparison in the test fails
    // with a readable text.
    if (!list)
        return {QStringLiteral("not a list")};
    for (const EncodableValue &entry : *list) {
        // A value that is not text reads as "?", which stands out in a failed comparison.
        const auto text = [&](const char *key) { return QString::fromStdString(entry.at(key).text().value_or("?")); };
        // Separators are sorted out first, so their other members play no part. Of the remaining
        // entries, a null id marks a plain line and a set id marks a command.
        if (entry.at("separator").boolean().value_or(false)) {
            words << QStringLiteral("---");
        } else if (entry.at("id").isNull()) {
            words << (entry.at("changing").boolean().value_or(false) ? QStringLiteral("~") : QString()) + text("title");
        } else {
            // Both placeholders are filled in one call, so a percent sign inside the id is not
            // taken for a placeholder of the title.
            QString word = QStringLiteral("[%1] %2").arg(text("id"), text("title"));
            // Only an explicit false gives "(off)", and only an explicit true gives "(on)" below.
            // The two marks are independent, so a greyed command that is still checked reads
            // "(off) (on)".
            if (!entry.at("enabled").boolean().value_or(true))
                word += QStringLiteral(" (off)");
            if (entry.at("checked").boolean().value_or(false))
                word += QStringLiteral(" (on)");
            if (!text("key").isEmpty())
                word += QStringLiteral(" key ") + text("key");
            words << word;
        }
    }
    return words;
}

// Members are built from top to bottom and destroyed in reverse: the runner needs the engine, and
// the shell needs the messenger of the host. A test declares its controller after the fixture, so
// the controller goes away before everything it points to.
struct TrayFixture : NoticesFixture
{
    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = startHost(engine);
    std::unique_ptr<DesktopShell> shell = std::make_unique<DesktopShell>(host->messenger());
    QStringList errors;

    TrayFixture()
    {
        runner.answerValue("syncScanJob",
                           EncodableValue(EncodableMap{{EncodableValue("state"), EncodableValue("on")}}));
    }

    // The services hold plain pointers and callbacks into this fixture, so they must not outlive
    // it. The record is read through `preferences` at the time of the call, which lets a test swap
    // in another store before it makes the controller.
    TrayMenuServices services()
    {
        TrayMenuServices s;
        s.tasks = &tasks;
        s.settings = &settings;
        s.lastDailyScan = [this] { return readDailyScanRecord(*preferences); };
        s.showError = [this](const QString &text) { errors << text; };
        return s;
    }

    // Notices are delivered first because they can start refreshes. Waiting first could find a
    // count of zero and return before the refresh had even begun. Only the refreshes of the given
    // controller are waited for.
    void settle(TrayMenuController &tray)
    {
        deliverNotices();
        spinUntil([&] { return tray.refreshesInFlight() == 0; });
    }

    // Before the first send this gives one entry, "no menu", so a test may take the first entry
    // without checking for an empty list.
    QStringList lastMenu() const
    {
        const auto call = runner.last("setMenu");
        return call ? readMenu(call->arguments) : QStringList{QStringLiteral("no menu")};
    }

    // The work of the task waits on the returned gate, so the test decides when it ends. Tasks
    // with the same source share a lane and run one after another; different sources run side by
    // side.
    std::shared_ptr<Gate> queueScan(const QString &appId, const QString &source, EAppKind kind = EAppKind::mine)
    {
        auto gate = std::make_shared<Gate>();
        TaskParams params;
        params.sourceId = source;
        tasks.enqueueTask(ETaskKind::scan, trackedApp(appId, kind), gatedWork(gate), params);
        return gate;
    }
};

} // namespace

TEST(TrayMenu, TheDailyLineFollowsSettingsRecordAndTime)
{
    const texts::EnglishTranslations english;
    AppSettings off;
    off.autoScan = false;
    const AppSettings on; // daily scan at 09:00
    const QString longIssue = QString(200, QLatin1Char('x'));
    struct Case
    {
        const char *name;
        AppSettings settings;
        std::optional<DailyScanRecord> record;
        QDateTime now;
        QString line;
    };
    // The cases fix which fact wins. Scan off beats even a record of today. At 08:15, before the
    // 09:00 scan, yesterday's record is passed over for the coming run, while at 10:00 it is
    // shown. A failed count appears only along with an issue text, and an unfinished reason
    // replaces both of them.
    const std::vector<Case> cases{
        {"off", off, recordOf(today, 3), at(10), "Daily scan is off"},
        {"before the hour, nothing today", on, std::nullopt, at(8, 15), "Daily scan \u2014 today at 09:00"},
        {"before the hour, yesterday's record", on, recordOf(yesterday, 5), at(8, 15),
         "Daily scan \u2014 today at 09:00"},
        {"past the hour, no record", on, std::nullopt, at(10), "Daily scan has not run today yet"},
        {"past the hour, yesterday's clean run", on, recordOf(yesterday, 120), at(10),
         "Daily scan: yesterday at 09:42 \u00B7 120 phrases, no errors"},
        {"today, one phrase", on, recordOf(today, 1), at(10), "Daily scan: today at 09:42 \u00B7 1 phrase, no errors"},
        {"a failure without its text counts as clean", on, recordOf(today, 4, 2), at(10),
         "Daily scan: today at 09:42 \u00B7 4 phrases, no errors"},
        {"issues, cut to 70", on, recordOf(today, 9, 2, longIssue), at(10),
         "Daily scan: today at 09:42 \u00B7 9 phrases, 2 failed: " + QString(70, QLatin1Char('x')) + "\u2026"},
        {"unfinished wins over issues", on, recordOf(today, 9, 2, "x", {{"a1", "The store \u00AB&\u00BB refused"}}),
         at(10), "Daily scan: today at 09:42 \u00B7 9 phrases, not finished: The store \u00AB&\u00BB refused"},
        {"three days back", on, recordOf("2026-02-27", 2), at(10),
         "Daily scan: 3 days ago at 09:42 \u00B7 2 phrases, no errors"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describeDailyScan(c.settings, c.record, c.now, english), c.line) << c.name;
}

TEST(TrayMenu, ShortTextsStayAndLongOnesAreCutByCharacters)
{
    // This character takes two UTF-16 units, so 70 of them have a QString size of 140 and must
    // still pass uncut. A limit taken from size() would cut them to 35, and an odd limit could
    // split a pair.
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case
    {
        QString text;
        QString shortened;
    };
    const std::vector<Case> cases{
        {QString(70, 'a'), QString(70, 'a')},
        {QString(71, 'a'), QString(70, 'a') + "\u2026"},
        {emoji.repeated(70), emoji.repeated(70)},
        {emoji.repeated(71), emoji.repeated(70) + "\u2026"},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shortenForTray(c.text), c.shortened) << c.text.size();
}

TEST(TrayMenu, WithNoTasksTheRunnerGetsTheWholeMenu)
{
    TrayFixture f;
    // The clock is set before the controller exists, so its first menu already sees 10:00. That is
    // past the daily hour with no record stored, hence the line saying the scan has not run yet.
    f.clock.clock().set(at(10));
    TrayMenuController tray(f.services(), f.shell.get());
    f.settle(tray);
    EXPECT_EQ(f.lastMenu(),
              QStringList({"Nothing is running", "Daily scan has not run today yet", "---", "[open] Open Quorvel",
                           "[stop] Stop tasks (off)", "---", "[afterQuit] Scan after quitting (on)", "---",
                           "[quit] Quit Quorvel key q"}));
    EXPECT_TRUE(f.errors.isEmpty());
}

// While the system's scheduler refuses the scan after quitting, its command is unchecked
// whatever the settings hold, and a line under it gives the reason, in both languages.
TEST(TrayMenu, ARefusedScanAfterQuittingIsUncheckedWithItsReason)
{
    const auto en = texts::makeTranslationTable(texts::AppLocale::en);
    const auto ru = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_TRUE(en);
    ASSERT_TRUE(ru);
    // The prefix has 9 characters, so the text has 89 and is over the tray limit of 70. What stays
    // is the prefix, 61 of the x characters and the ellipsis.
    const QString longReason = QStringLiteral("crontab: ") + QString(80, QLatin1Char('x'));
    const struct
    {
        const char *name;
        const texts::Translations &texts;
        // Three states: no value means the scan was not refused, an empty text means a refusal
        // without a reason, and any other text is the reason to show.
        std::optional<QString> refusal;
        QStringList shown; // the command and the entry after it
    } cases[] = {
        {"not refused", *en, std::nullopt, {"[afterQuit] Scan after quitting (on)", "---"}},
        {"refused with a reason",
         *en,
         QStringLiteral("crontab: not allowed (1)"),
         {"[afterQuit] Scan after quitting", "Refused by the system: crontab: not allowed (1)"}},
        {"refused without one",
         *en,
         QString(),
         {"[afterQuit] Scan after quitting", "The system did not take the scan after quitting"}},
        {"a long reason is cut",
         *en,
         longReason,
         {"[afterQuit] Scan after quitting", "Refused by the system: " + shortenForTray(longReason)}},
        {"refused, in Russian",
         *ru,
         QStringLiteral("crontab: not allowed (1)"),
         {"[afterQuit] Сканировать после выхода", "Отказ системы: crontab: not allowed (1)"}},
        {"refused without one, in Russian",
         *ru,
         QString(),
         {"[afterQuit] Сканировать после выхода", "Система не приняла скан после выхода"}},
    };
    AppSettings settings;
    settings.scanAfterQuit = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList menu =
            readMenu(trayMenuArgument(trayMenuFromTasks({}, settings, "daily", c.texts, c.refusal)));
        // The search matches whole entries. A refused command that still carried "(on)" would not
        // be found, and the assertion would print the menu. Taking the entry after it as well
        // shows that a separator follows directly when nothing was refused.
        const qsizetype at = menu.indexOf(c.shown.first());
        ASSERT_NE(at, -1) << menu.join(" | ").toStdString();
        EXPECT_EQ(menu.mid(at, 2), c.shown);
    }
}

TEST(TrayMenu, RunningTasksComeFirstAndTheRestAreCounted)
{
    TrayFixture f;
    // The controller is made before the tasks are queued, so the menu has to follow the changes in
    // the list and not only its state at the start.
    TrayMenuController tray(f.services(), f.shell.get());
    const auto queued1 = f.queueScan("q1 & co", "s1");
    const auto running1 = f.queueScan("r1", "s2", EAppKind::competitor);
    const auto queued2 = f.queueScan("q2", "s1");
    const auto running2 = f.queueScan("r2", "s3", EAppKind::idea);
    const auto queued3 = f.queueScan("q3", "s1");
    f.settle(tray);
    // q1 holds lane s1, so it runs too: three running tasks, two queued.
    const QStringList menu = f.lastMenu();
    // An idle menu has 9 entries. Here three task lines and one line with the count replace the
    // single "Nothing is running", which makes 12 and puts the stop command at index 7.
    ASSERT_EQ(menu.size(), 12) << menu.join('\n').toStdString();
    EXPECT_TRUE(menu[0].startsWith("~App q1 & co (Google Play) \u00B7 ")) << menu[0].toStdString();
    EXPECT_TRUE(menu[1].startsWith("~App r1 (competitor, Google Play) \u00B7 ")) << menu[1].toStdString();
    EXPECT_TRUE(menu[2].startsWith("~App r2 (idea, Google Play) \u00B7 ")) << menu[2].toStdString();
    EXPECT_EQ(menu[3], "~and 2 more");
    EXPECT_EQ(menu[7], "[stop] Stop tasks");

    // "stop" from the runner stops every task; the menu comes back empty.
    f.runner.send("menuPicked", EncodableValue("stop"));
    // The gates open only after the stop was sent, so the waiting work can return. Its outcome
    // must not turn a stopped task into a finished one, which the loop at the end checks for all
    // five.
    for (const auto &gate : {queued1, running1, queued2, running2, queued3})
        gate->open(outcomeOf(0));
    f.spinUntil([&] { return f.tasks.runningCount() == 0; });
    f.settle(tray);
    EXPECT_EQ(f.lastMenu().first(), "Nothing is running");
    for (const TaskRecord &task : f.tasks.currentTaskList())
        EXPECT_EQ(task.state, ETaskState::stopped) << task.app.toStdString();
}

TEST(TrayMenu, ScanAfterQuittingFlipsTheSettingAndTheDailyTaskFollows)
{
    TrayFixture f;
    const auto sync = makeDailyScanJobSync(f.settings, f.shell.get());
    TrayMenuController tray(f.services(), f.shell.get());
    f.settle(tray);
    EXPECT_TRUE(f.lastMenu().contains("[afterQuit] Scan after quitting (on)"));
    // Counted once the tray has settled, so that the check below measures just the one sync caused
    // by the click.
    const int syncsBefore = f.runner.count("syncScanJob");

    f.runner.send("menuPicked", EncodableValue("afterQuit"));
    f.settle(tray);
    // Settling the tray does not wait for the job sync, which does its own asynchronous work on
    // the same settings change. Both must be done before the runner's calls are read.
    f.spinUntil([&] { return sync->isIdle(); });
    EXPECT_FALSE(f.settings.current().scanAfterQuit);
    EXPECT_TRUE(f.lastMenu().contains("[afterQuit] Scan after quitting"));
    ASSERT_EQ(f.runner.count("syncScanJob"), syncsBefore + 1);
    EXPECT_TRUE(f.runner.last("syncScanJob")->arguments.isNull()) << "no daily task without the scan after quitting";

    f.runner.send("menuPicked", EncodableValue("afterQuit"));
    f.settle(tray);
    f.spinUntil([&] { return sync->isIdle(); });
    EXPECT_TRUE(f.settings.current().scanAfterQuit);
    EXPECT_TRUE(f.lastMenu().contains("[afterQuit] Scan after quitting (on)"));
    // With the setting back on, the argument is the hour of the daily scan, 9 for 09:00. A null
    // argument, as after the first click, asks for no daily task.
    EXPECT_EQ(f.runner.last("syncScanJob")->arguments.integer(), 9);

    // With the daily scan off the command is greyed but keeps its check mark.
    f.applySettings([](AppSettings &s) { s.autoScan = false; });
    f.settle(tray);
    EXPECT_TRUE(f.lastMenu().contains("[afterQuit] Scan after quitting (off) (on)"));
    EXPECT_TRUE(f.lastMenu().contains("Daily scan is off"));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
}

TEST(TrayMenu, AfterABurstOfChangesTheRunnerHoldsTheFinalMenu)
{
    TrayFixture f;
    f.clock.clock().set(at(8, 15));
    TrayMenuController tray(f.services(), f.shell.get());
    std::vector<std::shared_ptr<Gate>> gates;
    // The order matters: at 08:15 the hours 10, 11 and 12 are still to come and would give a line
    // such as "today at 10:00". Only the last one, 7, has passed, so a menu left over from an
    // earlier step of the burst would show a different line.
    for (int hour : {10, 11, 12, 7}) {
        AppSettings next = f.settings.current();
        next.autoScanHour = hour;
        f.settings.saveSettings(next);
        gates.push_back(f.queueScan(QStringLiteral("a%1").arg(hour), QStringLiteral("s%1").arg(hour)));
    }
    f.settle(tray);
    // Saving runs asynchronously, so the tray is settled once more after it, to take in any notice
    // that the finished saves bring.
    awaitTask(f.settings.waitForSaves());
    f.settle(tray);
    const QStringList menu = f.lastMenu();
    ASSERT_EQ(menu.size(), 12) << menu.join('\n').toStdString();
    // Each task has a source of its own, so all four run at once: three are listed and one is
    // counted.
    EXPECT_EQ(menu[3], "~and 1 more");
    EXPECT_EQ(menu[4], "Daily scan has not run today yet") << "the hour last chosen, 07:00, has passed";
    for (const auto &gate : gates)
        gate->open(outcomeOf(0));
    f.spinUntil([&] { return f.tasks.runningCount() == 0; });
}

TEST(TrayMenu, AnUnreadableDailyRecordGivesItsLineAndTheMenuStillGoes)
{
    // The damage sits at three depths: text that does not parse, JSON of the wrong shape, and an
    // object whose member has the wrong type. All three must end in the same line.
    const std::vector<std::pair<const char *, QString>> cases{
        {"not JSON", QStringLiteral("{\"day\": ")},
        {"not an object", QStringLiteral("[1, 2]")},
        {"a key of another type", QStringLiteral("{\"day\": 5}")},
    };
    for (const auto &[name, junk] : cases) {
        TrayFixture f;
        // Written as a damaged file or another version would leave it.
        const QString path = f.home.filePath(QStringLiteral("damaged.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The junk is stored as a string value, so the preferences file itself stays valid JSON
        // and loads. Only the text inside the "dailyScan" entry is damaged.
        file.write(QByteArray::fromStdString(
            nlohmann::ordered_json{{"dailyScan", {{"type", "json"}, {"value", junk.toStdString()}}}}.dump()));
        // Closing writes out the buffered bytes; the store loads the same path on the next line
        // and could otherwise find the file empty.
        file.close();
        f.preferences =
            std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(PreferenceStore::load(path)));
        TrayMenuController tray(f.services(), f.shell.get());
        f.settle(tray);
        const QStringList menu = f.lastMenu();
        // The count equals that of a healthy idle menu: the unreadable record changes one line and
        // costs no entry. It is not reported through showError either.
        ASSERT_EQ(menu.size(), 9) << name;
        EXPECT_TRUE(menu[1].startsWith("The result of the daily scan does not read: ")) << menu[1].toStdString();
        EXPECT_TRUE(f.errors.isEmpty()) << name;
    }
}

TEST(TrayMenu, AFailedSendIsShownAndWithoutAShellNothingIsSent)
{
    TrayFixture f;
    // The failing answer is in place before the controller is made, so its very first send already
    // meets it.
    f.runner.answer("setMenu",
                    [](const MethodCall &, MethodResult &result) { result.error("menu", "The tray is gone"); });
    TrayMenuController tray(f.services(), f.shell.get());
    f.settle(tray);
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("The tray is gone")) << f.errors[0].toStdString();

    TrayMenuController inert(f.services(), nullptr);
    // Taken when both controllers exist and the first has settled. They share one settings object,
    // so a rise of one after the change means that the controller without a shell sent nothing.
    const int sends = f.runner.count("setMenu");
    f.applySettings([](AppSettings &s) { s.autoScanHour = 4; });
    f.settle(tray);
    EXPECT_EQ(f.runner.count("setMenu"), sends + 1) << "only the controller with a shell follows the change";
}
