// The selected row's history: what the workspace publishes, and what it keeps when a
// read fails or comes late, over a real database file.

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/history/keyword_row_history.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QString dayOf(int n)
{
    return QDate(2026, 12, 1).addDays(n).toString(Qt::ISODate);
}

// One reading a day for 30 days; `place` gives the app's place on day n (none: not listed).
void storeDays(WorkspaceWorld &w, const QString &phrase, const std::function<std::optional<int>(int)> &place)
{
    auto &snapshots = w.container->resolve<SnapshotsStore>();
    for (int n = 0; n < 30; ++n) {
        SearchSnapshot snapshot;
        snapshot.phrase = phrase;
        snapshot.marketCode = QStringLiteral("us");
        snapshot.source = QStringLiteral("apple");
        snapshot.day = dayOf(n);
        for (int i = 1; i <= 12; ++i)
            snapshot.ranking << QStringLiteral("other%1").arg(i);
        if (const std::optional<int> at = place(n))
            snapshot.ranking.insert(*at - 1, QStringLiteral("store.app"));
        snapshot.takenAt = QDateTime(QDate::fromString(snapshot.day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    }
    WorkspaceWorld::deliverAnnouncements();
}

std::vector<std::optional<int>> ranksOf(const std::vector<KeywordHistoryDay> &history)
{
    std::vector<std::optional<int>> ranks;
    for (const KeywordHistoryDay &day : history)
        ranks.push_back(day.rank);
    return ranks;
}

bool runSqlite(const QString &file, const QString &statement)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {file, statement});
    return cli.waitForFinished(30000) && cli.exitCode() == 0;
}

struct HistoryWorld
{
    WorkspaceWorld w;
    std::shared_ptr<WorkspaceController> controller;
    QStringList errors;

    HistoryWorld()
    {
        const TrackedApp app = w.addApp("app", {"us"});
        w.track("app", "us", {"chess", "clock", "never"});
        // #7 on every day but the 15th; "clock" #3 throughout.
        storeDays(w, "chess", [](int n) { return n == 14 ? std::nullopt : std::optional<int>(7); });
        storeDays(w, "clock", [](int) { return std::optional<int>(3); });
        QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) {
                             if (notice.kind == NoticeKind::error)
                                 errors << notice.text;
                         });
        controller = w.open(app);
    }
    bool historyShown() const { return controller->selectedNumbers.value().has_value(); }
};

// The app's place on each scanned day: #7 on 29 days, a gap on the day it was not listed.
TEST(RowHistory, EachDayCarriesTheAppsPlace)
{
    HistoryWorld h;
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    const std::vector<KeywordHistoryDay> &history = *h.controller->selectedNumbers.value();
    ASSERT_EQ(history.size(), 30u);
    EXPECT_EQ(history.front().day, dayOf(0));
    EXPECT_EQ(history.back().day, dayOf(29));
    std::vector<std::optional<int>> expected(30, 7);
    expected[14] = std::nullopt;
    EXPECT_EQ(ranksOf(history), expected);
    EXPECT_FALSE(h.controller->selectedNumbersFailed.value());
}

// A phrase never searched has an empty history at once, without a read.
TEST(RowHistory, NeverSearchedIsEmptyAtOnce)
{
    HistoryWorld h;
    h.controller->selectRow(QStringLiteral("app:never:us"));
    ASSERT_TRUE(h.historyShown());
    EXPECT_TRUE(h.controller->selectedNumbers.value()->empty());
    EXPECT_FALSE(h.controller->selectedNumbersFailed.value());
}

// Row A, then row B before A's history arrives: only B's is ever published.
TEST(RowHistory, ALateAnswerForAnotherRowIsDropped)
{
    HistoryWorld h;
    std::vector<std::vector<std::optional<int>>> published;
    QObject::connect(&h.controller->selectedNumbers, &SharedValueBase::changed, [&] {
        if (const auto &history = h.controller->selectedNumbers.value())
            published.push_back(ranksOf(*history));
    });
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    h.controller->selectRow(QStringLiteral("app:clock:us"));
    ASSERT_TRUE(spinUntil([&] { return h.w.log.count(QStringLiteral("history of app:chess:us dropped")) == 1; }));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.front(), std::vector<std::optional<int>>(30, 3));
}

// A failed read tells the user; a history already shown stays, and with none shown the
// failed flag is set.
TEST(RowHistory, AFailedReadShowsANoticeAndKeepsWhatIsShown)
{
    HistoryWorld h;
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    const std::vector<KeywordHistoryDay> shown = *h.controller->selectedNumbers.value();
    ASSERT_TRUE(runSqlite(h.w.databaseFile(), QStringLiteral("DROP TABLE d_b_snapshot_items;")));

    h.controller->loadRowHistory(*h.controller->selectedRow.value());
    ASSERT_TRUE(spinUntil([&] { return h.errors.size() == 1; }));
    EXPECT_TRUE(h.errors.front().contains(QStringLiteral("d_b_snapshot_items"))) << h.errors.front().toStdString();
    EXPECT_EQ(*h.controller->selectedNumbers.value(), shown);
    EXPECT_FALSE(h.controller->selectedNumbersFailed.value());

    h.controller->selectRow(QStringLiteral("app:clock:us"));
    ASSERT_TRUE(spinUntil([&] { return h.errors.size() == 2; }));
    EXPECT_FALSE(h.historyShown());
    EXPECT_TRUE(h.controller->selectedNumbersFailed.value());
}

// With a number module leading the volume, each day's volume is the module's newest
// number dated on or before it; the days before its first number have none.
TEST(RowHistory, ALeadingModulesVolumesReplaceTheBuiltInOnes)
{
    HistoryWorld h;
    auto &settings = h.w.container->resolve<SettingsStore>();
    AppSettings next = settings.current();
    next.leads.byStore[EStore::appStore] = NumberLeadPair{NumberLead::source(QStringLiteral("volumes")), {}};
    awaitTask(settings.saveSettings(next));
    std::vector<PhraseNumber> numbers;
    for (const auto &[n, volume] : std::vector<std::pair<int, int>>{{10, 41}, {20, 63}}) {
        PhraseNumber number;
        number.source = QStringLiteral("volumes");
        number.marketCode = QStringLiteral("us");
        number.phrase = QStringLiteral("chess");
        number.day = dayOf(n);
        number.volume = volume;
        number.readAt = QDateTime(QDate::fromString(number.day, Qt::ISODate), QTime(7, 0), Qt::UTC);
        numbers.push_back(number);
    }
    awaitTask(h.w.container->resolve<NumbersStore>().savePhraseNumbers(std::move(numbers)));
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    const std::vector<KeywordHistoryDay> &history = *h.controller->selectedNumbers.value();
    ASSERT_EQ(history.size(), 30u);
    // The file's own numbers, read back with the command line.
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"),
              {h.w.databaseFile(),
               QStringLiteral("SELECT day, volume FROM d_b_phrase_number_items WHERE phrase = 'chess' "
                              "AND source = 'volumes' ORDER BY day;")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QStringList stored = QString::fromUtf8(cli.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(stored, (QStringList{dayOf(10) + "|41", dayOf(20) + "|63"}));
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        const std::optional<int> expected = n < 10 ? std::nullopt : n < 20 ? std::optional(41) : std::optional(63);
        EXPECT_EQ(history[size_t(n)].volume, expected);
        EXPECT_EQ(history[size_t(n)].rank, n == 14 ? std::nullopt : std::optional(7));
    }
}

// With a user formula leading the volume, each day's volume is the formula worked out over
// that day's numbers on the formula worker: here the day's built-in volume plus one.
TEST(RowHistory, ALeadingFormulaWorksOutEveryDay)
{
    HistoryWorld h;
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    const std::vector<KeywordHistoryDay> builtIn = *h.controller->selectedNumbers.value();
    ASSERT_EQ(builtIn.size(), 30u);

    auto &settings = h.w.container->resolve<SettingsStore>();
    AppSettings next = settings.current();
    Formula formula;
    formula.id = QStringLiteral("more");
    formula.name = QStringLiteral("One more");
    formula.volume = QStringLiteral("(ours.volume ?? 20) + 1");
    next.formulas = {formula};
    next.leads.byStore[EStore::appStore] = NumberLeadPair{NumberLead::formula(formula.id), {}};
    awaitTask(settings.saveSettings(next));
    h.controller->selectRow(QStringLiteral("app:clock:us"));
    h.controller->selectRow(QStringLiteral("app:chess:us"));
    ASSERT_TRUE(spinUntil([&] { return h.historyShown(); }));
    const std::vector<KeywordHistoryDay> &history = *h.controller->selectedNumbers.value();
    ASSERT_EQ(history.size(), 30u);
    for (size_t n = 0; n < history.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(history[n].day, builtIn[n].day);
        EXPECT_EQ(history[n].volume, std::optional(std::min(100, builtIn[n].volume.value_or(20) + 1)));
        EXPECT_EQ(history[n].difficulty, builtIn[n].difficulty) << "the built-in difficulty still leads";
        EXPECT_EQ(history[n].rank, builtIn[n].rank);
    }
}

// The app closing while a read waits on the database: the read ends with an error once it
// resumes and touches none of the disposed services.
TEST(RowHistory, AReadThatOutlastsTheServicesStopsWithAnError)
{
    HistoryWorld h;
    const std::vector<KeywordRow> &rows = h.controller->loadedKeywords.value()->rows;
    const auto chess =
        std::find_if(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.keyword.phrase == "chess"; });
    ASSERT_NE(chess, rows.end());
    ASSERT_TRUE(chess->day());
    const TrackedApp app = *h.controller->openApp.value();
    QCoro::Task<std::vector<KeywordHistoryDay>> reading =
        readRowHistory(rowHistorySources(*h.w.container), app, *chess, 1.0);
    h.controller.reset();
    QCoro::Task<void> disposing = h.w.container->disposeAll();
    EXPECT_THROW(awaitTask(std::move(reading)), std::runtime_error);
    awaitTask(std::move(disposing));
}

} // namespace
