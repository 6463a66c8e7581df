/*
 * Checks the steps that turn a pair of places into a notice, without a database or an event loop.
 * A move is first given a kind under the user's settings, or none if it does not count. Changes
 * are then sorted, and the sorted batch becomes a title, a summary, a limited number of lines and
 * a JSON payload. The last test follows the notice into the form the platform runner receives.
 */
#include "app/keywords/notices/rank_change_classify.h"
#include "app/keywords/notices/rank_notice_text.h"
#include "app/texts/english_translations.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;

namespace {

// Stands for an app that is not in the ranking on that day.
constexpr std::optional<int> none = std::nullopt;

// The kind is set by hand rather than worked out from the places, so the sorting and text tests do
// not depend on the classifier.
ScanRankChange change(const QString &phrase, std::optional<int> before, std::optional<int> after, RankChangeKind kind,
                      const QString &market = QStringLiteral("us"))
{
    return ScanRankChange{phrase, market, before, after, kind};
}

// The name mixes an ampersand, quotes and Hebrew letters, to show that the title carries it
// unchanged.
AppRankChanges batchOf(std::vector<ScanRankChange> changes)
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Tides & \"Moons\" \u05E9\u05DC\u05D5\u05DD");
    app.storeId = QStringLiteral("id1");
    return AppRankChanges{std::move(changes), app};
}

const QDateTime quarterPastEight{QDate(2026, 3, 2), QTime(8, 15)};

} // namespace

TEST(ClassifyRankChange, WorkedMovesUnderEachSetting)
{
    // The values are, in order, the top 3 switch, the smallest shift that counts (empty turns
    // shifts off) and the bound within which shifts count.
    const RankNoticeSettings defaults;
    const RankNoticeSettings top3Off{false, 10, 30};
    const RankNoticeSettings shiftOff{true, std::nullopt, 30};
    struct Case
    {
        const char *name;
        RankNoticeSettings settings;
        std::optional<int> before;
        std::optional<int> after;
        std::optional<RankChangeKind> kind;
    };
    // Crossing a limit wins over the size of the move, and the top 3 over the top 10: 12 to 2
    // crosses both and is top3In. Otherwise the shift decides: 4 to 9 is five places, under the
    // ten needed, while 25 to 14 is eleven. 45 to 33 is twelve places but neither end is within
    // 30. Appearing or vanishing counts if the one known place is within the bound, so 29 does and
    // 31 does not.
    const std::vector<Case> cases{
        {"enters the top 10 from outside", defaults, none, 7, RankChangeKind::top10In},
        {"enters the top 3 from beyond 10", defaults, 12, 2, RankChangeKind::top3In},
        {"leaves the top 10", defaults, 8, 15, RankChangeKind::top10Out},
        {"vanishes from the top 10", defaults, 9, none, RankChangeKind::top10Out},
        {"climbs into the top 3 within the top 10", defaults, 6, 2, RankChangeKind::top3In},
        {"drops out of the top 3", defaults, 2, 5, RankChangeKind::top3Out},
        {"five places is less than the shift", defaults, 4, 9, std::nullopt},
        {"eleven places up", defaults, 25, 14, RankChangeKind::up},
        {"eleven places down", defaults, 14, 25, RankChangeKind::down},
        {"both beyond the bound", defaults, 45, 33, std::nullopt},
        {"appears within the bound", defaults, none, 28, RankChangeKind::up},
        {"vanishes from within the bound", defaults, 29, none, RankChangeKind::down},
        {"vanishes from beyond the bound", defaults, 31, none, std::nullopt},
        {"same place", defaults, 5, 5, std::nullopt},
        {"absent from both", defaults, none, none, std::nullopt},
        {"top 3 off: 12 to 2 is a top-10 entry", top3Off, 12, 2, RankChangeKind::top10In},
        {"top 3 off: 6 to 2 is only a shift", top3Off, 6, 2, std::nullopt},
        {"top 3 off: 2 to 5 is only a shift", top3Off, 2, 5, std::nullopt},
        {"shift off: no move from 25 to 14", shiftOff, 25, 14, std::nullopt},
        {"shift off: appearing within 30 says nothing", shiftOff, none, 28, std::nullopt},
        {"shift off: top-10 entries stay", shiftOff, none, 7, RankChangeKind::top10In},
        {"shift off: top-3 exits stay", shiftOff, 2, 5, RankChangeKind::top3Out},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyRankChange(c.settings, c.before, c.after), c.kind) << c.name;
}

TEST(RankNoticeText, SortsByKindThenMoveSizeThenKey)
{
    // The input is out of order on purpose. Entry c has no earlier place and so goes before b,
    // which moved twelve places. The three upward moves are ten places each, so only their keys
    // separate them, and "a|gb" comes before "a|us".
    const auto sorted = sortedScanChanges({
        change("b", 20, 8, RankChangeKind::top10In),
        change("z", 40, 30, RankChangeKind::up),
        change("a", 30, 20, RankChangeKind::up),
        change("c", none, 9, RankChangeKind::top10In),
        change("a", 30, 20, RankChangeKind::up, "gb"),
        change("d", 2, 4, RankChangeKind::top3Out),
    });
    QStringList order;
    for (const auto &c : sorted)
        order << joinSortKey(c.phrase, c.market);
    // An entry from outside the results before a move between places; equal moves by key.
    EXPECT_EQ(order, QStringList({"d|us", "c|us", "b|us", "a|gb", "a|us", "z|us"}));
}

TEST(RankNoticeText, SummaryGroupsOnlyTheKindsPresent)
{
    const texts::EnglishTranslations english;
    const auto notice = buildRankNotice(
        batchOf({change("one", 5, 2, RankChangeKind::top3In), change("two", 12, 1, RankChangeKind::top3In),
                 change("three", 2, 7, RankChangeKind::top3Out), change("four", 40, 29, RankChangeKind::up)}),
        quarterPastEight, english);
    // Two entries into the top 3 and one exit give the first group, and the climb from 40 to 29
    // gives the second. There is no top 10 group and no down count for moves, as nothing falls
    // there.
    EXPECT_EQ(notice.summary, QStringLiteral("Top 3: \u21912 \u21931 \u00B7 Moves: \u21911"));
    EXPECT_EQ(notice.title, QStringLiteral("Tides & \"Moons\" \u05E9\u05DC\u05D5\u05DD"));
    // Both "one" and "two" enter the top 3, but "two" climbed eleven places against three, so it
    // leads.
    EXPECT_EQ(notice.lines.split('\n').first(), QStringLiteral("\u2191 two (United States): 12 \u2192 1"));
}

TEST(RankNoticeText, EightLinesThenOneForTheRestWhilePayloadKeysListAll)
{
    const texts::EnglishTranslations english;
    struct Case
    {
        int changes;
        int lines;
        QString lastLine;
    };
    // Twelve changes give eight lines plus one that counts the other four. Exactly eight need no
    // such line, so the last one is a real change: p7, which stood at 11 + 7 = 18.
    const std::vector<Case> cases{
        {12, 9, QStringLiteral("and 4 more")},
        {8, 8, QStringLiteral("\u2193 p7 (United States): 18 \u2192 not in results")},
        {1, 1, QStringLiteral("\u2193 p0 (United States): 11 \u2192 not in results")},
    };
    for (const Case &c : cases) {
        std::vector<ScanRankChange> changes;
        for (int i = 0; i < c.changes; ++i)
            changes.push_back(change(QStringLiteral("p%1").arg(i), 11 + i, none, RankChangeKind::down));
        const auto notice = buildRankNotice(batchOf(changes), quarterPastEight, english);
        const QStringList lines = notice.lines.split('\n');
        EXPECT_EQ(lines.size(), c.lines) << c.changes;
        EXPECT_EQ(lines.last(), c.lastLine) << c.changes;

        // The ordered parser keeps keys as they were written, so the first-key check below really
        // tests the order in the text.
        const auto payload = nlohmann::ordered_json::parse(notice.payload.toStdString());
        ASSERT_EQ(payload.size(), 3u);
        EXPECT_EQ(payload.begin().key(), "app");
        EXPECT_EQ(payload["app"], "a1");
        EXPECT_EQ(payload["label"], "Notification \u00B7 08:15");
        ASSERT_EQ(payload["keys"].size(), size_t(c.changes));
        // Moves out of the results are all of one size, so the keys come in text order.
        std::vector<std::string> expected;
        for (int i = 0; i < c.changes; ++i)
            expected.push_back(QStringLiteral("p%1|us").arg(i).toStdString());
        // Text order puts p10 and p11 before p2, so the list built by number has to be sorted
        // before comparing.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(payload["keys"].get<std::vector<std::string>>(), expected);
    }
}

TEST(RankNoticeText, TheRunnerGetsSummaryAndLinesAsOneText)
{
    const texts::EnglishTranslations english;
    // The Arabic phrase and the ampersand must arrive as they are, and the Google Play market code
    // must show as a plain country name.
    const auto notice = buildRankNotice(batchOf({change("\u0645\u0631\u062D\u0628\u0627 & co", none, 3,
                                                        RankChangeKind::top3In, QStringLiteral("gp-de"))}),
                                        quarterPastEight, english);
    const SystemNotice sent = systemNoticeOf(notice);
    // The summary and the change lines travel as two fields and are joined by a line break.
    EXPECT_EQ(notifyText(sent.firstLine, sent.secondLine),
              QStringLiteral("Top 3: \u21911\n\u2191 \u0645\u0631\u062D\u0628\u0627 & co (Germany): not in results "
                             "\u2192 3"));
    EXPECT_EQ(sent.payload, notice.payload);
}
