/*
 * Pins down the wording of the action lists put together from tool catalogue entries. Small
 * entries built by actionOf go through the layers of the text: schemaTypeWords names a type,
 * argumentLine adds the argument's name and description, sharedArguments picks what is worth
 * stating once, and actionListText joins it all. The expected strings are compared character by
 * character, so a change of spacing, order or punctuation in the text shows up here. The last test
 * reads the two lists made from the real catalogue instead.
 */
#include "app/ai/chat/action_list_text.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// Builds an entry whose description follows from its name, so the expected texts can be written by
// hand. Json is the ordered kind, so the properties keep the order they are written in, and the
// argument lines are expected in that order. Without a required list each argument is optional and
// gets no asterisk.
ToolCatalogEntry actionOf(const char *name, Json properties, Json required = Json::array())
{
    ToolCatalogEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.description = QStringLiteral("Does %1.").arg(entry.name);
    entry.inputSchema = {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
    return entry;
}

// One constant for several actions, because sharing compares the whole schema, description
// included: a copy with other words would count as another argument.
const Json appArgument = {{"type", "string"}, {"description", "The app's name or id."}};

} // namespace

TEST(ActionListText, SchemaTypesReadAsWords)
{
    // A range needs a whole minimum: 1 with 50 gives both ends, 0 alone gives "from 0", but a
    // maximum alone or a minimum of 0.5 drops the range altogether. An object inside a list is
    // told by its property names, so market appears even though its schema is empty.
    const std::pair<Json, const char *> cases[] = {
        {{{"type", "string"}}, "string"},
        {{{"type", "string"}, {"enum", {"asc", "desc"}}}, "string: asc|desc"},
        {{{"type", "integer"}, {"minimum", 1}, {"maximum", 50}}, "whole number 1\u201350"},
        {{{"type", "integer"}, {"minimum", 0}}, "whole number from 0"},
        {{{"type", "integer"}, {"maximum", 50}}, "whole number"},
        {{{"type", "integer"}, {"minimum", 0.5}, {"maximum", 50}}, "whole number"},
        {{{"type", "boolean"}}, "true or false"},
        {{{"type", "array"}}, "list"},
        {{{"type", "array"}, {"items", {{"type", "string"}}}}, "list of strings"},
        {{{"type", "array"},
          {"items",
           {{"type", "object"}, {"properties", {{"phrase", {{"type", "string"}}}, {"market", Json::object()}}}}}},
         "list of {phrase, market}"},
        {{{"type", "object"}, {"additionalProperties", {{"type", "number"}}}}, "object of numbers by name"},
        {{{"type", "object"}}, "object"},
        {{{"type", "number"}}, "number"},
    };
    for (const auto &[schema, words] : cases)
        EXPECT_EQ(schemaTypeWords(schema), QString::fromUtf8(words)) << schema.dump();
    // The description is trimmed before it follows the colon; an empty one, as in the next check,
    // takes the colon away with it.
    EXPECT_EQ(
        argumentLine(QStringLiteral("days"), {{"type", "integer"}, {"minimum", 0}, {"description", " Days back. "}}),
        QStringLiteral("days (whole number from 0): Days back."));
    EXPECT_EQ(argumentLine(QStringLiteral("days"), {{"type", "integer"}, {"description", ""}}),
              QStringLiteral("days (whole number)"));
}

TEST(ActionListText, AnArgumentOfThreeActionsIsSharedAndNamedAlone)
{
    const Json market = {{"type", "string"}};
    const Json otherApp = {{"type", "string"}, {"description", "Another text."}};
    const ToolCatalogEntry first = actionOf("app_overview",
                                            {{"app", appArgument},
                                             {"market", market},
                                             {"days", {{"type", "integer"}, {"minimum", 0}, {"description", "Days."}}}},
                                            {"app"});
    const ToolCatalogEntry second = actionOf("keywords_list", {{"app", appArgument}, {"market", market}});
    const ToolCatalogEntry third = actionOf("listing_read", {{"app", otherApp}});
    const ToolCatalogEntry fourth = actionOf("apps_list", Json::object());
    const ToolCatalogEntry fifth = actionOf("rivals_list", {{"app", appArgument}}, {"app"});

    // Two actions with one schema do not share it; three do.
    EXPECT_TRUE(sharedArguments({&first, &second, &third}).empty());
    // The same app schema now stands in first, second and fifth, which makes three. The app of
    // third has another description and does not count, and market stays at two.
    const auto shared = sharedArguments({&first, &second, &third, &fourth, &fifth});
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].first, QStringLiteral("app"));

    // The asterisk marks a required argument. It stays with each action, not with the shared line,
    // because app is required in app_overview and rivals_list but optional in keywords_list. The
    // app of listing_read differs from the shared one, so it must be written out, or the model
    // would read the wrong description for it.
    EXPECT_EQ(actionListText({&first, &second, &third, &fourth, &fifth}),
              QStringLiteral("Arguments many actions take, the same in each — an action below names them alone:\n"
                             "    app (string): The app's name or id.\n"
                             "\n"
                             "- app_overview: Does app_overview.\n"
                             "    app*\n"
                             "    market (string)\n"
                             "    days (whole number from 0): Days.\n"
                             "- keywords_list: Does keywords_list.\n"
                             "    app\n"
                             "    market (string)\n"
                             "- listing_read: Does listing_read.\n"
                             "    app (string): Another text.\n"
                             "- apps_list: Does apps_list.\n"
                             "- rivals_list: Does rivals_list.\n"
                             "    app*"));
}

TEST(ActionListText, MarksAreExplainedOnlyWhenAnActionHasOne)
{
    ToolCatalogEntry plain = actionOf("apps_list", Json::object());
    // With no marks and no shared arguments there is no heading, no blank line before the first
    // action and no line break after the last.
    EXPECT_EQ(actionListText({&plain}), QStringLiteral("- apps_list: Does apps_list."));

    ToolCatalogEntry both = actionOf("store_search", Json::object());
    both.asksSources = true;
    both.spendsAi = true;
    ToolCatalogEntry ai = actionOf("meanings_fill", Json::object());
    ai.spendsAi = true;
    // The legend explains just the marks in use: neither action asks sources, so that mark is
    // absent. A blank line parts the legend from the actions.
    EXPECT_EQ(actionListText({&plain, &ai}),
              QStringLiteral("What the marks after an action mean:\n    (spends AI): ") + spendsAiNote() +
                  QStringLiteral("\n\n- apps_list: Does apps_list.\n- meanings_fill (spends AI): Does meanings_fill."));
    // With both marks set, sources comes before spends AI, in the legend as well as after the
    // action's name.
    EXPECT_TRUE(
        actionListText({&both}).startsWith(QStringLiteral("What the marks after an action mean:\n    (sources): ") +
                                           asksSourcesNote() + QStringLiteral("\n    (spends AI): ")));
    EXPECT_TRUE(
        actionListText({&both}).endsWith(QStringLiteral("\n- store_search (sources) (spends AI): Does store_search.")));
}

TEST(ActionListText, TheCatalogueListsAreMadeOnce)
{
    // Compares addresses, not texts: the function has to hand out a reference to one kept string,
    // and building a new one for each call would fail here.
    EXPECT_EQ(&readActionsText(), &readActionsText());
    // The leading line break ties the match to the start of an entry, so a mention of the name
    // inside some description does not satisfy it.
    EXPECT_TRUE(readActionsText().contains(QStringLiteral("\n- apps_list")));
    EXPECT_FALSE(changeActionsText().contains(QStringLiteral("backup_restore")));
    EXPECT_TRUE(changeActionsText().contains(QStringLiteral("\n- keywords_star")));
}
