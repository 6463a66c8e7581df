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
        QFile seed(m_home.filePath("seed.json"));
        seed.open(QIODevice::WriteOnly);
        seed.write(QJsonDocument(QJsonObject{{"apps",
                                              QJsonArray{QJsonObject{{"id", "a1"},
                                                                     {"name", "Budget & \"Co\" 💰"},
                                                                     {"markets", QJsonArray{"us"}},
                                                                     {"keywords", keywords}}}}})
                       .toJson());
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
    };

    Run run(const QString &at, const QStringList &options = {}) const
    {
        QProcess process;
        start(process, at, options);
        EXPECT_TRUE(process.waitForFinished(120000));
        Run run;
        run.exitCode = process.exitCode();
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
        keys << line.section(' ', 0, 0);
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
    if (options.contains("--daily"))
        EXPECT_EQ(resumed.waits.value(0), "40.000");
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
// Python's own reading of the file: for each phrase, the last two days searched, the
// own app's 1-based place in each day's ranking and the size of the last answer.
const char *pythonRows = R"(import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
own = db.execute("SELECT store_id FROM d_b_app_items WHERE id = 'a1'").fetchone()[0]
out = {}
for phrase, market in db.execute("SELECT DISTINCT phrase, market_code FROM d_b_snapshot_items"):
    days = db.execute("SELECT day, ranking FROM d_b_snapshot_items WHERE phrase = ? AND market_code = ? "
                      "ORDER BY day DESC LIMIT 2", (phrase, market)).fetchall()
    place = lambda ranking: json.loads(ranking).index(own) + 1 if own in json.loads(ranking) else None
    before = days[1] if len(days) > 1 else (None, None)
    out[phrase + "|" + market] = {"day": days[0][0], "rank": place(days[0][1]),
                                  "dayBefore": before[0], "rankBefore": place(before[1]) if before[1] else None,
                                  "answerSize": len(json.loads(days[0][1]))}
print(json.dumps(out))
)";

TEST(KeywordTableProbe, RowsOfThreeScannedDaysAgreeWithTheFile)
{
    ScanRunHome home({"budget", "chess", "sudoku"});
    ASSERT_TRUE(home.store.isRunning());
    for (const char *day : {"2024-05-01", "2024-05-02", "2024-05-03"})
        ASSERT_EQ(home.run(QString::fromLatin1(day) + "T10:00:00Z").exitCode, 0) << day;
    // The seed gives no store id: make the app the one second for "chess" on the last day.
    const QStringList own = home.sql("SELECT json_extract(ranking, '$[1]') FROM d_b_snapshot_items WHERE phrase = "
                                     "'chess' AND day = '2024-05-03'");
    ASSERT_EQ(own.size(), 1);
    home.sql("UPDATE d_b_app_items SET store_id = '" + own.front() + "' WHERE id = 'a1'");

    const auto probed = home.probe({"--app", "a1", "--today", "2024-05-03", "--days", "2"});
    ASSERT_EQ(probed.exitCode, 0) << probed.error.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(probed.out).object();
    const QJsonArray rows = result.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);

    QProcess python;
    python.start("python3", {"-c", pythonRows, home.databasePath()});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QJsonObject fromFile = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    ASSERT_EQ(fromFile.size(), 3) << python.readAllStandardError().toStdString();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString key = row.value("phrase").toString() + "|" + row.value("market").toString();
        SCOPED_TRACE(key.toStdString());
        const QJsonObject want = fromFile.value(key).toObject();
        for (const char *field : {"day", "rank", "dayBefore", "rankBefore", "answerSize"})
            EXPECT_EQ(row.value(field), want.value(field)) << field;
        EXPECT_TRUE(row.value("builtIn").isObject());
        EXPECT_FALSE(row.value("verdict").toString().isEmpty());
    }
    const QJsonObject chess = fromFile.value("chess|us").toObject();
    EXPECT_EQ(chess.value("rank").toInt(), 2) << "the own app is found where it was put";
    // A move is named only where the app held a place on one of the two days.
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value("rank").isNull() && row.value("rankBefore").isNull())
            EXPECT_TRUE(row.value("move").isNull()) << row.value("phrase").toString().toStdString();
    }
    const QJsonObject summary = result.value("history").toObject().value("summary").toObject();
    EXPECT_EQ(summary.value("keywords").toInt(), 3);
    EXPECT_EQ(summary.value("scanned").toInt(), 3);
    EXPECT_EQ(summary.value("lastScan").toString(), "2024-05-03");

    // An app that is not tracked: exit 1 with the error, nothing on standard output.
    const auto unknown = home.probe({"--app", "nobody", "--today", "2024-05-03"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.error.trimmed(), "keyword_table_probe: This app is no longer in the list.");
}
#endif
