#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QStringList phrases{"budget", "chess", "coin", "puzzle", "save", "sudoku", "tax", "word"};

// One home with its database, the fake store and the module, run through scan_run.
class ScanRunHome
{
public:
    // `cardsPerRequest`: the module's results carry ids only and their cards are asked
    // that many at a time, so answers wait in the card queue.
    explicit ScanRunHome(const QStringList &scanned = phrases, std::optional<int> cardsPerRequest = std::nullopt)
    {
        const QDir fixture(fixtureModule(QStringLiteral("python-store")));
        for (const char *name : {"quorvel-module.json", "store_module.py"})
            QFile::copy(fixture.filePath(QString::fromLatin1(name)), m_module.filePath(QString::fromLatin1(name)));
        if (cardsPerRequest) {
            QFile manifest(m_module.filePath("quorvel-module.json"));
            manifest.open(QIODevice::ReadOnly);
            QJsonObject module = QJsonDocument::fromJson(manifest.readAll()).object();
            manifest.close();
            QJsonObject results = module.value("results").toObject();
            results.insert("cards", "ids");
            module.insert("results", results);
            module.insert("cards", QJsonObject{{"perRequest", *cardsPerRequest}});
            QFile::remove(manifest.fileName());
            manifest.open(QIODevice::WriteOnly);
            manifest.write(QJsonDocument(module).toJson());
        }
        QJsonArray keywords;
        for (const QString &phrase : scanned)
            keywords.append(QJsonObject{{"uid", "k-" + phrase}, {"market", "us"}, {"phrase", phrase}});
        setSeed(QJsonArray{QJsonObject{
            {"id", "a1"}, {"name", "Budget & \"Co\" 💰"}, {"markets", QJsonArray{"us"}}, {"keywords", keywords}}});
    }

    // The apps and keywords the next runs add.
    void setSeed(const QJsonArray &apps) const
    {
        QFile seed(m_home.filePath("seed.json"));
        seed.open(QIODevice::WriteOnly | QIODevice::Truncate);
        seed.write(QJsonDocument(QJsonObject{{"apps", apps}}).toJson());
    }

    void start(QProcess &process, const QString &at, const QStringList &options = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVEL_HOME", m_home.path());
        process.setProcessEnvironment(environment);
        const QStringList arguments{
            "--seed", m_home.filePath("seed.json"), "--store", store.address(), "--module", m_module.path(), "--at",
            at};
        process.start(QStringLiteral(QUORVEL_SCAN_RUN), arguments + options);
    }

    struct Run
    {
        int exitCode = -1;
        QStringList stored;
        QStringList waits;
        QJsonObject record;
        QString error;
    };

    Run run(const QString &at, const QStringList &options = {}) const
    {
        QProcess process;
        start(process, at, options);
        EXPECT_TRUE(process.waitForFinished(120000));
        Run run;
        run.exitCode = process.exitCode();
        run.error = QString::fromUtf8(process.readAllStandardError());
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith("stored "))
                run.stored << line.mid(7);
            else if (line.startsWith("wait "))
                run.waits << line.mid(5);
            else
                run.record = QJsonDocument::fromJson(line.toUtf8()).object();
        }
        return run;
    }

    // The sqlite3 program's answer to one statement on the database.
    QStringList sql(const QString &statement) const
    {
        QProcess cli;
        cli.start("sqlite3", {m_home.filePath("quorvel_app_db.sqlite"), statement});
        EXPECT_TRUE(cli.waitForFinished(30000));
        return QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QString databasePath() const { return m_home.filePath("quorvel_app_db.sqlite"); }

    // keyword_table_probe over the home: exit code, standard output, standard error.
    struct Probe
    {
        int exitCode = -1;
        QByteArray out;
        QString error;
    };
    Probe probe(const QStringList &arguments) const
    {
#ifdef QUORVEL_KEYWORD_TABLE_PROBE
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVEL_HOME", m_home.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVEL_KEYWORD_TABLE_PROBE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
#else
        Q_UNUSED(arguments);
        return {};
#endif
    }

    // The phrases the store was asked for, in order.
    QStringList askedPhrases() const
    {
        QStringList asked;
        for (const auto &request : store.requests())
            if (request.path.startsWith("/search"))
                asked << QUrlQuery(QUrl(request.path).query()).queryItemValue("term");
        return asked;
    }

    FakeStore store;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_module;
};

QStringList keysOf(const QStringList &stored)
{
    QStringList keys;
    for (const QString &line : stored)
        keys << line.section(' ', 0, -2); // the day follows the last space
    return keys;
}

const char *rowsQuery = "SELECT phrase || ' ' || day || ' ' || ranking FROM d_b_snapshot_items ORDER BY phrase, day";

} // namespace

TEST(ScanRun, DaysGiveOneRowEachAndASecondRunOfADayCostsNothing)
{
    ScanRunHome home({"budget", "chess", "sudoku"});
    ASSERT_TRUE(home.store.isRunning());
    for (const char *day : {"2024-05-01", "2024-05-02", "2024-05-03"}) {
        const auto run = home.run(QString::fromLatin1(day) + "T10:00:00Z");
        EXPECT_EQ(run.exitCode, 0) << day;
        EXPECT_EQ(run.record.value("state").toString(), "done");
        EXPECT_EQ(run.record.value("count").toInt(), 3);
        EXPECT_EQ(keysOf(run.stored), (QStringList{"budget|us", "chess|us", "sudoku|us"}));
    }
    EXPECT_EQ(home.sql("SELECT day || ' ' || count(*) || ' ' || group_concat(DISTINCT recency) FROM "
                       "d_b_snapshot_items GROUP BY day ORDER BY day"),
              (QStringList{"2024-05-01 3 0", "2024-05-02 3 2", "2024-05-03 3 1"}));
    const qsizetype asked = home.store.requests().size();
    EXPECT_EQ(asked, 9);

    const auto again = home.run("2024-05-03T18:00:00Z");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.record.value("state").toString(), "done");
    EXPECT_EQ(again.record.value("count").toInt(), 0);
    EXPECT_TRUE(again.stored.isEmpty());
    EXPECT_EQ(home.store.requests().size(), asked);

    const auto restarted = home.run("2024-05-03T19:00:00Z", {"--restart"});
    EXPECT_EQ(restarted.exitCode, 0);
    EXPECT_EQ(restarted.record.value("count").toInt(), 3);
    EXPECT_EQ(home.store.requests().size(), asked + 3);
    EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_snapshot_items"), QStringList{"9"});
}

TEST(ScanRun, ABadSeedIsRefusedBeforeAnythingIsWritten)
{
    ScanRunHome home({"chess"});
    ASSERT_EQ(home.run("2024-05-01T10:00:00Z").exitCode, 0);
    const QStringList before = home.sql(".dump");
    ASSERT_FALSE(before.isEmpty());
    // Each seed holds a good app first, so a partial write would show in the dump.
    const QJsonObject good{
        {"id", "a2"},
        {"markets", QJsonArray{"us"}},
        {"keywords", QJsonArray{QJsonObject{{"uid", "k-sudoku"}, {"market", "us"}, {"phrase", "sudoku"}}}}};
    const struct
    {
        const char *name;
        QJsonObject app;
        QStringList options;
        const char *error;
    } seeds[] = {
        {"store", QJsonObject{{"id", "a3"}, {"store", "nowhere"}}, {}, "unknown store “nowhere” in the seed"},
        {"id", QJsonObject{{"name", "No id"}}, {}, "an app of the seed has no id"},
        {"phrase",
         QJsonObject{{"id", "a3"}, {"keywords", QJsonArray{QJsonObject{{"uid", "k"}, {"market", "us"}}}}},
         {},
         "a keyword of “a3” lacks its uid, market or phrase"},
        {"app", QJsonObject{{"id", "a3"}}, {"--app", "a9"}, "no such app in the seed file"},
    };
    for (const auto &seed : seeds) {
        SCOPED_TRACE(seed.name);
        home.setSeed(QJsonArray{good, seed.app});
        const auto run = home.run("2024-05-02T10:00:00Z", seed.options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.error.trimmed().toStdString(), std::string("scan_run: ") + seed.error);
        EXPECT_TRUE(run.stored.isEmpty());
        EXPECT_EQ(home.sql(".dump"), before);
    }
}

// Kills a scan after three rows, checks what the file kept, and runs again that day.
void killAndResume(const QStringList &options)
{
    ScanRunHome unbroken;
    ASSERT_EQ(unbroken.run("2024-05-01T10:00:00Z", options).exitCode, 0);
    const QStringList expectedRows = unbroken.sql(rowsQuery);
    ASSERT_EQ(expectedRows.size(), phrases.size());

    ScanRunHome home;
    home.store.plan(QJsonObject{{"delay", 0.4}, {"count", 100}});
    QProcess process;
    home.start(process, "2024-05-01T10:00:00Z", options);
    QStringList committed;
    QByteArray pending;
    while (committed.size() < 3 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(30000);
        pending += process.readAllStandardOutput();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith("stored "))
                committed << line.section(' ', 1, 1);
        }
    }
    ASSERT_GE(committed.size(), 3);
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(10000);
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(home.sql("PRAGMA integrity_check"), QStringList{"ok"});
    const QStringList kept = home.sql("SELECT phrase || '|' || market_code FROM d_b_snapshot_items ORDER BY phrase");
    for (const QString &key : committed)
        EXPECT_TRUE(kept.contains(key)) << key.toStdString();
    ASSERT_LT(kept.size(), phrases.size());
    // No row is half-written: each has its whole ranking and leaders.
    EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_snapshot_items WHERE json_valid(ranking) AND json_valid(leaders) "
                       "AND recency = 1"),
              QStringList{QString::number(kept.size())});

    QStringList missing;
    for (const QString &phrase : phrases)
        if (!kept.contains(phrase + "|us"))
            missing << phrase;
    home.store.plan(QJsonObject{{"delay", 0}, {"count", 1000}});
    const qsizetype askedBefore = home.askedPhrases().size();
    const auto resumed = home.run("2024-05-01T11:00:00Z", options);
    EXPECT_EQ(resumed.exitCode, 0);
    // The daily scan's first tick, 40 s after the start, queues the app again.
    if (options.contains("--daily")) {
        EXPECT_EQ(resumed.waits.value(0), "40.000");
    }
    EXPECT_EQ(resumed.record.value("count").toInt(), missing.size());
    EXPECT_EQ(home.askedPhrases().mid(askedBefore), missing);
    EXPECT_EQ(home.sql(rowsQuery), expectedRows);
}

TEST(ScanRun, AKilledScanKeepsWhatItStoredAndTheNextRunGoesOnFromThere)
{
    killAndResume({});
}

TEST(ScanRun, AKilledDailyScanIsQueuedAgainByTheNextTickAndResumes)
{
    killAndResume({"--daily"});
}

// Answers that wait for their cards are only in memory: a kill loses them, and the
// next run searches those phrases again, and only those.
TEST(ScanRun, AKillWhileAnswersWaitForCardsLosesNothingAndRepeatsNothing)
{
    // 20 ids a request: the four phrases with results wait to the end, the four
    // without are stored at once.
    ScanRunHome unbroken(phrases, 20);
    ASSERT_EQ(unbroken.run("2024-05-01T10:00:00Z").exitCode, 0);
    const char *rowsAndLeaders =
        "SELECT phrase || ' ' || day || ' ' || ranking || ' ' || leaders FROM d_b_snapshot_items ORDER BY phrase";
    const QStringList expectedRows = unbroken.sql(rowsAndLeaders);
    ASSERT_EQ(expectedRows.size(), phrases.size());

    ScanRunHome home(phrases, 20);
    home.store.plan(QJsonObject{{"delay", 0.4}, {"count", 100}});
    QProcess process;
    home.start(process, "2024-05-01T10:00:00Z");
    QStringList committed;
    QByteArray pending;
    while (!committed.contains("save|us") && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(30000);
        pending += process.readAllStandardOutput();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith("stored "))
                committed << line.section(' ', 1, 1);
        }
    }
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(10000);
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(committed, (QStringList{"coin|us", "save|us"}));
    // Killed while budget, chess and puzzle had their answers and no cards were asked.
    EXPECT_EQ(home.askedPhrases().mid(0, 5), (QStringList{"budget", "chess", "coin", "puzzle", "save"}));
    for (const auto &request : home.store.requests())
        EXPECT_FALSE(request.path.startsWith("/apps")) << request.path.toStdString();

    EXPECT_EQ(home.sql("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(home.sql("SELECT phrase FROM d_b_snapshot_items ORDER BY phrase"), (QStringList{"coin", "save"}));

    home.store.plan(QJsonObject{{"delay", 0}, {"count", 1000}});
    const qsizetype askedBefore = home.askedPhrases().size();
    const auto resumed = home.run("2024-05-01T11:00:00Z");
    EXPECT_EQ(resumed.exitCode, 0);
    EXPECT_EQ(resumed.record.value("state").toString(), "done");
    EXPECT_EQ(resumed.record.value("count").toInt(), 6);
    EXPECT_EQ(home.askedPhrases().mid(askedBefore),
              (QStringList{"budget", "chess", "puzzle", "sudoku", "tax", "word"}));
    EXPECT_EQ(home.sql(rowsAndLeaders), expectedRows);
    EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_snapshot_items WHERE recency = 1"), QStringList{"8"});
}

#ifdef QUORVEL_KEYWORD_TABLE_PROBE
// Three days of one store, as the scenario test scans them. An App Store app "a1"
// (store id 2001) in us and jp and a Google Play app "g1" (gp.keeper) in gp-us. The
// cards carry ratings and no installs, so the Google Play ones have no audience size.
// Six apps rated in us show in jp, five of them with (jp + 1) / (us + 1) = 0.8 and the
// app itself with 1: jp's scale drops one value at each end and is e^ln 0.8 = 0.8.
QJsonObject scenarioApps()
{
    const auto app = [](const char *name, const char *subtitle, int ratings) {
        return QJsonObject{{"name", name}, {"subtitle", subtitle}, {"developer", name}, {"ratings", ratings}};
    };
    return QJsonObject{
        {"2001", app("Coin Keeper: Budget Planner", "Track spending", 9999)},
        {"2001|jp", app("コインキーパー 家計簿", "支出を記録", 9999)},
        {"2002", app("Monthly Budget Planner", "Bills and goals", 99999)},
        {"2002|jp", app("Monthly Budget Planner", "Bills and goals", 79999)},
        {"2003", app("Piggy Bank Saver", "Coin jar goals", 999)},
        {"2003|jp", app("Piggy Bank Saver", "Coin jar goals", 799)},
        {"2004", app("Planner for Budget", "Daily notes", 999)},
        {"2004|jp", app("Planner for Budget", "Daily notes", 799)},
        {"2005", app("Daily Expense Tracker", "Receipts and bills", 99999)},
        {"2005|jp", app("Daily Expense Tracker", "Receipts and bills", 79999)},
        {"2006", app("Habit Streaks", "Daily goals", 999)},
        {"2006|jp", app("Habit Streaks", "Daily goals", 799)},
        {"3001", app("家計簿マネー", "かんたん記録", 999)},
        {"3002", app("レシート 記録", "家計簿 アプリ", 99)},
        {"gp.keeper", app("Coin Keeper: Money Planner", "", 5000)},
        {"gp.monthly", app("Monthly Money Planner", "", 80000)},
        {"gp.piggy", app("Piggy Bank Saver", "", 3000)},
    };
}

// What each search finds on day 1, 2 and 3. "money planner" and "piggy bank" are the
// Google Play app's (the module asks both stores of the same country).
QJsonObject scenarioPhrases(int day)
{
    const auto byDay = [day](QJsonArray first, QJsonArray second, QJsonArray third) {
        return day == 1 ? first : day == 2 ? second : third;
    };
    return QJsonObject{
        {"coin keeper", QJsonArray{"2001", "2003"}},
        {"budget planner", byDay({"2002", "2004"}, {"2002", "2004", "2001"}, {"2001", "2002", "2004"})},
        {"household ledger", byDay({"2003", "2002"}, {"2003", "2001", "2002"}, {"2003", "2002"})},
        {"coin keeper|jp", QJsonArray{"2002", "2003", "2004", "2005", "2006", "2001"}},
        {"expense tracker", QJsonArray{"2005", "2002", "2006"}},
        {"家計簿|jp", byDay({"3001", "2001"}, {"2001", "3001"}, {"3001", "3002", "2002", "2001"})},
        {"money planner", byDay({"gp.monthly"}, {"gp.monthly"}, {"gp.monthly", "gp.keeper", "gp.piggy"})},
        {"piggy bank", QJsonArray{"gp.piggy", "gp.keeper"}},
    };
}

// The seed of a day: "expense tracker" is tracked from day 3 on.
QJsonArray scenarioSeed(int day)
{
    const auto keyword = [](const char *uid, const char *market, const char *phrase) {
        return QJsonObject{{"uid", uid}, {"market", market}, {"phrase", phrase}};
    };
    const auto brand = [&keyword](const char *uid, const char *market) {
        QJsonObject marked = keyword(uid, market, "coin keeper");
        marked.insert("brand", true);
        return marked;
    };
    QJsonArray appStore{brand("k-brand", "us"), keyword("k-lead", "us", "budget planner"),
                        keyword("k-none", "us", "household ledger"), keyword("k-jp", "jp", "家計簿"),
                        brand("k-brand-jp", "jp")};
    if (day >= 3)
        appStore.append(keyword("k-new", "us", "expense tracker"));
    return QJsonArray{
        QJsonObject{{"id", "a1"},
                    {"name", "Coin Keeper"},
                    {"storeId", "2001"},
                    {"markets", QJsonArray{"us", "jp"}},
                    {"keywords", appStore}},
        QJsonObject{
            {"id", "g1"},
            {"name", "Coin Keeper"},
            {"storeId", "gp.keeper"},
            {"store", "googlePlay"},
            {"markets", QJsonArray{"gp-us"}},
            {"keywords",
             QJsonArray{keyword("g-money", "gp-us", "money planner"), keyword("g-piggy", "gp-us", "piggy bank")}}},
    };
}

// Python's own reading of the file for one app: for each of its keywords, the last two
// days searched, the app's 1-based place in each day's ranking and the last answer's size.
const char *pythonRows = R"(import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
own = db.execute("SELECT store_id FROM d_b_app_items WHERE id = ?", (sys.argv[2],)).fetchone()[0]
out = {}
for phrase, market in db.execute("SELECT phrase, market_code FROM d_b_keyword_items WHERE app_id = ?", (sys.argv[2],)):
    days = db.execute("SELECT day, ranking FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? "
                      "ORDER BY day DESC LIMIT 2", (phrase, market)).fetchall()
    place = lambda ranking: json.loads(ranking).index(own) + 1 if own in json.loads(ranking) else None
    before = days[1] if len(days) > 1 else (None, None)
    out[phrase + "|" + market] = {"day": days[0][0], "rank": place(days[0][1]),
                                  "dayBefore": before[0], "rankBefore": place(before[1]) if before[1] else None,
                                  "answerSize": len(json.loads(days[0][1]))}
print(json.dumps(out, ensure_ascii=False))
)";

std::optional<int> intOrNull(const QJsonValue &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

QString textOrNull(const QJsonValue &value)
{
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

QJsonObject rowsByKey(const QJsonArray &rows)
{
    QJsonObject byKey;
    for (const QJsonValue &row : rows)
        byKey.insert(row["phrase"].toString() + "|" + row["market"].toString(), row);
    return byKey;
}

// One row as worked out by hand from the scenario with the kit's calibration:
//   weight of a looked-at leader = size x relevance / (place x rankFade 0.5 + 1), place 0-based;
//   S(m) = 100 x (log10(m + 1) / log10(3,000,001))^1.5 (fullVolumeMass, volumeCurve);
//   with a lead that is not a brand, volume = S(whole - lead) + (S(whole) - S(whole - lead)) x
//   min(spread / 3, 1), spread = (sum w)^2 / sum w^2; a brand lead counts S(whole) fully;
//   plus (S(whole + apart) - S(whole)) x min(apart spread / 3, 1);
//   App Store difficulty = 100 x log10(median / scale + 1) / 6.5 (difficultyLogTop), median
//   over the sizes of the first 10 places; reach: (own size + 1) / (top median + 1)
//   against 0.5 and 0.05, without sizes by difficulty alone (none: stretch).
// Verdict bars: noDemand 4, lowDemand 10, solidDemand 20, hard 60, hold rank 3, top rank 10.
// No listing is stored, so every spot is "none". The own size is 9999 in us and jp (the
// app's ratings there), none in gp-us; the scale is 0.8 in jp, 1 in us.
struct ExpectedRow
{
    const char *key;
    std::optional<int> rank;
    std::optional<int> rankBefore;
    const char *dayBefore; // nullptr: none
    int answerSize;
    std::optional<int> volume;
    std::optional<int> volumeWithoutOwn;
    std::optional<int> difficulty;
    int targetingApps;
    std::optional<int> topMedian;
    const char *reach;
    const char *verdict;
    const char *move; // nullptr: none
};

const ExpectedRow expectedRows[] = {
    // The brand: 2001 "Coin Keeper: Budget Planner" holds it whole and starts with it
    // (relevance 1, brand lead) w 9999; 2003 names neither word (0). Volume S(9999) = 48.53
    // -> 49; without the own app nothing is left: 0, below noDemand -> dead. Median of
    // 9999 and 999 = 5499 -> 100 x log10(5500) / 6.5 = 57.54 -> 58; 10000/5500 -> near.
    // First on day 2 and 3: no move.
    {"coin keeper|us", 1, 1, "2024-05-02", 2, 49, 0, 58, 1, 5499, "near", "dead", nullptr},
    // Led by the app: 2001 at 0 w 9999 (whole, not its start), 2002 "Monthly Budget
    // Planner" at 1 w 99999/1.5 = 66666 (lead), 2004 "Planner for Budget" at 2 has both
    // words out of order: 0.4, w 999 x 0.4 / 2 = 199.8 apart. Spread 76665^2 / (9999^2 +
    // 66666^2) = 1.2934; 48.53 + (S(76665) 65.49 - 48.53) x 0.4311 + (S(76864.8) - S(76665))
    // / 3 = 55.85 -> 56. Without 2001: S(66666) x 1/3 + (S(66865.8) - S(66666)) / 3 = 21.43
    // -> 21, rank 1 within hold rank 3 -> hold. Median 9999 -> 400 / 6.5 = 61.5 -> 62;
    // 10000/10000 -> near. Third on day 2, first now: up.
    {"budget planner|us", 1, 3, "2024-05-02", 3, 56, 21, 62, 3, 9999, "near", "hold", "up"},
    // No title or subtitle names it: no weights, S(0) = 0 both, dead. Median of 999 and
    // 99999 = 50499 -> 100 x log10(50500) / 6.5 = 72.4 -> 72; 10000/50500 = 0.198 ->
    // stretch. Second on day 2, gone now: left the top.
    {"household ledger|us", std::nullopt, 2, "2024-05-02", 2, 0, 0, 72, 0, 50499, "stretch", "dead", "leftTop"},
    // Added on day 3: searched once, so no rank before and no move. 2005 "Daily Expense
    // Tracker" holds it (not at its start) w 99999, a lone lead: S(99999) x 1/3 = 22.6 ->
    // 23 with and without the own app (not listed). Median of 99999, 99999, 999 = 99999
    // -> 500 / 6.5 = 76.9 -> 77 above hard 60; 10000/100000 = 0.1 -> stretch; demand 23 >=
    // solid 20 -> hard.
    {"expense tracker|us", std::nullopt, std::nullopt, nullptr, 3, 23, 23, 77, 1, 99999, "stretch", "hard", nullptr},
    // Matched in Japanese by squeezed text: 3001 "家計簿マネー" at 0 relevance 1 w 999 (one
    // word, so not a brand start), 3002's subtitle "家計簿 アプリ" at 1 gives 0.8 (strong) w
    // 99 x 0.8 / 1.5 = 52.8, 2002 at 2 names it nowhere, 2001 "コインキーパー 家計簿" at 3 w
    // 9999 / 2.5 = 3999.6 (lead). Whole 5051.4, spread 5051.4^2 / 16,997,589 = 1.5012:
    // S(1051.8) 31.87 + (S(5051.4) 43.24 - 31.87) x 0.5004 = 37.56 -> 38. Without 2001:
    // spread 1051.8^2 / 1,000,788.84 = 1.1054, S(52.8) 13.81 + (31.87 - 13.81) x 0.3685 =
    // 20.47 -> 20. Median of 999, 99, 79999, 9999 = 5499, 5499 / 0.8 -> 100 x log10(6874.75)
    // / 6.5 = 59.03 -> 59; 10000/5500 -> near. Rank 4: in the top ten, past hold rank 3 ->
    // push. First on day 2: down.
    {"家計簿|jp", 4, 1, "2024-05-02", 4, 38, 20, 59, 3, 5499, "near", "push", "down"},
    // The brand in jp, where no title is written in Latin letters: no weights, 0, dead.
    // Median of 79999, 799, 799, 79999, 799, 9999 = 5399, / 0.8 -> 100 x log10(6749.75) /
    // 6.5 = 58.91 -> 59; 10000/5400 -> near. Sixth every day: no move.
    {"coin keeper|jp", 6, 6, "2024-05-02", 6, 0, 0, 59, 0, 5399, "near", "dead", nullptr},
};

// The Google Play app: cards without installs have no size, so there is no volume,
// difficulty or top median; the titles that name the phrase still count.
const ExpectedRow expectedPlayRows[] = {
    // "Monthly Money Planner" and "Coin Keeper: Money Planner" name it: 2; no demand ->
    // unclear; no sizes and no difficulty -> stretch. Not listed on day 2, second now:
    // entered the top.
    {"money planner|gp-us", 2, std::nullopt, "2024-05-02", 3, std::nullopt, std::nullopt, std::nullopt, 2, std::nullopt,
     "stretch", "unclear", "enteredTop"},
    // Only "Piggy Bank Saver" names it; second on both days: no move.
    {"piggy bank|gp-us", 2, 2, "2024-05-02", 2, std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt, "stretch",
     "unclear", nullptr},
};

void expectRows(const QJsonObject &rows, const ExpectedRow *begin, const ExpectedRow *end)
{
    EXPECT_EQ(rows.size(), end - begin);
    for (const ExpectedRow *want = begin; want != end; ++want) {
        SCOPED_TRACE(want->key);
        ASSERT_TRUE(rows.contains(QString::fromUtf8(want->key)));
        const QJsonObject row = rows[QString::fromUtf8(want->key)].toObject();
        const QJsonObject builtIn = row["builtIn"].toObject();
        EXPECT_EQ(row["day"].toString(), "2024-05-03");
        EXPECT_EQ(intOrNull(row["rank"]), want->rank);
        EXPECT_EQ(intOrNull(row["rankBefore"]), want->rankBefore);
        EXPECT_EQ(textOrNull(row["dayBefore"]), want->dayBefore ? want->dayBefore : "null");
        EXPECT_EQ(row["answerSize"].toInt(), want->answerSize);
        EXPECT_EQ(intOrNull(builtIn["volume"]), want->volume);
        EXPECT_EQ(intOrNull(builtIn["volumeWithoutOwn"]), want->volumeWithoutOwn);
        EXPECT_EQ(intOrNull(builtIn["difficulty"]), want->difficulty);
        EXPECT_EQ(builtIn["targetingApps"].toInt(), want->targetingApps);
        EXPECT_EQ(intOrNull(builtIn["topMedian"]), want->topMedian);
        EXPECT_EQ(builtIn["volumeTrace"].isNull(), !want->volume);
        EXPECT_EQ(builtIn["difficultyTrace"].isNull(), !want->difficulty);
        EXPECT_EQ(row["reach"].toString(), want->reach);
        EXPECT_EQ(row["spot"].toString(), "none");
        EXPECT_EQ(row["verdict"].toString(), want->verdict);
        EXPECT_EQ(textOrNull(row["move"]), want->move ? want->move : "null");
    }
}

// The traces behind the volumes and difficulties above, from the same working.
struct ExpectedTrace
{
    const char *key;
    int looked, targeting, wholeApps;
    double wholeMass, leadMass, wholeSpread, leadCounted;
    bool leadIsBrand;
    int apartApps;
    double apartMass, apartPoints;
    int sizes;
    double median;
    double marketScale;
};

const ExpectedTrace expectedTraces[] = {
    {"coin keeper|us", 2, 1, 1, 9999, 9999, 1, 1, true, 0, 0, 0, 2, 5499, 1},
    // apartPoints = (S(76864.8) - S(76665)) x 1/3.
    {"budget planner|us", 3, 3, 2, 76665, 66666, 1.29337, 0.43112, false, 1, 199.8, 0.0075779, 3, 9999, 1},
    {"household ledger|us", 2, 0, 0, 0, 0, 0, 1, false, 0, 0, 0, 2, 50499, 1},
    // A single lead's spread is 1, so it counts a third.
    {"expense tracker|us", 3, 1, 1, 99999, 99999, 1, 1.0 / 3, false, 0, 0, 0, 3, 99999, 1},
    {"家計簿|jp", 4, 3, 3, 5051.4, 3999.6, 1.50119, 0.50040, false, 0, 0, 0, 4, 5499, 0.8},
    {"coin keeper|jp", 6, 0, 0, 0, 0, 0, 1, false, 0, 0, 0, 6, 5399, 0.8},
};

// Each leader's title relevance by the matching rules: the phrase whole in the title
// (or its words in order) 1; whole in the subtitle 0.8 in the App Store; all its words
// in title and subtitle, one in the title, 0.4; else 0. A Japanese phrase is held
// whole by a title or subtitle that holds it once spaces are squeezed out.
const struct
{
    const char *key;
    const char *leaders; // store id and relevance, in result order
} expectedLeaders[] = {
    {"coin keeper|us", "2001 1, 2003 0"},
    // "Planner for Budget": both words, out of order.
    {"budget planner|us", "2001 1, 2002 1, 2004 0.4"},
    {"household ledger|us", "2003 0, 2002 0"},
    {"expense tracker|us", "2005 1, 2002 0, 2006 0"},
    // "家計簿マネー" and "コインキーパー 家計簿" in the title, "家計簿 アプリ" in the subtitle.
    {"家計簿|jp", "3001 1, 3002 0.8, 2002 0, 2001 1"},
    // "Piggy Bank Saver" / "Coin jar goals" has coin but not keeper.
    {"coin keeper|jp", "2002 0, 2003 0, 2004 0, 2005 0, 2006 0, 2001 0"},
    {"money planner|gp-us", "gp.monthly 1, gp.keeper 1, gp.piggy 0"},
    {"piggy bank|gp-us", "gp.piggy 1, gp.keeper 0"},
};

QString leadersText(const QJsonObject &row)
{
    QStringList leaders;
    for (const QJsonValue &leader : row["leaders"].toArray())
        leaders << leader["id"].toString() + " " + QString::number(leader["relevance"].toDouble());
    return leaders.join(", ");
}

void expectNear(const QJsonValue &value, double want, const char *field)
{
    EXPECT_NEAR(value.toDouble(), want, std::max(1e-4, std::abs(want) * 1e-4)) << field;
}

TEST(KeywordTableProbe, ThreeScannedDaysGiveTheRowsHistoryAndMapWorkedOutByHand)
{
    ScanRunHome home;
    ASSERT_TRUE(home.store.isRunning());
    for (int day = 1; day <= 3; ++day) {
        home.setSeed(scenarioSeed(day));
        home.store.setAnswers(QJsonObject{{"apps", scenarioApps()}, {"phrases", scenarioPhrases(day)}});
        const QString at = QStringLiteral("2024-05-0%1T10:00:00Z").arg(day);
        const auto appStore = home.run(at, {"--app", "a1"});
        ASSERT_EQ(appStore.exitCode, 0) << day;
        EXPECT_EQ(appStore.record["count"].toInt(), day < 3 ? 5 : 6) << day;
        const auto play = home.run(at, {"--app", "g1"});
        ASSERT_EQ(play.exitCode, 0) << day;
        EXPECT_EQ(keysOf(play.stored).join(','), "money planner|gp-us,piggy bank|gp-us") << day;
    }
    EXPECT_EQ(home.sql("SELECT group_concat(day) FROM d_b_snapshot_items WHERE phrase = 'expense tracker'"),
              QStringList{"2024-05-03"});
    // The seed's store ids, stores and brand marks are stored; the keyword of day 3 is
    // the one tracked since then, the others keep their first day.
    EXPECT_EQ(home.sql("SELECT id || ' ' || store || ' ' || store_id FROM d_b_app_items ORDER BY id"),
              (QStringList{"a1 appStore 2001", "g1 googlePlay gp.keeper"}));
    EXPECT_EQ(
        home.sql("SELECT group_concat(uid) FROM (SELECT uid FROM d_b_keyword_items WHERE brand = 1 ORDER BY uid)"),
        QStringList{"k-brand,k-brand-jp"});
    EXPECT_EQ(home.sql("SELECT uid FROM d_b_keyword_items WHERE since > (SELECT min(since) FROM d_b_keyword_items)"),
              QStringList{"k-new"});

    const auto probed = home.probe({"--app", "a1", "--today", "2024-05-03", "--days", "2"});
    ASSERT_EQ(probed.exitCode, 0) << probed.error.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(probed.out).object();
    const QJsonObject rows = rowsByKey(result["rows"].toArray());
    EXPECT_EQ(result["marketScales"].toObject().keys(), (QStringList{"jp", "us"}));
    expectNear(result["marketScales"]["jp"], 0.8, "jp scale");
    expectNear(result["marketScales"]["us"], 1, "us scale");
    EXPECT_EQ(result["ownSizes"].toObject(), (QJsonObject{{"jp", 9999}, {"us", 9999}}));
    expectRows(rows, std::begin(expectedRows), std::end(expectedRows));
    for (const ExpectedTrace &want : expectedTraces) {
        SCOPED_TRACE(want.key);
        const QJsonObject builtIn = rows[QString::fromUtf8(want.key)]["builtIn"].toObject();
        const QJsonObject volume = builtIn["volumeTrace"].toObject();
        EXPECT_EQ(volume["looked"].toInt(), want.looked);
        EXPECT_EQ(volume["targeting"].toInt(), want.targeting);
        EXPECT_EQ(volume["wholeApps"].toInt(), want.wholeApps);
        expectNear(volume["wholeMass"], want.wholeMass, "wholeMass");
        expectNear(volume["leadMass"], want.leadMass, "leadMass");
        expectNear(volume["wholeSpread"], want.wholeSpread, "wholeSpread");
        expectNear(volume["leadCounted"], want.leadCounted, "leadCounted");
        EXPECT_EQ(volume["leadIsBrand"].toBool(), want.leadIsBrand);
        EXPECT_EQ(volume["apartApps"].toInt(), want.apartApps);
        expectNear(volume["apartMass"], want.apartMass, "apartMass");
        expectNear(volume["apartPoints"], want.apartPoints, "apartPoints");
        expectNear(volume["unit"], 1, "unit");
        const QJsonObject difficulty = builtIn["difficultyTrace"].toObject();
        EXPECT_EQ(difficulty["apps"].toInt(), want.sizes);
        expectNear(difficulty["median"], want.median, "median");
        expectNear(difficulty["marketScale"], want.marketScale, "marketScale");
        expectNear(difficulty["zeroAt"], 0, "zeroAt");
        expectNear(difficulty["fullAt"], 3162276.6601683795, "fullAt"); // 10^6.5 - 1
    }

    // The report over two days compares day 3 with day 1. Weighed by rowVolume (the volume
    // without the own app): budget planner 21, expense tracker 23, 家計簿 20, the brands and
    // the unnamed phrase 0. Budget planner was not listed on day 1, first now: gain
    // (1 - 0) x 21; 家計簿 was second, fourth now: (1/4 - 1/2) x 20 = -5. Expense tracker
    // has only day 3: no baseline, its own rank stands for before. The brand in jp is sixth
    // throughout.
    // Visibility 100 x (21 x 1 + 20 x 1/4) / 64 = 40.625 -> 40.6, before 100 x (20 x 1/2) /
    // 64 = 15.625 -> 15.6; us 100 x 21 / 44 = 47.7 and 0; jp 25 and 50.
    const QJsonObject history = result["history"].toObject();
    const auto bands = [](int first, int topThree, int topTen, int unranked) {
        return QJsonObject{{"first", first}, {"topThree", topThree}, {"topTen", topTen},
                           {"topFifty", 0},  {"beyond", 0},          {"unranked", unranked}};
    };
    EXPECT_EQ(history["summary"].toObject(),
              (QJsonObject{{"keywords", 6},
                           {"scanned", 6},
                           {"lastScan", "2024-05-03"},
                           {"visibility", 40.6},
                           {"visibilityBefore", 15.6},
                           {"ranks", bands(2, 0, 2, 2)},
                           {"ranksBefore", bands(1, 1, 1, 3)},
                           {"climbed", 1},
                           {"slipped", 1}}));
    EXPECT_EQ(history["perMarket"].toObject(),
              (QJsonObject{{"jp",
                            QJsonObject{{"keywords", 2},
                                        {"scanned", 2},
                                        {"lastScan", "2024-05-03"},
                                        {"visibility", 25},
                                        {"visibilityBefore", 50},
                                        {"ranks", bands(0, 0, 2, 0)},
                                        {"ranksBefore", bands(0, 1, 1, 0)},
                                        {"climbed", 0},
                                        {"slipped", 1}}},
                           {"us",
                            QJsonObject{{"keywords", 4},
                                        {"scanned", 4},
                                        {"lastScan", "2024-05-03"},
                                        {"visibility", 47.7},
                                        {"visibilityBefore", 0},
                                        {"ranks", bands(2, 0, 0, 2)},
                                        {"ranksBefore", bands(1, 0, 0, 3)},
                                        {"climbed", 1},
                                        {"slipped", 0}}}}));
    EXPECT_EQ(history["from"].toString(), "2024-05-01");
    // The change lists name the built-in volume.
    EXPECT_EQ(
        history["climbed"].toArray(),
        (QJsonArray{QJsonObject{
            {"keyword", "budget planner"}, {"market", "us"}, {"before", QJsonValue()}, {"after", 1}, {"volume", 56}}}));
    EXPECT_EQ(history["slipped"].toArray(),
              (QJsonArray{
                  QJsonObject{{"keyword", "家計簿"}, {"market", "jp"}, {"before", 2}, {"after", 4}, {"volume", 38}}}));
    // Each day's latest place per keyword; expense tracker has none before day 3.
    EXPECT_EQ(history["daily"].toArray(),
              (QJsonArray{QJsonObject{{"day", "2024-05-01"}, {"ranks", bands(1, 1, 1, 2)}},
                          QJsonObject{{"day", "2024-05-02"}, {"ranks", bands(2, 2, 1, 0)}},
                          QJsonObject{{"day", "2024-05-03"}, {"ranks", bands(2, 0, 2, 2)}}}));
    // 2002 came above the app on household ledger (below it on day 2) and on 家計簿 (not
    // listed on day 2); 3001 and 3002 only on 家計簿; on the jp brand the five above the
    // app were above it on day 2 too.
    EXPECT_EQ(history["rivals"].toArray(),
              (QJsonArray{QJsonObject{{"id", "2002"}, {"name", "Monthly Budget Planner"}, {"count", 2}}}));

    // Every row has both numbers, so each is a point. In the zone (volume >= 20 and
    // difficulty <= 60): only 家計簿 (20, 59); budget planner's 62 is too hard. In the top
    // ten: both brands, budget planner, 家計簿.
    EXPECT_EQ(result["map"].toObject(),
              (QJsonObject{{"points", 6},
                           {"placed", 6},
                           {"inZone", 1},
                           {"inTopTen", 4},
                           {"withoutNumbers", 0},
                           {"verdicts", QJsonObject{{"hold", 1}, {"push", 1}, {"hard", 1}, {"dead", 3}}}}));

    const auto played = home.probe({"--app", "g1", "--today", "2024-05-03", "--days", "2"});
    ASSERT_EQ(played.exitCode, 0) << played.error.toStdString();
    const QJsonObject playResult = QJsonDocument::fromJson(played.out).object();
    const QJsonObject playRows = rowsByKey(playResult["rows"].toArray());
    for (const auto &want : expectedLeaders) {
        const QString key = QString::fromUtf8(want.key);
        const QJsonObject row = (rows.contains(key) ? rows : playRows)[key].toObject();
        EXPECT_EQ(leadersText(row).toStdString(), want.leaders) << want.key;
    }
    // A Google Play app reads no "us" searches for a scale, and without installs it has
    // no size of its own.
    EXPECT_EQ(playResult["marketScales"].toObject(), (QJsonObject{{"gp-us", 1}}));
    EXPECT_EQ(playResult["ownSizes"].toObject(), QJsonObject());
    expectRows(playRows, std::begin(expectedPlayRows), std::end(expectedPlayRows));
    // Without volumes no row weighs anything: visibility 0; money planner climbed from
    // unlisted to second.
    const QJsonObject playHistory = playResult["history"].toObject();
    EXPECT_EQ(playHistory["summary"].toObject(),
              (QJsonObject{{"keywords", 2},
                           {"scanned", 2},
                           {"lastScan", "2024-05-03"},
                           {"visibility", 0},
                           {"visibilityBefore", 0},
                           {"ranks", bands(0, 2, 0, 0)},
                           {"ranksBefore", bands(0, 1, 0, 1)},
                           {"climbed", 1},
                           {"slipped", 0}}));
    EXPECT_EQ(playHistory["climbed"].toArray(),
              (QJsonArray{QJsonObject{{"keyword", "money planner"},
                                      {"market", "gp-us"},
                                      {"before", QJsonValue()},
                                      {"after", 2},
                                      {"volume", QJsonValue()}}}));
    EXPECT_EQ(playResult["map"].toObject(),
              (QJsonObject{{"points", 0},
                           {"placed", 0},
                           {"inZone", 0},
                           {"inTopTen", 0},
                           {"withoutNumbers", 2},
                           {"verdicts", QJsonObject()}}));

    // Python's sqlite3 reads the same ranks and days from the file.
    for (const auto &[app, probedRows] : {std::pair{"a1", rows}, std::pair{"g1", playRows}}) {
        QProcess python;
        python.start("python3", {"-c", pythonRows, home.databasePath(), app});
        ASSERT_TRUE(python.waitForFinished(30000));
        const QJsonObject fromFile = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        ASSERT_EQ(fromFile.size(), probedRows.size()) << python.readAllStandardError().toStdString();
        for (auto it = fromFile.begin(); it != fromFile.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QJsonObject row = probedRows[it.key()].toObject();
            for (const char *field : {"day", "rank", "dayBefore", "rankBefore", "answerSize"})
                EXPECT_EQ(row[field], it.value().toObject()[field]) << field;
        }
    }

    // A window of 0 compares each row with its own search before (day 2). Budget planner
    // 3 -> 1 gains (1 - 1/3) x 21 = 14; household ledger 2 -> none weighs 0, so 0.5:
    // (0 - 1/2) x 0.5 = -0.25; 家計簿 1 -> 4: (1/4 - 1) x 20 = -15, the most negative
    // first. Expense tracker has no search before: its own rank stands for before and it
    // counts neither way; the jp brand is sixth both days. Before: 100 x (21 x 1/3 + 20 x
    // 1) / 64 = 42.1875 -> 42.2.
    const auto previous = home.probe({"--app", "a1", "--today", "2024-05-03", "--days", "0"});
    ASSERT_EQ(previous.exitCode, 0) << previous.error.toStdString();
    const QJsonObject byPrevious = QJsonDocument::fromJson(previous.out).object()["history"].toObject();
    EXPECT_EQ(byPrevious["summary"].toObject(),
              (QJsonObject{{"keywords", 6},
                           {"scanned", 6},
                           {"lastScan", "2024-05-03"},
                           {"visibility", 40.6},
                           {"visibilityBefore", 42.2},
                           {"ranks", bands(2, 0, 2, 2)},
                           {"ranksBefore", bands(2, 2, 1, 1)},
                           {"climbed", 1},
                           {"slipped", 2}}));
    EXPECT_EQ(byPrevious["climbed"].toArray(),
              (QJsonArray{QJsonObject{
                  {"keyword", "budget planner"}, {"market", "us"}, {"before", 3}, {"after", 1}, {"volume", 56}}}));
    EXPECT_EQ(
        byPrevious["slipped"].toArray(),
        (QJsonArray{QJsonObject{{"keyword", "家計簿"}, {"market", "jp"}, {"before", 1}, {"after", 4}, {"volume", 38}},
                    QJsonObject{{"keyword", "household ledger"},
                                {"market", "us"},
                                {"before", 2},
                                {"after", QJsonValue()},
                                {"volume", 0}}}));
    // 14 days back; the history holds days 1 to 3 only.
    EXPECT_EQ(byPrevious["from"].toString(), "2024-04-19");
    EXPECT_EQ(byPrevious["daily"].toArray().size(), 3);

    // An app that is not tracked and arguments that say nothing: exit 1 with the error,
    // nothing on standard output.
    const struct
    {
        QStringList arguments;
        const char *error;
    } refused[] = {
        {{"--app", "nobody", "--today", "2024-05-03"}, "This app is no longer in the list."},
        {{"--today", "2024-05-03"}, "--app needs the id of a tracked app"},
        {{"--app", "a1"}, "--today needs a day written yyyy-MM-dd"},
        {{"--app", "a1", "--today", "2024-5-3"}, "--today needs a day written yyyy-MM-dd"},
        {{"--app", "a1", "--today", "2024-02-30"}, "--today needs a day written yyyy-MM-dd"},
        {{"--app", "a1", "--today", "2024-05-03", "--days", "two"}, "--days needs a whole number"},
    };
    for (const auto &probe : refused) {
        SCOPED_TRACE(probe.arguments.join(' ').toStdString());
        const auto run = home.probe(probe.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.error.trimmed().toStdString(), std::string("keyword_table_probe: ") + probe.error);
    }

    // Damaged by another program: a search whose leaders do not decode gives way, in its
    // row alone, to the newest reading that does (day 2's third place), with one line
    // naming it; a store name of no member fails the probe naming the table and row.
    // Nothing is written either way.
    const auto dump = [&home] {
        return home.sql("SELECT quote(leaders) || quote(store) FROM d_b_snapshot_items, "
                        "d_b_app_items ORDER BY 1");
    };
    home.sql("UPDATE d_b_snapshot_items SET leaders = '[{\"id\":' WHERE phrase = 'budget planner' AND "
             "market_code = 'us' AND day = '2024-05-03'");
    const QStringList damaged = dump();
    const auto broken = home.probe({"--app", "a1", "--today", "2024-05-03"});
    ASSERT_EQ(broken.exitCode, 0) << broken.error.toStdString();
    const QJsonObject brokenRows = rowsByKey(QJsonDocument::fromJson(broken.out).object()["rows"].toArray());
    EXPECT_EQ(brokenRows.keys(), rows.keys());
    EXPECT_EQ(brokenRows["budget planner|us"]["rank"], 3);
    EXPECT_EQ(brokenRows["budget planner|us"]["day"], "2024-05-02");
    for (const char *field : {"rank", "rankBefore", "day", "dayBefore", "answerSize"})
        EXPECT_EQ(brokenRows["coin keeper|us"][field], rows["coin keeper|us"][field]) << field;
    EXPECT_EQ(broken.error.count("Snapshots: left out the reading of \"budget planner\" in us on 2024-05-03"), 1)
        << broken.error.toStdString();
    EXPECT_EQ(dump(), damaged);

    home.sql("UPDATE d_b_app_items SET store = 'windowsStore' WHERE id = 'a1'");
    const QStringList unknown = dump();
    const auto refusedStore = home.probe({"--app", "a1", "--today", "2024-05-03"});
    EXPECT_EQ(refusedStore.exitCode, 1);
    EXPECT_TRUE(refusedStore.out.isEmpty());
    EXPECT_TRUE(refusedStore.error.contains("d_b_app_items (id = a1)")) << refusedStore.error.toStdString();
    EXPECT_EQ(dump(), unknown);
}
#endif
