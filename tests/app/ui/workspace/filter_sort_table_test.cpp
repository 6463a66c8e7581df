// The keywords page of the heavy user's app (7,500 rows) through a table of filter and order
// changes made by real clicks on the page's quick-filter chips, the filter strip's
// drop-downs (the whole-number dialog typed into), the market chips and the sort menu; after
// each, the shown rows, the groups and the table's lines in view are what
// tests/tools/workspace_rows.py works out from keyword_table_probe's rows of the same file.
#include "app/keywords/numbers/verdict_look.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/count_chip.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/filter_chips_row.h"
#include "app/ui/keywords/keyword_insights_strip.h"
#include "app/ui/keywords/keyword_sort_menu.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/workspace/workspace_header.h"
#include "tests/app/ui/workspace/heavy_page_world.h"

#include <QJsonDocument>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QJsonObject jsonOf(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The line of the open menu whose text starts with the label.
MenuEntryRow *menuRowStartingWith(QWidget *window, const QString &label)
{
    return openMenuRowWhere(window, [&](const MenuEntry &entry) { return entry.text.startsWith(label); });
}

struct Page
{
    HeavyPageWorld p;

    QWidget *window() { return p.window.widget(); }
    FilterChipsRow *strip() { return p.keywords()->findChild<FilterChipsRow *>(); }
    QWidget *chip(const QString &name)
    {
        auto *insights = p.keywords()->findChild<KeywordInsightsStrip *>();
        if (!insights)
            return nullptr;
        for (CountChip *chip : insights->chips())
            if (chip->objectName() == name)
                return chip;
        return nullptr;
    }
    // Clicks the pill open (unless its menu is open), then the line starting with the label;
    // the menu closes, or, as the verdict menu does, stays open for more: then Escape
    // closes it.
    bool pick(QWidget *pill, const QString &label, QWidget *in = nullptr)
    {
        if (!pill)
            return false;
        const auto window = [&] { return in ? in : this->window(); };
        if (!MenuLayer::openIn(window())) {
            p.click(pill);
            if (!spinUntil([&] { return MenuLayer::openIn(window()) != nullptr; }))
                return false;
        }
        MenuEntryRow *row = menuRowStartingWith(window(), label);
        if (!row)
            return false;
        p.click(row);
        p.settle();
        if (MenuLayer *menu = MenuLayer::openIn(window()))
            QTest::keyClick(menu, Qt::Key_Escape);
        return spinUntil([&] { return MenuLayer::openIn(window()) == nullptr; });
    }
    // Types the number into the open whole-number dialog and presses Enter.
    bool answer(const QString &digits)
    {
        if (!spinUntil([&] { return DialogLayer::openIn(window()) != nullptr; }))
            return false;
        auto *field = DialogLayer::openIn(window())->findChild<TextField *>("numberField");
        if (!field)
            return false;
        field->selectAll();
        QTest::keyClicks(field, digits);
        QTest::keyClick(field, Qt::Key_Return);
        return spinUntil([&] { return DialogLayer::openIn(window()) == nullptr; });
    }
    PagePill *pill(const QString &name) { return strip() ? qobject_cast<PagePill *>(strip()->piece(name)) : nullptr; }
    bool typeSearch(const QString &text)
    {
        QLineEdit *field = p.keywords()->searchField();
        if (!field)
            return false;
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        p.settle();
        return field->text() == text;
    }
};

// Empty when the lists are equal; else where they first differ.
std::string firstDifference(const QStringList &shown, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::max(shown.size(), expected.size()); ++i) {
        const QString a = shown.value(i, QStringLiteral("(none)"));
        const QString b = expected.value(i, QStringLiteral("(none)"));
        if (a != b)
            return QStringLiteral("at %1 of %2/%3: shown %4, expected %5")
                .arg(i)
                .arg(shown.size())
                .arg(expected.size())
                .arg(a, b)
                .toStdString();
    }
    return {};
}

// Clicks the widget when it is there.
bool tap(HeavyPageWorld &p, QWidget *widget)
{
    if (!widget)
        return false;
    p.click(widget);
    return true;
}

QString verdictLabel(EStance verdict)
{
    return verdictIconAndLabel(verdict).label + QStringLiteral(" · ");
}

TEST(KeywordsPageRows, EveryFilterAndOrderShowsTheRowsTheRulesGive)
{
    Page page;
    ASSERT_TRUE(page.p.open());
    HeavyPageWorld &p = page.p;
    // The sort menu in a window of its own beside the page: the page's toolbar does not
    // carry it yet.
    ThemedWindow sortWindow(true, false);
    ASSERT_TRUE(sortWindow.show(QSize(320, 420)));
    auto *sortMenu = new KeywordSortMenu(p.controller->keywords(), {}, sortWindow.widget());
    sortMenu->move(10, 10);
    sortMenu->show();
    const auto sortBy = [&](const QString &column) {
        sortMenu->rebuild();
        return page.pick(sortMenu->pill(), column, sortWindow.widget());
    };
    // The filter strip open, by its button.
    p.click(p.keywords()->filtersButton()->pill());
    p.settle();
    ASSERT_TRUE(page.strip() && page.strip()->isOpen());

    struct Step
    {
        const char *name;
        std::function<bool()> act;
        const char *rules; // the case for the rows script
    };
    const Step steps[] = {
        {"the left-the-top chip", [&] { return tap(p, page.chip("leftTop")); },
         R"({"filters": {"change": "leftTop"}})"},
        {"the same chip again", [&] { return tap(p, page.chip("leftTop")); }, R"({})"},
        {"push and hold in the verdict drop-down",
         [&] {
             return page.pick(page.pill("verdict"), verdictLabel(EStance::push)) &&
                 page.pick(page.pill("verdict"), verdictLabel(EStance::hold));
         },
         R"({"filters": {"verdicts": ["push", "hold"]}})"},
        {"the push chip over {push, hold}", [&] { return tap(p, page.chip("push")); },
         R"({"filters": {"verdicts": ["push"]}})"},
        {"a rank chip after a verdict chip", [&] { return tap(p, page.chip("down")); },
         R"({"filters": {"change": "down"}})"},
        {"reset", [&] { return tap(p, page.strip()->piece("reset")); }, R"({})"},
        {"up to 12, typed", [&] { return page.pick(page.pill("rank"), "Up to #") && page.answer("12"); },
         R"({"filters": {"rank": "upTo", "upToRank": 12}})"},
        {"any place", [&] { return page.pick(page.pill("rank"), "Any place"); }, R"({})"},
        {"volume 33, typed", [&] { return page.pick(page.pill("volume"), "Own") && page.answer("33"); },
         R"({"filters": {"minVolume": 33}})"},
        {"volume 0, typed, clears it", [&] { return page.pick(page.pill("volume"), "Own") && page.answer("0"); },
         R"({})"},
        {"difficulty up to 60", [&] { return page.pick(page.pill("difficulty"), "Up to 60"); },
         R"({"filters": {"maxDifficulty": 60}})"},
        {"difficulty 100, typed, clears it",
         [&] { return page.pick(page.pill("difficulty"), "Own") && page.answer("100"); }, R"({})"},
        {"brands only", [&] { return page.pick(page.pill("brand"), brandFilterLabel(EBrandFilter::only)); },
         R"({"filters": {"brand": "only"}})"},
        {"brands only in a country without brand phrases",
         [&] {
             // The drop-down stays while its filter is on, its "only" line counting 0.
             return tap(p, p.page->header()->marketChip("jp")) && (p.settle(), page.pill("brand")) &&
                 page.pick(page.pill("brand"), brandFilterLabel(EBrandFilter::only) + QStringLiteral(" · 0"));
         },
         R"({"market": "jp", "filters": {"brand": "only"}})"},
        {"every country again, filters reset",
         [&] {
             p.click(p.page->header()->allMarketsChip());
             p.settle();
             return tap(p, page.strip()->piece("reset"));
         },
         R"({})"},
        {"recipe with a verdict",
         [&] {
             bool a = page.typeSearch("recipe");
             return a && page.pick(page.pill("verdict"), verdictLabel(EStance::hard));
         },
         R"({"filters": {"search": "recipe", "verdicts": ["hard"]}})"},
        {"the hidden view with the text",
         [&] {
             p.click(page.strip()->piece("reset"));
             p.settle();
             return tap(p, page.strip()->piece("hidden"));
         },
         R"({"filters": {"search": "recipe", "showHidden": true}})"},
        {"out of the hidden view, the text cleared",
         [&] { return tap(p, page.strip()->piece("hidden")) && page.typeSearch(QString()); }, R"({})"},
        {"rank", [&] { return sortBy("Rank"); }, R"({"sort": {"key": "rank", "ascending": true}})"},
        {"rank again, descending", [&] { return sortBy("Rank"); }, R"({"sort": {"key": "rank", "ascending": false}})"},
        {"move", [&] { return sortBy("Move"); }, R"({"sort": {"key": "change", "ascending": false}})"},
        {"keyword", [&] { return sortBy("Keyword"); }, R"({"sort": {"key": "keyword", "ascending": true}})"},
        {"keyword twice", [&] { return sortBy("Keyword"); }, R"({"sort": {"key": "keyword", "ascending": false}})"},
        {"country", [&] { return sortBy("Country"); }, R"({"sort": {"key": "market", "ascending": true}})"},
        {"verdict", [&] { return sortBy("Verdict"); }, R"({"sort": {"key": "verdict", "ascending": true}})"},
        {"starred first off", [&] { return sortBy("Starred first"); },
         R"({"sort": {"key": "verdict", "ascending": true, "favoritesFirst": false}})"},
        {"one country", [&] { return tap(p, p.page->header()->marketChip("de")); },
         R"({"market": "de", "sort": {"key": "verdict", "ascending": true, "favoritesFirst": false}})"},
        {"every country", [&] { return tap(p, p.page->header()->allMarketsChip()); },
         R"({"sort": {"key": "verdict", "ascending": true, "favoritesFirst": false}})"},
    };
    const std::map<std::string, qsizetype> seedCounts = {
        {"brands only in a country without brand phrases", 0},
        {"the hidden view with the text", 6},
        {"every country", 7500 - 247}, // the seed hides 247 rows
    };
    QJsonArray cases;
    for (const Step &step : steps) {
        QJsonObject rules = jsonOf(step.rules);
        rules.insert(QStringLiteral("name"), QString::fromUtf8(step.name));
        cases.append(rules);
    }
    const QJsonArray answers = p.workOut(cases);
    ASSERT_EQ(answers.size(), cases.size());

    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        ASSERT_TRUE(steps[i].act());
        p.settle();
        const ShownRows shown = p.productRows();
        const ShownRows expected =
            HeavyPageWorld::scriptRows(answers[qsizetype(i)].toObject(), int(shown.lines.size()));
        const qsizetype allLines = answers[qsizetype(i)].toObject()["lines"].toArray().size();
        EXPECT_EQ(firstDifference(shown.shown, expected.shown), "");
        // Where the seed says how many rows there are, the script agrees.
        if (const auto known = seedCounts.find(steps[i].name); known != seedCounts.end())
            EXPECT_EQ(expected.shown.size(), known->second);
        EXPECT_EQ(firstDifference(shown.groups, expected.groups), "");
        // The lines in view: as many as fit (at least ten in 800 px), or every line.
        EXPECT_GE(shown.lines.size(), std::min<qsizetype>(allLines, 10));
        EXPECT_EQ(firstDifference(shown.lines, expected.lines), "");
    }
}

} // namespace
