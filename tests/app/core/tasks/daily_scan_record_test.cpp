/*
 * Checks the record of a day's scans: how it is stored as JSON text under "dailyScan" in the
 * preferences, read back, and built up from ended tasks. The round-trip test opens the preferences
 * anew for saving and for reading, so a value has to travel through the file in the test's own
 * home. A missing record reads as none, while a stored text of the wrong shape throws
 * JsonReadError. recordAfterDailyTask is tested apart from storage, as it takes a stored record
 * and a task and returns the new record.
 */
#include "app/core/tasks/daily_scan_record.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/util/json_reader.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

class DailyScanRecordTest : public ::testing::Test
{
protected:
    // Loads the file on each call, so two calls behave like two runs of the app that share nothing
    // but the file.
    std::shared_ptr<PreferencesAccess> openPreferences()
    {
        auto store = std::make_shared<PreferenceStore>(PreferenceStore::load(home.filePath("preferences.json")));
        return std::make_shared<PreferencesAccess>(std::move(store));
    }

    ScopedHome home;
};

DailyScanRecord sampleRecord()
{
    DailyScanRecord record;
    record.day = QStringLiteral("2026-03-02");
    // The time holds milliseconds and the second number the microseconds below them: 123 and 456
    // give .123456 in the JSON.
    record.endedAt = {QDateTime(QDate(2026, 3, 2), QTime(9, 15, 40, 123), QTimeZone(3 * 3600)), 456};
    record.searched = 120;
    record.failed = 3;
    // The quotes and the ampersand in the reason would show a fault in escaping on the way through
    // JSON.
    record.unfinished = {{QStringLiteral("app-1"), QStringLiteral("The store refused: \"limit\" & more")}};
    return record;
}

TEST_F(DailyScanRecordTest, NothingStoredReadsAsNoRecord)
{
    EXPECT_EQ(readDailyScanRecord(*openPreferences()), std::nullopt);
}

TEST_F(DailyScanRecordTest, ASavedRecordReadsBackToTheMicrosecondInANewRun)
{
    struct Case
    {
        const char *name;
        DailyScanRecord record;
    };
    DailyScanRecord empty = sampleRecord();
    empty.unfinished.clear();
    DailyScanRecord withIssue = sampleRecord();
    withIssue.issue = QStringLiteral("Нет ответа 🙁");
    // The offset is -5:30, or -19800 seconds, and 999 ms with 999 microseconds is the last
    // microsecond of the day, so rounding up would move the record to the next day.
    withIssue.endedAt = {QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 999), QTimeZone(-5 * 3600 - 1800)), 999};
    for (const Case &c : std::vector<Case>{{"no issue, one unfinished", sampleRecord()},
                                           {"no unfinished apps", empty},
                                           {"an issue and a western offset", withIssue}}) {
        SCOPED_TRACE(c.name);
        saveDailyScanRecord(*openPreferences(), c.record);
        const std::optional<DailyScanRecord> read = readDailyScanRecord(*openPreferences());
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.record);
        EXPECT_EQ(read->endedAt.microsecondsSinceEpoch(), c.record.endedAt.microsecondsSinceEpoch());
        EXPECT_EQ(read->unfinished, c.record.unfinished);
    }
}

TEST_F(DailyScanRecordTest, TheJsonHasItsSixKeysInOrderAndPythonReadsIt)
{
    const nlohmann::ordered_json json = dailyScanToJson(sampleRecord());
    std::vector<std::string> keys;
    // ordered_json gives its items in insertion order, so this list shows the order in which the
    // keys are written.
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"day", "endedAt", "searched", "failed", "issue", "unfinished"}));
    EXPECT_EQ(json["endedAt"], "2026-03-02T09:15:40.123456+03:00");
    EXPECT_TRUE(json["issue"].is_null());

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, datetime\n"
                                 "d = json.loads(sys.stdin.read())\n"
                                 "t = datetime.datetime.fromisoformat(d['endedAt'])\n"
                                 "print(','.join(d.keys()), t.microsecond, int(t.utcoffset().total_seconds()), "
                                 "d['issue'], d['unfinished']['app-1'])\n")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QByteArray::fromStdString(json.dump()));
    // Python's read returns only at the end of its input, so without this the script would wait
    // until the timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // 10800 is the offset of three hours in seconds, and Python's None stands for the null issue.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("day,endedAt,searched,failed,issue,unfinished 123456 10800 None The store refused: "
                             "\"limit\" & more"));
}

TEST_F(DailyScanRecordTest, AStoredTextOfAnotherShapeFailsTheRead)
{
    // The texts are broken in one way each, for example "searched" as "1" instead of 1; a wrong
    // type must throw and not be converted or read as no record.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"not JSON", "{\"day\": "},
        {"a list", "[1, 2]"},
        {"a missing key",
         R"({"day":"2026-03-02","endedAt":"2026-03-02T09:00:00","searched":1,"failed":0,"issue":null})"},
        {"a count as text",
         R"({"day":"d","endedAt":"2026-03-02T09:00:00","searched":"1","failed":0,"issue":null,"unfinished":{}})"},
        {"an issue as a number",
         R"({"day":"d","endedAt":"2026-03-02T09:00:00","searched":1,"failed":0,"issue":5,"unfinished":{}})"},
        {"an unfinished reason as a number",
         R"({"day":"d","endedAt":"2026-03-02T09:00:00","searched":1,"failed":0,"issue":null,"unfinished":{"a":1}})"},
        {"an end time that is no time",
         R"({"day":"d","endedAt":"yesterday","searched":1,"failed":0,"issue":null,"unfinished":{}})"},
        {"a day as a number",
         R"({"day":20260302,"endedAt":"2026-03-02T09:00:00","searched":1,"failed":0,"issue":null,"unfinished":{}})"},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        // Written as another version or a damaged file would leave it.
        QFile file(home.filePath("preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The record sits in the preferences as a string that itself holds JSON, so the file stays
        // valid JSON even when that text is not; the failure then comes from reading the record.
        file.write(QByteArray::fromStdString(
            nlohmann::ordered_json{{"dailyScan", {{"type", "json"}, {"value", text}}}}.dump()));
        // Closing writes out buffered data before the preferences are loaded from the file.
        file.close();
        EXPECT_THROW(readDailyScanRecord(*openPreferences()), JsonReadError);
    }
    // Times without decimals or offset are local times.
    auto preferences = openPreferences();
    preferences->setJsonText(
        QStringLiteral("dailyScan"),
        QStringLiteral(
            R"({"day":"d","endedAt":"2026-03-02T09:00:00","searched":1,"failed":0,"issue":null,"unfinished":{}})"));
    EXPECT_EQ(readDailyScanRecord(*preferences)->endedAt.time, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
}

TEST_F(DailyScanRecordTest, EachEndedDailyTaskFoldsIntoTheDaysRecord)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));
    DailyScanRecord stored = sampleRecord();
    stored.issue = QStringLiteral("First trouble");
    auto task = [&](const char *app, ETaskState state, int count, int issues, std::optional<QString> issue,
                    std::optional<QString> error) {
        TaskRecord t;
        t.appId = QString::fromUtf8(app);
        t.state = state;
        t.count = count;
        t.issues = issues;
        // With a total equal to count plus issues, the task stands for one that tried all its
        // phrases.
        t.total = count + issues;
        t.issue = std::move(issue);
        t.error = std::move(error);
        // Ended 30 seconds before now, so the last check can tell the task's own end time from the
        // time passed in.
        t.endedAt = now.addSecs(-30);
        return t;
    };
    struct Case
    {
        const char *name;
        std::optional<DailyScanRecord> stored;
        QString day;
        TaskRecord task;
        int searched;
        int failed;
        std::optional<QString> issue;
        std::map<QString, QString> unfinished;
    };
    const QString today = QStringLiteral("2026-03-02");
    const QString refused = QStringLiteral("The store refused: \"limit\" & more");
    // Counts add up within a day: 120 + 5 searched and 3 + 2 failed give 125 and 5, and the first
    // issue of the day stays. On another day the stored counts, issue and unfinished apps are all
    // dropped. For a failed task the error goes before the issue as the reason, and the entry of
    // another app is kept.
    const std::vector<Case> cases = {
        {"the first task of a day starts a fresh record",
         std::nullopt,
         today,
         task("app-2", ETaskState::done, 10, 1, QStringLiteral("One phrase failed"), std::nullopt),
         10,
         1,
         QStringLiteral("One phrase failed"),
         {}},
        {"a record of another day is left behind",
         stored,
         QStringLiteral("2026-03-03"),
         task("app-2", ETaskState::done, 10, 0, std::nullopt, std::nullopt),
         10,
         0,
         std::nullopt,
         {}},
        {"a finished scan takes its app off the unfinished",
         stored,
         today,
         task("app-1", ETaskState::done, 5, 2, QStringLiteral("Later trouble"), std::nullopt),
         125,
         5,
         QStringLiteral("First trouble"),
         {}},
        {"a failed scan is unfinished with its error",
         stored,
         today,
         task("app-2", ETaskState::failed, 0, 0, QStringLiteral("Issue"), QStringLiteral("Bad key")),
         120,
         3,
         QStringLiteral("First trouble"),
         {{"app-1", refused}, {"app-2", "Bad key"}}},
        {"a scan whose every phrase failed is unfinished with its issue",
         std::nullopt,
         today,
         task("app-3", ETaskState::done, 0, 4, QStringLiteral("No answer"), std::nullopt),
         0,
         4,
         QStringLiteral("No answer"),
         {{"app-3", "No answer"}}},
        {"a scan stopped after its tried phrases failed is not unfinished",
         std::nullopt,
         today,
         [&] {
             TaskRecord stopped = task("app-4", ETaskState::stopped, 0, 2, QStringLiteral("No answer"), std::nullopt);
             // Two of ten phrases were tried, so although none succeeded the scan was cut short,
             // unlike app-3 with 4 failures of 4.
             stopped.total = 10;
             return stopped;
         }(),
         0,
         2,
         QStringLiteral("No answer"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DailyScanRecord record = recordAfterDailyTask(c.stored, c.day, c.task, now);
        EXPECT_EQ(record.day, c.day);
        EXPECT_EQ(record.searched, c.searched);
        EXPECT_EQ(record.failed, c.failed);
        EXPECT_EQ(record.issue, c.issue);
        EXPECT_EQ(record.unfinished, c.unfinished);
        EXPECT_EQ(record.endedAt.time, now.addSecs(-30));
    }
}

} // namespace
} // namespace quorvel::test
