// The store market picker in a shown window: what is chosen and in which order after
// clicks and keys, what the search finds, and what each way of closing gives.
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "tests/app/ui/store_widgets/picker_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Step = std::function<void(PickerHarness &)>;

// The step makers only build a closure; nothing is clicked until the case loop calls it with an
// open harness. That lets a case table list its clicks as data before any window exists.
Step tick(const char *code)
{
    // The capture copies the pointer, not the characters, so the text must outlive the step.
    // String literals do; the buffer of a temporary QString or QByteArray would not.
    return [code](PickerHarness &h) { h.tapBox(code); };
}
Step tapRow(const char *code)
{
    return [code](PickerHarness &h) { h.tapRowBelowBox(code); };
}
Step makeMain(const char *code)
{
    return [code](PickerHarness &h) { h.pressMakeMain(code); };
}
Step type(const char *text)
{
    return [text](PickerHarness &h) { h.typeQuery(text); };
}

// The unchosen rows of a list follow one another by country name.
bool restByName(const QStringList &shown, const QStringList &chosen)
{
    // A null string compares like an empty one, and no name sorts before that, so the first
    // unchosen row always passes.
    QString previous;
    for (const QString &code : shown) {
        // Chosen rows stand in the order they were picked, not by name, so they take no part in
        // the comparison and do not move the previous name.
        if (chosen.contains(code))
            continue;
        const QString name = countryDisplayName(code);
        // Only a strictly smaller name fails, so two rows with the same country name may follow
        // each other.
        if (name < previous)
            return false;
        previous = name;
    }
    return true;
}

} // namespace

TEST(StoreMarketPicker, ChoosesInOrderWithTheFirstAsMain)
{
    // The rows expected at the top may be fewer than the codes in the result, because a chosen
    // code of another store has no row here. The map of ends names only the rows worth checking,
    // not the whole list.
    struct Case
    {
        const char *name;
        QStringList initial;
        EStore store;
        std::vector<Step> steps;
        QString caption; // of the confirm button at the end
        QStringList topRows;
        std::map<QString, QString> ends;
        QStringList result;
    };
    // The result follows the order of picking, and its first code is the main one. Ticking us and
    // gb gives us, gb; making gb main moves it to the front and gives gb, us. Codes without a row
    // still count: with gp-de, us, us, zz the caption says 4, and the us row offers "Make main"
    // because gp-de holds the first place.
    const std::vector<Case> cases = {
        {"empty, us then gb",
         {},
         EStore::appStore,
         {tick("us"), tick("gb")},
         "Choose (2)",
         {"us", "gb"},
         {{"us", "main"}, {"gb", "Make main"}, {"de", ""}},
         {"us", "gb"}},
        {"gb made main",
         {},
         EStore::appStore,
         {tick("us"), tick("gb"), makeMain("gb")},
         "Choose (2)",
         {"gb", "us"},
         {{"gb", "main"}, {"us", "Make main"}},
         {"gb", "us"}},
        {"a tap beside the box flips it",
         {"de"},
         EStore::appStore,
         {tapRow("fr"), tapRow("de")},
         "Choose (1)",
         {"fr"},
         {{"fr", "main"}, {"de", ""}},
         {"fr"}},
        {"unticking the main makes the next main",
         {"us", "gb", "de"},
         EStore::appStore,
         {tick("us")},
         "Choose (2)",
         {"gb", "de"},
         {{"gb", "main"}, {"de", "Make main"}, {"us", ""}},
         {"gb", "de"}},
        {"other stores' codes and repeats stay",
         {"gp-de", "us", "us", "zz"},
         EStore::appStore,
         {},
         "Choose (4)",
         {"us"},
         {{"us", "Make main"}},
         {"gp-de", "us", "us", "zz"}},
        {"unticking a repeat drops its first place",
         {"gp-de", "us", "us"},
         EStore::appStore,
         {tick("us")},
         "Choose (2)",
         {"us"},
         {{"us", "Make main"}},
         {"gp-de", "us"}},
        {"ticked while searching",
         {"de"},
         EStore::appStore,
         {type("jap"), tick("jp")},
         "Choose (2)",
         {"jp"},
         {{"jp", "Make main"}},
         {"de", "jp"}},
        {"Google Play rows",
         {"gp-us"},
         EStore::googlePlay,
         {tick("gp-br"), makeMain("gp-br")},
         "Choose (2)",
         {"gp-br", "gp-us"},
         {{"gp-br", "main"}},
         {"gp-br", "gp-us"}},
        {"RuStore rows", {}, EStore::ruStore, {tick("rs-ru")}, "Choose (1)", {"rs-ru"}, {{"rs-ru", "main"}}, {"rs-ru"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the choice and the query of one case out of the next.
        PickerHarness h;
        // A failed assertion leaves the whole test, so later cases do not run; the expectations
        // below report and go on.
        ASSERT_TRUE(h.open(c.initial, c.store));
        EXPECT_EQ(h.layer->dialog()->title(), "Countries of Pocket Plan");
        // Checked before any step, since a click could move the focus. Keys typed right after
        // opening must reach the search field.
        EXPECT_EQ(QApplication::focusWidget(), h.picker->searchField());
        for (const Step &step : c.steps)
            step(h);
        // Read after the last step, because ticking, making main and searching can each change
        // which rows are shown and in what order.
        const QStringList shown = h.picker->shownCodes();
        // Taking the middle from 0 cuts off at the end of a shorter list, so missing rows show up
        // as a difference rather than as a read out of range.
        EXPECT_EQ(shown.mid(0, c.topRows.size()), c.topRows) << shown.join(' ').toStdString();
        EXPECT_TRUE(restByName(shown, h.picker->chosen())) << shown.join(' ').toStdString();
        // The box must agree with membership, not with the number of places: after one of two us
        // entries is dropped, us is still chosen and its box stays ticked.
        for (const QString &code : shown)
            EXPECT_EQ(h.picker->rowOf(code)->box()->isChecked(), h.picker->chosen().contains(code))
                << code.toStdString();
        for (const auto &[code, end] : c.ends)
            EXPECT_EQ(h.endOf(code), end) << code.toStdString();
        EXPECT_EQ(h.confirm()->text(), c.caption);
        EXPECT_TRUE(h.confirm()->isEnabled());
        h.press(h.confirm());
        // The outer optional says whether an answer came, the inner one whether it holds a choice.
        // Both must be looked at in that order.
        const auto answer = h.waitForAnswer();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, std::optional<QStringList>(c.result));
    }
}

TEST(StoreMarketPicker, OpenedEmptyCannotConfirmAndClosingGivesNone)
{
    struct Case
    {
        const char *name;
        QStringList initial;
        std::function<void(PickerHarness &)> close;
    };
    // Each way of closing starts from a different choice, including one emptied by the user, and
    // all of them must end in the same answer.
    const std::vector<Case> cases = {
        {"cancel", {"us"}, [](PickerHarness &h) { h.press(h.cancel()); }},
        {"Escape", {"us", "gb"}, [](PickerHarness &h) { QTest::keyClick(h.picker->searchField(), Qt::Key_Escape); }},
        // Confirm does nothing while nothing is chosen; Escape then closes.
        {"confirm while empty",
         {},
         [](PickerHarness &h) {
             EXPECT_EQ(h.confirm()->text(), "Choose (0)");
             EXPECT_FALSE(h.confirm()->isEnabled());
             h.press(h.confirm());
             // The event loop gets 20 ms to deliver an answer that the press might have caused;
             // checking at once could miss a late one.
             QTest::qWait(20);
             EXPECT_FALSE(h.answer->has_value());
             QTest::keyClick(h.picker->searchField(), Qt::Key_Escape);
         }},
        {"unticked to empty",
         {"us"},
         [](PickerHarness &h) {
             // us is the only code, so this one tap leaves nothing chosen and must disable the
             // button.
             h.tapBox("us");
             EXPECT_FALSE(h.confirm()->isEnabled());
             h.press(h.cancel());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickerHarness h;
        ASSERT_TRUE(h.open(c.initial));
        c.close(h);
        const auto answer = h.waitForAnswer();
        ASSERT_TRUE(answer.has_value());
        // None is not the same as an empty list: a caller can tell a closed picker from a
        // confirmed choice.
        EXPECT_EQ(*answer, std::nullopt);
    }
}

TEST(StoreMarketPicker, SearchFindsByCountryNameCodeAndLanguage)
{
    struct Case
    {
        const char *query;
        QStringList found;
        QStringList notFound;
        // Compares the whole list and its order. An empty list demands that nothing is shown,
        // while no value leaves the full list unchecked.
        std::optional<QStringList> exactly;
    };
    // For " US " the spaces and capitals drop out: us matches by its code, the others because
    // Australia, Austria, Belarus, Cyprus and Russia contain the letters. "Deutschland" finds
    // nothing, as country names are matched in English.
    const std::vector<Case> cases = {
        // The code must match whole; names only need to hold the letters.
        {" US ", {"us", "au", "at", "by", "cy", "ru"}, {"gb", "de", "jp"}, std::nullopt},
        {"jp", {}, {}, QStringList{"jp"}},
        {"j", {"jp", "jo"}, {"us"}, std::nullopt},
        {"GERM", {"de"}, {"us", "fr"}, std::nullopt},
        {"Deutschland", {}, {}, QStringList{}},
        {"de", {"de", "cv"}, {"jp"}, std::nullopt}, // the code, and "Cabo Verde"
        {"japanese", {}, {}, QStringList{"jp"}}, // the language
        {"   ", {"us", "gb", "jp"}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        PickerHarness h;
        // gb is chosen beforehand so that the leading place of a chosen row can be checked under a
        // search.
        ASSERT_TRUE(h.open({"gb"}));
        h.typeQuery(c.query);
        // The query keeps the text as typed, spaces and capitals included; only the matching
        // ignores them.
        EXPECT_EQ(h.picker->query(), c.query);
        const QStringList shown = h.picker->shownCodes();
        for (const QString &code : c.found)
            EXPECT_TRUE(shown.contains(code)) << code.toStdString() << " in " << shown.join(' ').toStdString();
        for (const QString &code : c.notFound)
            EXPECT_FALSE(shown.contains(code)) << code.toStdString();
        if (c.exactly) {
            EXPECT_EQ(shown, *c.exactly);
        }
        // Every shown row matches for one of the reasons, and the chosen one leads.
        const QString q = QString(c.query).trimmed().toLower();
        for (const QString &code : shown) {
            // Dereferenced without a check, so each code shown must belong to a known market.
            const Market market = *marketByCode(code);
            // Restates the matching rule apart from the picker: the country code must be equal,
            // while the names and languages need only contain the query. A blank query accepts
            // every row.
            const bool reason = q.isEmpty() || market.country == q || countryDisplayName(code).toLower().contains(q) ||
                market.name.toLower().contains(q) || marketLanguageLabel(code).toLower().contains(q) ||
                mainLanguageOfMarket(market).name.toLower().contains(q);
            EXPECT_TRUE(reason) << code.toStdString();
            EXPECT_TRUE(h.picker->rowOf(code)->isVisible()) << code.toStdString();
        }
        // A query such as "jp" filters gb out although it is chosen, so its place is checked only
        // where it is shown.
        if (shown.contains("gb")) {
            EXPECT_EQ(shown.front(), "gb");
        }
        EXPECT_TRUE(restByName(shown, {"gb"}));
        if (q.isEmpty()) {
            // The cast gives both sides the signed type of a Qt list size.
            EXPECT_EQ(shown.size(), qsizetype(marketsOfStore(EStore::appStore).size()));
        }
        // Rows a search hid are hidden, not just left out of the list.
        for (const Market &market : marketsOfStore(EStore::appStore))
            if (!shown.contains(market.code)) {
                // Relies on a filtered row still being found by its code: a search hides rows and
                // does not remove them.
                EXPECT_FALSE(h.picker->rowOf(market.code)->isVisible()) << market.code.toStdString();
            }
        // The picker is closed and its answer awaited before the harness goes at the end of the
        // round.
        QTest::keyClick(h.picker->searchField(), Qt::Key_Escape);
        h.waitForAnswer();
    }
}

TEST(MarketLabels, FlagNameAndLanguage)
{
    struct Case
    {
        const char *code;
        QString flagAndName;
        QString language;
    };
    // A flag is two regional indicator characters, one for each letter of the country code, here U
    // and S. Both us and gp-us expect it, since the store prefix has no part in the flag.
    const QString us = QString::fromUtf8("\U0001F1FA\U0001F1F8");
    const std::vector<Case> cases = {
        {"us", us + "  United States", "English"},
        {"gp-us", us + "  United States", "English"},
        {"gb", QString::fromUtf8("\U0001F1EC\U0001F1E7") + "  United Kingdom", "English"},
        {"br", QString::fromUtf8("\U0001F1E7\U0001F1F7") + "  Brazil", "Portuguese"},
        {"rs-ru", QString::fromUtf8("\U0001F1F7\U0001F1FA") + "  Russia", "Russian"},
        {"zz", "ZZ", "English"}, // not a market: no flag, the code, English
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(marketFlagAndName(c.code), c.flagAndName);
        EXPECT_EQ(marketLanguageLabel(c.code), c.language);
    }
}
