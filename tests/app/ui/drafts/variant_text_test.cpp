/*
 * Checks how chosen draft variants become plain text for export and which messages go with it. A
 * plan holds groups, each with one or more variant options, and the picks map a group's index to
 * the index of an option in it. From groups and picks come either the pairs to export or an error,
 * and the joined text has one block per group, opened by that group's heading. The same heading
 * names the group in the error. Headings and messages depend on the current application language,
 * so tests that need Russian set it for a scope.
 */
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/variant_text.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/app/ui/drafts/drafts_export_world.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(VariantTextLines, EachStoreGivesItsFields)
{
    // The line break inside the text shows that a description starts on the line below its label
    // and keeps its own breaks, while the other fields stay on their label's line.
    const QString text = QStringLiteral("Line one\nLine two");
    struct Case
    {
        const char *name;
        EStore store;
        DraftVariant variant;
        QString expected;
    };
    // The phrases are a stand-by for a missing description: the first case has both and prints
    // only the description, the RuStore case has phrases alone and joins them with commas, and
    // with neither the line is left out.
    const std::vector<Case> cases{
        {"Google Play with a description: no phrases line", EStore::googlePlay,
         exportVariant("g1", "Habit", "Daily", {}, text, {"habit", "streak"}),
         "Title: Habit\nShort description: Daily\nFull description:\nLine one\nLine two"},
        {"Google Play without description and phrases: two lines", EStore::googlePlay,
         exportVariant("g2", "Habit", "Daily"), "Title: Habit\nShort description: Daily"},
        {"RuStore without description: the phrases joined", EStore::ruStore,
         exportVariant("r1", "Habit", "Daily", {}, std::nullopt, {"habit", "streak"}),
         "Name: Habit\nShort description: Daily\nFor the description: habit, streak"},
        {"App Store with a description: four parts", EStore::appStore,
         exportVariant("a1", "Habit", "Daily", "habit,streak", text),
         "Name: Habit\nSubtitle: Daily\nKeywords: habit,streak\nDescription:\nLine one\nLine two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The labels must be taken for the same store as the lines, since the first field is
        // "Title" on Google Play and "Name" in the other two.
        EXPECT_EQ(variantTextLines(c.variant, c.store, variantTextLabels(c.store)), c.expected);
    }
}

TEST(ChosenVariantsText, BlocksApartByOneEmptyLine)
{
    const ChosenExportPlan plan = twoGroupPlan();
    // Only the group at index 1 has a choice to make, and its option 1 is picked. The group at
    // index 0 has a single option and needs no entry.
    const QString text = chosenVariantsText(plan.groups, {{1, 1}});
    // Splitting on a double line break finds the blocks only because no field in the plan contains
    // an empty line. A second empty line between blocks would leave a break at the start of
    // blocks[1] and fail the startsWith check below.
    const QStringList blocks = text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0],
              "App Store · English (US), en-US — United States\n"
              "Name: Habit Pal\nSubtitle: Daily streaks\nKeywords: habit,streak\nDescription:\n"
              "Build habits.\nKeep them.");
    EXPECT_TRUE(blocks[1].startsWith(exportGroupHeading(plan.groups[1]) + "\nName: Habit Two\n"));
    EXPECT_FALSE(text.endsWith('\n'));
}

TEST(ExportPicks, ResolveOrRefuseWithATranslatedError)
{
    const ChosenExportPlan plan = twoGroupPlan();
    const std::vector<LocalizationGroup> single{plan.groups[0]};
    struct Case
    {
        const char *name;
        std::vector<LocalizationGroup> groups;
        ExportPicks picks;
        std::optional<QString> secondVariant; // none: refused
    };
    // A pick is valid from 0 up to the option count minus one. The second group has two options,
    // so 0 and 1 resolve, while -1 and 2 are refused in the same way as a missing pick.
    const std::vector<Case> cases{
        {"one option, no pick", single, {}, std::nullopt},
        {"a pick in range", plan.groups, {{1, 0}}, QStringLiteral("v-a")},
        {"the last option", plan.groups, {{1, 1}}, QStringLiteral("v-b")},
        {"a conflict without a pick", plan.groups, {}, std::nullopt},
        {"a pick of -1", plan.groups, {{1, -1}}, std::nullopt},
        {"a pick of the option count", plan.groups, {{1, 2}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This must come before the look at secondVariant: the one-group case leaves it empty
        // because there is no second group, not because a refusal is expected.
        if (c.groups.size() == 1) {
            const auto pairs = resolveExportPicks(c.groups, c.picks);
            ASSERT_EQ(pairs.size(), 1u);
            EXPECT_EQ(pairs[0].variant.id, "v-us");
            continue;
        }
        if (c.secondVariant) {
            const auto pairs = resolveExportPicks(c.groups, c.picks);
            ASSERT_EQ(pairs.size(), 2u);
            EXPECT_EQ(pairs[0].variant.id, "v-us");
            EXPECT_EQ(pairs[1].variant.id, *c.secondVariant);
            continue;
        }
        try {
            resolveExportPicks(c.groups, c.picks);
            // Reached only when nothing was thrown; without it, a conflict that resolved by
            // mistake would pass unnoticed.
            ADD_FAILURE() << "resolved";
        } catch (const OperationError &error) {
            EXPECT_EQ(error.kind(), EActionFailure::invalid);
            EXPECT_EQ(error.message(), "Choose one of the variants for " + exportGroupHeading(c.groups[1]));
        }
    }
}

TEST(ExportGroupHeading, StoreLanguageLocaleAndCountries)
{
    const auto [a, b] = twoMarketsOfOneLocale();
    ASSERT_FALSE(a.isEmpty());
    const DraftVariant v = exportVariant("v", "N", "S");
    struct Case
    {
        const char *name;
        bool russian;
        LocalizationGroup group;
        QString expected;
    };
    // Countries are gathered over all options in order of first appearance, each once: {us, gb}
    // then {de, us} gives United States, United Kingdom, Germany. A locale without a known
    // language name shows its code alone, and an unknown country shows its code in capitals.
    const std::vector<Case> cases{
        {"a known market", false, exportGroup(EStore::appStore, "en-US", {{{"us"}, v}}),
         "App Store · English (US), en-US — United States"},
        {"an unknown market: the locale alone", false, exportGroup(EStore::appStore, "xx-YY", {{{"zz"}, v}}),
         "App Store · xx-YY — ZZ"},
        {"several countries over the options", false,
         exportGroup(EStore::appStore, "en-US", {{{"us", "gb"}, v}, {{"de", "us"}, v}}),
         "App Store · English (US), en-US — United States, United Kingdom, Germany"},
        {"in Russian", true, exportGroup(EStore::appStore, "en-US", {{{"us", "gb"}, v}}),
         "App Store · Английский (США), en-US — США, Великобритания"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must be in place before the heading is built, because the language and country names are
        // looked up in the language current at that moment.
        ScopedLanguage language(c.russian);
        EXPECT_EQ(exportGroupHeading(c.group), c.expected);
    }
}

TEST(DraftsExportMessages, BothLanguagesWithTheirPlurals)
{
    struct Case
    {
        bool russian;
        qint64 count;
        QString written;
    };
    // Russian needs three forms where English needs two: 1 takes the singular, 3 the form for few,
    // and 12 the form for many although it ends in 2. The verb changes along with the noun between
    // 1 and the others.
    for (const Case &c : std::vector<Case>{{false, 1, "Written: 1 file in /m"},
                                           {false, 12, "Written: 12 files in /m"},
                                           {true, 1, "Записан 1 файл в /m"},
                                           {true, 12, "Записано 12 файлов в /m"},
                                           {true, 3, "Записано 3 файла в /m"}}) {
        ScopedLanguage language(c.russian);
        EXPECT_EQ(texts::currentTranslations().drafts().exportDialog().written({.count = c.count, .folder = "/m"}),
                  c.written);
    }
    ScopedLanguage russian(true);
    // Fetched after the switch to Russian so that it refers to the Russian texts. From here on the
    // local name hides the texts namespace for ordinary uses; the qualified call in the
    // initializer still finds the namespace.
    const auto &texts = texts::currentTranslations().drafts().exportDialog();
    EXPECT_EQ(texts.saved({.path = "/t/a.xlsx"}), "Сохранено: /t/a.xlsx");
    EXPECT_EQ(texts.pickMissing({.locale = "x"}), "Выберите один из вариантов для x");
}
