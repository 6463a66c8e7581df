/*
 * Covers how a snapshot's leading app cards are chosen and how they are stored. The first test
 * calls the selection directly with cards from the answer and from the database, and compares a
 * text form of the result for each mode. The second saves a snapshot through a scan world's engine
 * and reads the raw row back with the sqlite3 tool.
 */
#include "tests/app/keywords/scans/scan_world.h"
#include "tests/support/await_task.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

AppCard card(const QString &id, const QString &name, const QString &subtitle, std::optional<double> stars)
{
    AppCard made;
    made.id = id;
    made.name = name;
    made.subtitle = subtitle;
    made.stars = stars;
    return made;
}

// "id name/subtitle/stars" per leader, in order.
QString summary(const std::vector<AppCard> &leaders)
{
    QStringList parts;
    // Missing stars print as a dash, so they can't be mistaken for a rating of 0; 3.0 prints as 3
    // and 4.5 as 4.5.
    for (const AppCard &leader : leaders)
        parts << leader.id + " " + leader.name + "/" + leader.subtitle + "/" +
                (leader.stars ? QString::number(*leader.stars) : QString("-"));
    return parts.join(", ");
}

} // namespace

TEST(SnapshotLeaders, EachModeTakesTheCardsOfItsOrigins)
{
    // "a" came with the answer and is stored; "b" only came with the answer; "c" is
    // only stored; "d" has no card at all; "e" lies past the leader count.
    const QStringList ranking{"a", "b", "c", "d", "e"};
    const QHash<QString, AppCard> answer{{"a", card("a", "Answer A", "answer sub", std::nullopt)},
                                         {"b", card("b", "Answer B", "", 3.0)},
                                         {"e", card("e", "Answer E", "", 1.0)}};
    const QHash<QString, AppCard> stored{{"a", card("a", "Stored A", "stored sub", 4.5)},
                                         {"c", card("c", "Stored C", "", 2.0)},
                                         {"e", card("e", "Stored E", "", 1.0)}};
    struct Case
    {
        CardsMode mode;
        bool answerSubtitles;
        QString leaders;
    };
    const QList<Case> cases = {
        {CardsMode::all, true, "a Answer A/answer sub/-, b Answer B//3"},
        // The answer's name wins, the stored card brings stars and, when the answer has
        // no subtitles, the subtitle.
        {CardsMode::mixed, false, "a Answer A/stored sub/4.5, b Answer B//3, c Stored C//2"},
        {CardsMode::mixed, true, "a Answer A/answer sub/4.5, b Answer B//3, c Stored C//2"},
        {CardsMode::ids, false, "a Stored A/stored sub/4.5, b Answer B//3, c Stored C//2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The limit of 4 counts places in the ranking, not cards found. With stored cards in use,
        // "d" fills the fourth place without a card, so three leaders come out and "e" is not
        // moved up, although both origins know it.
        EXPECT_EQ(summary(snapshotLeaders(ranking, 4, c.mode, answer, c.answerSubtitles, stored)).toStdString(),
                  c.leaders.toStdString());
    }
}

TEST(SnapshotLeaders, AStoredSnapshotKeepsIconsOnlyForItsFirstTenLeaders)
{
    ScanWorld world;
    SearchSnapshot snapshot;
    snapshot.phrase = "chess";
    snapshot.marketCode = "us";
    snapshot.day = "2024-05-01";
    snapshot.source = "python-store";
    snapshot.takenAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    // Twelve leaders put index 9 as the last one inside the limit and leave 10 and 11 beyond it.
    for (int i = 0; i < 12; ++i) {
        AppCard leader = card(QString::number(i), "App", "", std::nullopt);
        leader.iconUrl = QString("https://icons/%1.png").arg(i);
        snapshot.ranking << leader.id;
        snapshot.leaders.push_back(leader);
    }
    awaitTask(world.engine->search().saveSnapshot(snapshot));
    QProcess cli;
    // Reading the file with a separate process shows the JSON as stored, which decoding could
    // hide. The test needs sqlite3 on the PATH. json_type gives SQL NULL only when the path is
    // absent (a JSON null would give the text "null"), so each 1 proves that the key was left out.
    // The tool joins columns with a bar.
    cli.start("sqlite3",
              {world.home.filePath("db.sqlite"),
               "SELECT json_array_length(leaders), json_extract(leaders, '$[9].i'), "
               "json_type(leaders, '$[10].i') IS NULL, json_type(leaders, '$[11].i') IS NULL FROM "
               "d_b_snapshot_items"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()).trimmed().toStdString(), "12|https://icons/9.png|1|1");
}
