/*
 * Checks the helpers behind keyword work: cleaning a keyword field, counting source calls,
 * planning which phrases are asked for in which markets, ranking model suggestions and waiting
 * after a rate limit. The planning tests run in two steps, first picking phrases with the markets
 * they need, then grouping them into batches within given limits. The tests at the end cover moves
 * in the app tree, which return just the records whose place or kind changed. The functions are
 * called with plain values, so no store or network is needed.
 */
#include "app/core/records/app_tree.h"
#include "app/core/records/keyword_work.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

TEST(KeywordField, CleansSeparatorsSpacesAndCaseRepeats)
{
    // Parts are trimmed, runs of spaces become one, empty parts go away, and the ideographic comma
    // U+3001 separates like a normal one. "Step   Counter" then repeats "step counter" in another
    // case and is dropped.
    EXPECT_EQ(cleanKeywordField(QStringLiteral(" step counter ,pedometer,,Step   Counter\u3001walk ")),
              QStringLiteral("step counter,pedometer,walk"));
    EXPECT_EQ(cleanKeywordField(QString()), QString());
    EXPECT_EQ(cleanKeywordField(QStringLiteral(" , ,, ")), QString());
    // Of two spellings that differ in case the first one stays, as it was typed.
    EXPECT_EQ(cleanKeywordField(QStringLiteral("Walk,walk")), QStringLiteral("Walk"));
    EXPECT_EQ(cleanKeywordField(QStringLiteral("walk,Walk")), QStringLiteral("walk"));
    // The fullwidth comma U+FF0C and the Arabic comma U+060C separate as well.
    EXPECT_EQ(splitKeywordField(QStringLiteral("a\uFF0Cb\u060Cc")), (QStringList{"a", "b", "c"}));
}

TEST(SourceCallTally, CountsCallsRefusalsAndTimes)
{
    SourceCallTally tally;
    tally = addSourceCall(tally, 100ms, true, 10ms);
    tally = addSourceCall(tally, 200ms, true, 0ms);
    // Three calls are counted, two of them with the flag true; the last argument sums to 10 + 0 +
    // 5 = 15 ms and the first to 100 + 200 + 50 = 350 ms. The result has its own name so that the
    // old tally can be checked afterwards.
    const auto last = addSourceCall(tally, 50ms, false, 5ms);
    EXPECT_EQ(last, (SourceCallTally{3, 2, 15ms, 350ms}));
    EXPECT_EQ(tally.calls, 2); // the input is not changed
}

namespace {

TrackedKeyword kw(const QString &uid, const QString &phrase, const QString &market, bool muted = false)
{
    TrackedKeyword k;
    k.uid = uid;
    k.phrase = phrase;
    k.marketCode = market;
    k.muted = muted;
    return k;
}

// "beta" stands before "alpha" so that sorted results can be told from input order, and "alpha" is
// tracked in two markets so that it can share a batch.
const std::vector<TrackedKeyword> plannedKeywords = {kw("1", "beta", "us"), kw("2", "alpha", "us"),
                                                     kw("3", "gamma", "us"), kw("4", "alpha", "gb")};
const auto servesAll = [](const QString &) { return true; };

} // namespace

TEST(PhraseNumberBatches, OneMarketPerRequest)
{
    const auto picked = pickPhrasesForNumbers(plannedKeywords, false, {"us", "gb"}, servesAll, {}, {}, {});
    // These limits allow two phrases and one market in a batch. The three phrases for "us" are
    // sorted and split into two batches, and "alpha" is asked for again in "gb".
    const auto plan = groupPhraseNumberBatches(picked, {"us", "gb"}, {2, 1, 1});
    EXPECT_EQ(plan,
              (std::vector<PhraseNumberBatch>{{{"us"}, {"alpha", "beta"}}, {{"us"}, {"gamma"}}, {{"gb"}, {"alpha"}}}));
}

TEST(PhraseNumberBatches, MarketGroupsWithAPrefixFirst)
{
    const auto picked = pickPhrasesForNumbers(plannedKeywords, false, {"us", "gb"}, servesAll, {}, {}, {});
    // With two markets allowed, phrases are grouped by the markets they need: "alpha" needs both
    // and goes in one batch, while "beta" and "gamma" need "us" alone. Putting them together would
    // ask for pairs that nobody tracks.
    const auto plan = groupPhraseNumberBatches(picked, {"us", "gb"}, {2, 2, 1});
    EXPECT_EQ(plan, (std::vector<PhraseNumberBatch>{{{"us"}, {"beta", "gamma"}}, {{"us", "gb"}, {"alpha"}}}));
    // A batch counts phrases times markets: 2 x 1 + 1 x 2 = 4, which is just the number of tracked
    // keywords.
    EXPECT_EQ(countBatchPairs(plan), 4);
}

TEST(PhraseNumberBatches, PickingSkipsWhatNeedsNoNumbers)
{
    auto keywords = plannedKeywords;
    keywords.push_back(kw("5", "muted", "us", true));
    keywords.push_back(kw("6", "gone", "fr"));
    keywords.push_back(kw("7", "unserved", "de"));
    const auto serves = [](const QString &m) { return m != "de"; };
    // Four things are passed over: the muted keyword, "fr", which is not among the markets, "de",
    // which is not served, and the pair "alpha|us" named in the last argument. "alpha" therefore
    // first counts at its "gb" keyword, which puts it after "gamma".
    auto picked = pickPhrasesForNumbers(keywords, false, {"us", "gb", "de"}, serves, {}, {}, {"alpha|us"});
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0], (std::pair<QString, QStringList>{"beta", {"us"}}));
    EXPECT_EQ(picked[1].first, "gamma");
    EXPECT_EQ(picked[2], (std::pair<QString, QStringList>{"alpha", {"gb"}}));
    // With the flag true, the keywords named by uid are the ones picked, and naming one brings it
    // in even though it is muted.
    picked = pickPhrasesForNumbers(keywords, true, {"us", "gb", "de"}, serves, {"5"}, {}, {"alpha|us"});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].first, "muted");
    // Markets can be named instead of uids, which leaves the one keyword tracked in "gb".
    picked = pickPhrasesForNumbers(keywords, true, {"us", "gb"}, serves, {}, {"gb"}, {});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].second, QStringList{"gb"});
}

TEST(ModelSuggestions, OrdersExactPrefixAndContainedMatches)
{
    const std::vector<ModelEntry> models = {{"gpt-large", "Large"},
                                            {"gpt", "Base"},
                                            {"mini-gpt", "Mini"},
                                            {"other", "Has GPT inside"},
                                            {"none", "Nothing"}};
    auto ids = [](const std::vector<ModelEntry> &list) {
        QStringList out;
        for (const auto &m : list)
            out << m.id;
        return out;
    };
    // The typed text equals the current model once spaces are trimmed, so nothing is filtered out
    // and "none" stays at the end. The order is exact id, id that starts with the text, id that
    // contains it, then a match in the name.
    EXPECT_EQ(ids(modelSuggestions(models, " gpt ", "gpt")),
              (QStringList{"gpt", "gpt-large", "mini-gpt", "other", "none"}));
    // Here the typed text differs from the current model, so entries without a match are dropped.
    // Case and outer spaces do not matter.
    EXPECT_EQ(ids(modelSuggestions(models, "gpt-large", "  GPT ")),
              (QStringList{"gpt", "gpt-large", "mini-gpt", "other"}));
    // With nothing typed the list keeps its given order.
    EXPECT_EQ(ids(modelSuggestions(models, "gpt", "")), (QStringList{"gpt-large", "gpt", "mini-gpt", "other", "none"}));
    EXPECT_EQ(ids(modelSuggestions(models, "", "nothing")), QStringList{"none"});
    EXPECT_TRUE(modelSuggestions({}, "", "x").empty());
}

TEST(RateLimitWaits, BackOffThenGiveUp)
{
    // Without a wait from the server the pause grows with the attempt number, from 60 s at 0 to
    // 2400 s at 10, and then comes the end of the attempts.
    EXPECT_EQ(rateLimitWait(0, std::nullopt), 60s);
    EXPECT_EQ(rateLimitWait(1, std::nullopt), 180s);
    EXPECT_EQ(rateLimitWait(10, std::nullopt), 2400s);
    EXPECT_EQ(rateLimitWait(11, std::nullopt), std::nullopt);
    // A wait that is given replaces the computed one, but it does not buy more attempts: at 11 the
    // answer is still to give up.
    EXPECT_EQ(rateLimitWait(4, 30s), 30s);
    EXPECT_EQ(rateLimitWait(11, 30s), std::nullopt);
}

namespace {

// The since time is the same for all, so order numbers and then ids decide the places.
TrackedApp treeApp(const QString &id, qint64 order, std::optional<QString> folder = std::nullopt,
                   EAppKind kind = EAppKind::mine)
{
    TrackedApp app;
    app.id = id;
    app.order = order;
    app.folderId = folder;
    app.kind = kind;
    app.since = QDateTime::fromSecsSinceEpoch(100);
    return app;
}

QStringList placed(const std::vector<TrackedApp> &apps)
{
    QStringList out;
    for (const auto &a : apps)
        out << QStringLiteral("%1:%2:%3:%4").arg(a.id, enumName(a.kind), a.folderId.value_or("-")).arg(a.order);
    return out;
}

} // namespace

TEST(AppTree, MovesWithinAGroupRenumberOnlyWhatChanged)
{
    std::vector<TrackedApp> apps;
    for (int i = 0; i < 5; ++i)
        apps.push_back(treeApp(QStringLiteral("a%1").arg(i), i));
    const auto tree = fillAppTree(apps, {});
    const auto mine = AppGroupKey::ofKind(EAppKind::mine);
    // The target is a place in the group as it was before the move. For the app at place 2, both 2
    // (before itself) and 3 (right after itself) leave it where it is, so nothing needs to be
    // written.
    EXPECT_TRUE(moveAppInTree(tree, apps[2], mine, 2).empty());
    EXPECT_TRUE(moveAppInTree(tree, apps[2], mine, 3).empty());
    // Moving "a2" to the front shifts "a0" and "a1" by one. "a3" and "a4" keep their numbers and
    // are not returned.
    EXPECT_EQ(placed(moveAppInTree(tree, apps[2], mine, 0)),
              (QStringList{"a2:mine:-:0", "a0:mine:-:1", "a1:mine:-:2"}));
    // A place past the end means the end, and here the numbers of all five change. A negative
    // place, as below, means the front.
    EXPECT_EQ(placed(moveAppInTree(tree, apps[0], mine, 99)),
              (QStringList{"a1:mine:-:0", "a2:mine:-:1", "a3:mine:-:2", "a4:mine:-:3", "a0:mine:-:4"}));
    EXPECT_EQ(placed(moveAppInTree(tree, apps[4], mine, -3)).first(), "a4:mine:-:0");
}

TEST(AppTree, MovesBetweenFoldersAndKinds)
{
    // The ideas have gaps in their numbers (0, 2, 5). A change in that group numbers them from 0
    // again, so taking "i0" away makes "i1" 0 and "i2" 1.
    const std::vector<TrackedApp> apps = {treeApp("a0", 0, "A"),
                                          treeApp("a1", 1, "A"),
                                          treeApp("a2", 2, "A"),
                                          treeApp("b0", 0, "B", EAppKind::competitor),
                                          treeApp("i0", 0, std::nullopt, EAppKind::idea),
                                          treeApp("i1", 2, std::nullopt, EAppKind::idea),
                                          treeApp("i2", 5, std::nullopt, EAppKind::idea)};
    const auto tree = fillAppTree(apps, {{"B", "b", 1, false}, {"A", "a", 1, false}});
    EXPECT_EQ(tree.folders.front().id, "A");
    // "a1" goes behind "b0" and gets 1. In the folder it left, "a2" moves from 2 to 1, while "a0"
    // stays at 0 and is not listed. The kind does not change with the folder.
    EXPECT_EQ(placed(moveAppToGroupEnd(tree, apps[1], AppGroupKey::ofFolder("B"))),
              (QStringList{"a1:mine:B:1", "a2:mine:A:1"}));
    EXPECT_EQ(placed(takeAppOutOfFolder(tree, apps[3])), (QStringList{"b0:competitor:-:0", "a0:mine:A:0"}).mid(0, 1));
    // An app that is in no folder has nowhere to be taken out of, so there is nothing to write.
    EXPECT_TRUE(takeAppOutOfFolder(tree, apps[4]).empty());
    // An idea becomes mine at the end of the mine apps; the ideas close their gaps.
    EXPECT_EQ(placed(changeAppKind(tree, apps[4], EAppKind::mine)),
              (QStringList{"i0:mine:-:0", "i1:idea:-:0", "i2:idea:-:1"}));
    // In a folder only the kind changes.
    EXPECT_EQ(placed(changeAppKind(tree, apps[0], EAppKind::idea)), QStringList{"a0:idea:A:0"});
    EXPECT_TRUE(changeAppKind(tree, apps[0], EAppKind::mine).empty());
    // A stale copy is replaced by the tree's record.
    auto stale = apps[5];
    // The caller's copy says 40 but the tree holds 2. The move starts from the tree's record, so
    // an old copy cannot bring its order number back.
    stale.order = 40;
    EXPECT_EQ(placed(moveAppInTree(tree, stale, AppGroupKey::ofKind(EAppKind::idea), 0)),
              (QStringList{"i1:idea:-:0", "i0:idea:-:1", "i2:idea:-:2"}));
}
