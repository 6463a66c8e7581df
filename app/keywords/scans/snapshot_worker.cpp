#include "app/keywords/scans/snapshot_worker.h"

#include "app/core/records/shared_texts.h"
#include "app/core/tasks/duration_text.h"
#include "app/core/util/freed_memory.h"
#include "platform/diagnostics/log.h"
#include "platform/worker/thread_priority.h"
#include "platform/worker/worker.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QPromise>

#include <QSet>

#include <algorithm>
#include <chrono>

namespace quorvel {

namespace {

qint64 steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString durationText(qint64 micros)
{
    return formatDuration(std::chrono::microseconds(std::max<qint64>(micros, 0)));
}

void logUndecodedReading(const QString &phrase, const QString &marketCode, const QString &day,
                         const std::exception &error)
{
    logEvent("Snapshots",
             QStringLiteral("left out the reading of \"%1\" in %2 on %3: %4")
                 .arg(phrase, marketCode, day, QString::fromUtf8(error.what()))
                 .toStdString());
}

} // namespace

namespace {

qint64 charactersOf(const LatestSnapshotRows &rows)
{
    qint64 characters = 0;
    for (const DBSnapshotItem &row : rows.latest)
        characters += row.ranking.size() + row.leaders.size();
    for (const EarlierSnapshotRow &row : rows.previous)
        characters += row.ranking.size();
    return characters;
}

QString readLine(size_t latest, size_t previous, qint64 characters, qint64 readMicros, qint64 handOverMicros,
                 qint64 decodeMicros, qint64 workMicros, qint64 backMicros)
{
    return QStringLiteral("%1 answers and %2 before them, %3 MB: read %4 · to the worker %5 · decode %6 · work %7 · "
                          "back %8")
        .arg(latest)
        .arg(previous)
        .arg(double(characters) / 1e6, 0, 'f', 2)
        .arg(durationText(readMicros), durationText(handOverMicros), durationText(decodeMicros),
             durationText(workMicros), durationText(backMicros));
}

} // namespace

QString snapshotReadLine(const LatestSnapshotRows &rows, qint64 readMicros, qint64 handOverMicros, qint64 decodeMicros,
                         qint64 workMicros, qint64 backMicros)
{
    return readLine(rows.latest.size(), rows.previous.size(), charactersOf(rows), readMicros, handOverMicros,
                    decodeMicros, workMicros, backMicros);
}

namespace {

// A reading that did not decode, by its phrase, market and day.
nlohmann::ordered_json readingJson(const UnreadReading &reading)
{
    return {{"phrase", reading.phrase.toStdString()},
            {"market", reading.marketCode.toStdString()},
            {"day", reading.day.toStdString()}};
}

UnreadReading readingOfJson(const nlohmann::ordered_json &json)
{
    return UnreadReading{QString::fromStdString(json["phrase"].get<std::string>()),
                         QString::fromStdString(json["market"].get<std::string>()),
                         QString::fromStdString(json["day"].get<std::string>())};
}

QString keyOf(const QString &phrase, const QString &marketCode)
{
    return phrase + QChar(0) + marketCode;
}

// Decodes the rows on the worker. A reading that does not decode leaves its phrase and
// market out. With `stopAtBroken`, a broken reading hands the rows back untouched and
// the answer names the broken readings instead of running the work.
QCoro::Task<worker::Message> decodeOnWorker(std::shared_ptr<LatestSnapshotRows> handedRows, SnapshotWork work,
                                            bool stopAtBroken)
{
    auto promise = std::make_shared<QPromise<worker::Message>>();
    promise->start();
    auto answers = std::make_shared<worker::ReceivePort>(QStringLiteral("snapshots answer"));
    answers->listen([promise](const worker::Message &message) {
        if (promise->future().isFinished())
            return;
        promise->addResult(message);
        promise->finish();
    });
    // The answer comes back through the port.
    auto entry = [handedRows, work, stopAtBroken](const worker::Message &start) {
        // Hundreds of milliseconds of decoding: the window's thread goes first.
        worker::lowerThisThreadPriority();
        const qint64 startedAt = steadyMicros();
        LatestSnapshotRows rows = std::move(*handedRows);
        DecodedSnapshots decoded;
        decoded.latest.reserve(rows.latest.size());
        decoded.unreadable = rows.unreadable;
        QSet<QString> broken;
        std::vector<UnreadReading> brokenReadings;
        // The readings draw their rankings and leaders from the same few thousand apps: one
        // copy of each text instead of one per reading keeps the decoded set a fraction of
        // what the rows read take.
        SharedTexts texts;
        for (const DBSnapshotItem &row : rows.latest) {
            try {
                decoded.latest.push_back(snapshotFromRow(row));
                texts.share(decoded.latest.back());
            } catch (const std::exception &error) {
                broken.insert(keyOf(row.phrase, row.marketCode));
                brokenReadings.push_back(UnreadReading{row.phrase, row.marketCode, row.day});
                logUndecodedReading(row.phrase, row.marketCode, row.day, error);
            }
        }
        for (const EarlierSnapshotRow &row : rows.previous) {
            if (broken.contains(keyOf(row.phrase, row.marketCode)))
                continue;
            try {
                decoded.previous.push_back(
                    PreviousReading{row.day, row.marketCode, row.phrase, stringListFromJson(row.ranking)});
                PreviousReading &before = decoded.previous.back();
                texts.share(before.day);
                texts.share(before.marketCode);
                texts.share(before.phrase);
                texts.share(before.ranking);
            } catch (const std::exception &error) {
                broken.insert(keyOf(row.phrase, row.marketCode));
                brokenReadings.push_back(UnreadReading{row.phrase, row.marketCode, row.day});
                logUndecodedReading(row.phrase, row.marketCode, row.day, error);
            }
        }
        if (stopAtBroken && !broken.isEmpty()) {
            *handedRows = std::move(rows);
            nlohmann::ordered_json named = nlohmann::ordered_json::array();
            for (const UnreadReading &reading : brokenReadings)
                named.push_back(readingJson(reading));
            start.port("answer").send(worker::Message::of(nlohmann::ordered_json{{"broken", std::move(named)}}));
            return;
        }
        decoded.unreadable.insert(decoded.unreadable.end(), brokenReadings.begin(), brokenReadings.end());
        // The texts read are decoded: they go before the work builds on the decoded ones.
        rows = LatestSnapshotRows();
        texts = SharedTexts();
        // They were read on the database thread, into its arena, which would keep their memory
        // from the system while the work builds the table beside it.
        giveFreedMemoryBack();
        if (!broken.isEmpty())
            decoded.latest.erase(std::remove_if(decoded.latest.begin(), decoded.latest.end(),
                                                [&](const SearchSnapshot &snapshot) {
                                                    return broken.contains(keyOf(snapshot.phrase, snapshot.marketCode));
                                                }),
                                 decoded.latest.end());
        const qint64 decodedAt = steadyMicros();
        nlohmann::ordered_json result;
        std::string failure;
        try {
            result = work(decoded);
        } catch (const std::exception &error) {
            failure = error.what();
        }
        decoded = DecodedSnapshots();
        // The work took its inputs in as it built on them and let them go, in this arena and the
        // database thread's: given back now, before the window's thread builds its own parts of
        // the table, or a huge table's inputs would stay held beside it.
        giveFreedMemoryBack();
        const qint64 endedAt = steadyMicros();
        nlohmann::ordered_json answer = {{"startedAt", startedAt},
                                         {"decode", decodedAt - startedAt},
                                         {"work", endedAt - decodedAt},
                                         {"endedAt", endedAt},
                                         {"result", std::move(result)}};
        if (!failure.empty())
            answer["failure"] = failure;
        start.port("answer").send(worker::Message::of(std::move(answer)));
    };
    worker::Message start = worker::Message::of(nlohmann::ordered_json::object());
    start.withPort("answer", answers->sendPort());
    const auto spawned = worker::Worker::spawn(entry, start, QStringLiteral("snapshots"));
    if (!spawned)
        throw std::runtime_error("the snapshots worker did not start");
    const worker::Message answer = co_await promise->future();
    answers->close();
    co_return answer;
}

// Puts each broken key's decodable readings in place of the ones read first.
void replaceBrokenKeys(LatestSnapshotRows &rows, const std::vector<UnreadReading> &broken,
                       LatestSnapshotRows replacement)
{
    QSet<QString> keys;
    for (const UnreadReading &reading : broken)
        keys.insert(keyOf(reading.phrase, reading.marketCode));
    std::erase_if(rows.latest,
                  [&](const DBSnapshotItem &row) { return keys.contains(keyOf(row.phrase, row.marketCode)); });
    std::erase_if(rows.previous,
                  [&](const EarlierSnapshotRow &row) { return keys.contains(keyOf(row.phrase, row.marketCode)); });
    rows.unreadable.insert(rows.unreadable.end(), broken.begin(), broken.end());
    for (DBSnapshotItem &row : replacement.latest)
        rows.latest.push_back(std::move(row));
    for (EarlierSnapshotRow &row : replacement.previous)
        rows.previous.push_back(std::move(row));
    rows.unreadable.insert(rows.unreadable.end(), replacement.unreadable.begin(), replacement.unreadable.end());
}

} // namespace

QCoro::Task<nlohmann::ordered_json> runOnSnapshots(SnapshotWork work, QStringList phrases, QStringList marketCodes,
                                                   SnapshotsStore &snapshots)
{
    const qint64 readStart = steadyMicros();
    auto reading = snapshots.latestSnapshotRows(phrases, marketCodes);
    // The rows go to the worker, which lets go of them there: freeing what the database
    // thread read takes longer than a frame of the main loop.
    auto handedRows = std::make_shared<LatestSnapshotRows>(co_await reading);
    const qint64 readMicros = steadyMicros() - readStart;
    const size_t latestCount = handedRows->latest.size();
    const size_t previousCount = handedRows->previous.size();
    const qint64 characters = charactersOf(*handedRows);

    qint64 handedAt = steadyMicros();
    auto firstPass = decodeOnWorker(handedRows, work, true);
    worker::Message answer = co_await firstPass;
    if (answer.data.contains("broken")) {
        // A reading that does not decode gives way to the key's newest one that does.
        std::vector<UnreadReading> broken;
        for (const auto &named : answer.data["broken"])
            broken.push_back(readingOfJson(named));
        auto replacing = snapshots.decodableSnapshotRows(broken, marketCodes);
        LatestSnapshotRows replacement = co_await replacing;
        replaceBrokenKeys(*handedRows, broken, std::move(replacement));
        handedAt = steadyMicros();
        auto secondPass = decodeOnWorker(handedRows, work, false);
        answer = co_await secondPass;
    }
    if (answer.data.contains("failure"))
        throw std::runtime_error(answer.data["failure"].get<std::string>());
    const qint64 now = steadyMicros();
    qDebug().noquote() << readLine(latestCount, previousCount, characters, readMicros,
                                   answer.data["startedAt"].get<qint64>() - handedAt,
                                   answer.data["decode"].get<qint64>(), answer.data["work"].get<qint64>(),
                                   now - answer.data["endedAt"].get<qint64>());
    co_return answer.data["result"];
}

} // namespace quorvel
