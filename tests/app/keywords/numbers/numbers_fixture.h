/*
 * Builds inputs for tests of the built-in numbers and runs the computation on them. App cards are
 * gathered into a Snapshot, and numbersOf hands that snapshot with a set of rules to
 * computeBuiltInNumbers. The snapshots come from two places: a fixed table of searches with the
 * range their number must fall in, and a generator that draws searches from a seed. The functions
 * are inline and keep no state between calls, so several test files can include the header.
 */
#pragma once

#include "app/keywords/numbers/builtin_kit.h"
#include "app/core/records/number_records.h"
#include "app/keywords/numbers/builtin_numbers.h"

#include <random>

namespace quorvel::test {

// The rules of the shipped kit with the default bars.
inline VerdictRules shippedRules()
{
    return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
}

// An install count left out stays unset, which is a different input from 0; ratings has no such
// state and must be given.
inline AppCard cardOf(const QString &id, const QString &name, qint64 ratings, std::optional<qint64> installs = {},
                      std::optional<qint64> installsBelow = {}, const QString &subtitle = {})
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.subtitle = subtitle;
    card.ratings = ratings;
    card.installs = installs;
    card.installsBelow = installsBelow;
    return card;
}

// A source's stored number of a phrase.
inline PhraseNumber phraseNumberOf(const QString &source, const QString &market, const QString &phrase,
                                   const QString &day, std::optional<qint64> volume,
                                   std::optional<qint64> difficulty = {})
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = market;
    number.phrase = phrase;
    number.day = day;
    number.volume = volume;
    number.difficulty = difficulty;
    return number;
}

// One hand-made or seeded search: leaders, ranking and who asks.
struct Snapshot
{
    Snapshot() = default;
    // The default arguments repeat the defaults of the members below, so both must change
    // together.
    Snapshot(QString phrase, std::vector<AppCard> leaders, QStringList ranking = {}, EStore store = EStore::appStore,
             std::optional<QString> ownStoreId = {}, double marketScale = 1)
        : phrase(std::move(phrase))
        , leaders(std::move(leaders))
        , ranking(std::move(ranking))
        , store(store)
        , ownStoreId(std::move(ownStoreId))
        , marketScale(marketScale)
    {}

    QString phrase;
    std::vector<AppCard> leaders;
    QStringList ranking; // the leaders' ids when empty
    EStore store = EStore::appStore;
    std::optional<QString> ownStoreId;
    double marketScale = 1;
};

inline BuiltInNumbers numbersOf(const Snapshot &s, const VerdictRules &rules)
{
    // A cache made anew for the call keeps the phrase matches of one snapshot from reaching the
    // next.
    PhraseMatchCache cache;
    QStringList ranking = s.ranking;
    // An empty ranking stands for the leaders in their own order. A test that wants a ranking
    // holding none of the leaders must therefore put some other id in it.
    if (ranking.isEmpty())
        for (const AppCard &card : s.leaders)
            ranking << card.id;
    return computeBuiltInNumbers(cache, s.leaders, s.ownStoreId, s.phrase, ranking, s.store, s.marketScale, rules);
}

// Ten results, all titled `name`, each of `size` ratings (or installs).
inline std::vector<AppCard> tenOf(const QString &name, qint64 size, EStore store)
{
    std::vector<AppCard> cards;
    // The size goes into ratings for the App Store, and into installs with ratings at 0 for the
    // other stores. The ids run from 0 to 9, so no card repeats another.
    for (int i = 0; i < 10; ++i)
        cards.push_back(store == EStore::appStore ? cardOf(QString::number(i), name, size)
                                                  : cardOf(QString::number(i), name, 0, size));
    return cards;
}

// One result holding the phrase among nine that do not.
inline std::vector<AppCard> oneAmongUnrelated(const QString &name)
{
    // The matching card comes first, so it also heads the ranking that numbersOf derives from the
    // cards. Its id is a word and cannot meet the ids 0 to 8 of the others.
    std::vector<AppCard> cards{cardOf("lead", name, 1'000'000)};
    for (int i = 0; i < 9; ++i)
        cards.push_back(cardOf(QString::number(i), "Weather radar " + QString::number(i), 20'000));
    return cards;
}

// A search the calibration is tuned on, and the range its number must fall in.
struct CalibrationAnchor
{
    const char *what;
    Snapshot snapshot;
    bool volume; // else difficulty
    // Both ends are accepted values: the App Store tops of 0 use 0 and 0, which leaves one number
    // that passes.
    int low;
    int high;
};

inline std::vector<CalibrationAnchor> calibrationAnchors()
{
    // The volume anchors use titles that hold the phrase. The difficulty anchors title all ten
    // cards x and vary the store and the size.
    const QString phrase = "chess clock";
    return {
        {"ten exact titles of 500,000", {phrase, tenOf("Chess Clock", 500'000, EStore::appStore)}, true, 90, 100},
        {"ten exact titles of 50", {phrase, tenOf("Chess Clock", 50, EStore::appStore)}, true, 0, 25},
        {"one exact title of 1,000,000", {phrase, oneAmongUnrelated("Chess Clock")}, true, 60, 100},
        {"App Store tops of 0", {phrase, tenOf("x", 0, EStore::appStore)}, false, 0, 0},
        {"App Store tops of 1,000", {phrase, tenOf("x", 1'000, EStore::appStore)}, false, 25, 50},
        {"App Store tops of 100,000", {phrase, tenOf("x", 100'000, EStore::appStore)}, false, 70, 90},
        {"Google Play tops of 10,000",
         {phrase, tenOf("x", 10'000, EStore::googlePlay), {}, EStore::googlePlay},
         false,
         0,
         30},
        {"Google Play tops of 10,000,000",
         {phrase, tenOf("x", 10'000'000, EStore::googlePlay), {}, EStore::googlePlay},
         false,
         75,
         100},
        {"RuStore tops of 1,000", {phrase, tenOf("x", 1'000, EStore::ruStore), {}, EStore::ruStore}, false, 0, 30},
        {"RuStore tops of 1,000,000",
         {phrase, tenOf("x", 1'000'000, EStore::ruStore), {}, EStore::ruStore},
         false,
         70,
         100},
    };
}

// Searches drawn from a seed: titles from a few words (the phrase's among them),
// sizes over six orders, installs missing or ranged, repeated ids, rankings
// that miss some leaders, own apps and market scales of every kind.
inline std::vector<Snapshot> seededSnapshots(EStore store, int count, unsigned seed)
{
    // One generator feeds the draws in sequence, so adding, removing or moving a draw changes what
    // follows it for the same seed. The standard does not fix how the distributions work, so
    // another standard library can draw other searches from that seed.
    std::mt19937 random(seed);
    const QStringList words{"chess", "clock", "puzzle", "the", "free", "game", "chesses", "timer", "pro", "blitz"};
    const QStringList phrases{"chess clock", "chess", "puzzle game", "the free", "blitz timer pro"};
    // Gives 0 to below - 1, so below must be at least 1.
    auto pick = [&](int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random)); };
    std::vector<Snapshot> out;
    for (int n = 0; n < count; ++n) {
        Snapshot s;
        s.store = store;
        s.phrase = phrases[pick(int(phrases.size()))];
        const int leaders = pick(16);
        for (int i = 0; i < leaders; ++i) {
            QStringList title;
            // The start value is drawn once, giving one to four words; a word can come twice.
            for (int w = pick(4) + 1; w > 0; --w)
                title << words[pick(int(words.size()))];
            if (pick(4) == 0)
                title = QStringList{s.phrase};
            // About a third of the ids come from 0 to 7 and so collide now and then. The rest are
            // unique, since i stays below 20: n = 2 and i = 3 give 143.
            const QString id = QString::number(pick(3) == 0 ? pick(8) : 100 + n * 20 + i);
            const qint64 size = qint64(std::pow(10.0, std::uniform_real_distribution<double>(0, 7)(random)));
            std::optional<qint64> installs;
            std::optional<qint64> below;
            // Four in five cards get an install count, and about a tenth of those counts are -1,
            // so negative input is covered too.
            if (pick(5) != 0)
                installs = pick(10) == 0 ? -1 : size;
            // A third of the cards get an upper bound: 0 in a quarter of them, otherwise one to
            // five times the size.
            if (pick(3) == 0)
                below = pick(4) == 0 ? 0 : size * (pick(5) + 1);
            s.leaders.push_back(cardOf(id, title.join(' '), pick(10) == 0 ? -5 : size, installs, below,
                                       pick(2) ? words[pick(int(words.size()))] + " " + s.phrase : QString()));
        }
        // Prepending turns the leaders' order round, and about one leader in six is left out.
        for (const AppCard &card : s.leaders)
            if (pick(6) != 0)
                s.ranking.prepend(card.id);
        // numbersOf would fill an empty ranking with the leaders' ids. This entry matches no
        // leader and keeps the ranking from being empty.
        if (s.ranking.isEmpty())
            s.ranking << QStringLiteral("none");
        // The count is tested first because pick(0) would ask for an empty range.
        if (leaders > 0 && pick(2) == 0)
            s.ownStoreId = s.leaders[size_t(pick(leaders))].id;
        const double scales[] = {1, 0.3, 2.5, 0, -1};
        s.marketScale = scales[pick(5)];
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace quorvel::test
