#include "app/keywords/history/keyword_history_reader.h"

#include "platform/diagnostics/log.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quorvel {

QStringList historyDayKeys(const QString &today, int count)
{
    QStringList days;
    for (int back = count - 1; back >= 0; --back)
        days << dayMinusDays(today, back);
    return days;
}

namespace {

// The app's rank in each phrase, market and day's last reading. A large app's readings are
// hundreds of thousands of rankings, so this runs on a worker thread, not the screen's.
KeywordHistory historyOfReadings(const std::vector<DayReadingRow> &rows, const std::vector<TrackedKeyword> &keywords,
                                 const QString &storeId)
{
    KeywordHistory history;
    QHash<QString, const DayReadingRow *> lastOfDay;
    for (const DayReadingRow &row : rows) {
        const QString key = phraseMarketKey(row.phrase, row.marketCode) + QChar(0) + row.day;
        const DayReadingRow *&kept = lastOfDay[key];
        if (!kept || row.takenAt > kept->takenAt)
            kept = &row;
    }
    QHash<QString, std::vector<const TrackedKeyword *>> keywordsOfKey;
    for (const TrackedKeyword &keyword : keywords)
        keywordsOfKey[phraseMarketKey(keyword.phrase, keyword.marketCode)].push_back(&keyword);

    QSet<QString> days;
    for (const DayReadingRow *row : std::as_const(lastOfDay)) {
        QStringList ranking;
        try {
            ranking = stringListFromJson(row->ranking);
        } catch (const std::exception &error) {
            logEvent("History",
                     QStringLiteral("left out the reading of \"%1\" in %2 on %3: %4")
                         .arg(row->phrase, row->marketCode, row->day, QString::fromUtf8(error.what()))
                         .toStdString());
            continue;
        }
        const qsizetype index = ranking.indexOf(storeId);
        const std::optional<int> rank = index < 0 ? std::nullopt : std::optional<int>(int(index) + 1);
        for (const TrackedKeyword *keyword : keywordsOfKey.value(phraseMarketKey(row->phrase, row->marketCode))) {
            history.ranks[keyword->uid][row->day] = rank;
            days.insert(row->day);
        }
    }
    history.days = QStringList(days.begin(), days.end());
    history.days.sort();
    return history;
}

} // namespace

QCoro::Task<KeywordHistory> readKeywordHistory(SnapshotsStore &snapshots, TrackedApp app,
                                               std::vector<TrackedKeyword> keywords, QString today)
{
    if (!app.storeId || keywords.empty())
        co_return KeywordHistory();
    QStringList phrases;
    QStringList markets;
    for (const TrackedKeyword &keyword : keywords) {
        phrases << keyword.phrase;
        markets << keyword.marketCode;
    }
    auto reading = snapshots.rankingsOnDays(phrases, markets, historyDayKeys(today));
    std::vector<DayReadingRow> rows = co_await reading;
    // Named before the co_await: a temporary inside one corrupted memory under GCC 12.
    QFuture<KeywordHistory> working =
        QtConcurrent::run([rows = std::move(rows), keywords = std::move(keywords), storeId = *app.storeId] {
            return historyOfReadings(rows, keywords, storeId);
        });
    co_return co_await working;
}

} // namespace quorvel
