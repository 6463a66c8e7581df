/*
 * Holds the tool catalogue to its fixtures and to its own rules. The entries are flattened to JSON
 * and compared with golden files, then the views built from the catalogue (reads, changes, lookups
 * by name and MCP tools) are checked against it. The last test gives every input schema to two
 * outside validators, which must both accept it and agree on the same samples. A tool that is
 * added, removed or renamed therefore needs the fixtures and the counts here changed with it.
 */
#include "app/ai/actions/tool_catalog.h"

#include "tests/app/keywords/meanings/schema_peers.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace quorvel;

namespace {

// A file that can't be opened is reported by name first; parsing its empty text then throws and
// ends the test.
nlohmann::ordered_json readFixture(const QString &name)
{
    QFile file(test::fixturePath(QStringLiteral("actions/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// Flattens an entry to the shape of catalogue.json. The order of the assignments is part of that
// shape, because ordered_json compares objects with their keys in order.
nlohmann::ordered_json outwardFields(const ToolCatalogEntry &entry)
{
    nlohmann::ordered_json fields;
    fields["name"] = text(entry.name);
    fields["title"] = text(entry.title);
    fields["effect"] = text(enumName(entry.effect));
    fields["openWorld"] = entry.openWorld;
    fields["idempotent"] = entry.idempotent;
    fields["startsTask"] = entry.startsTask;
    fields["spendsAi"] = entry.spendsAi;
    fields["asksSources"] = entry.asksSources;
    fields["command"] = text(entry.command);
    // Set to an empty array first, so that an entry without words gives [] and not a missing key.
    // The options and required names below are prepared in the same way.
    fields["words"] = nlohmann::ordered_json::array();
    for (const QString &word : entry.positionalArguments)
        fields["words"].push_back(text(word));
    fields["options"] = nlohmann::ordered_json::object();
    for (const auto &[argument, option] : entry.optionNames)
        fields["options"][text(argument)] = text(option);
    fields["required"] = nlohmann::ordered_json::array();
    for (const QString &name : toolRequired(entry))
        fields["required"].push_back(text(name));
    return fields;
}

// Keeps the order of the entries, which the comparison of read-only tools below relies on.
QStringList namesOf(const std::vector<const ToolCatalogEntry *> &entries)
{
    QStringList names;
    for (const auto *entry : entries)
        names.append(entry->name);
    return names;
}

} // namespace

TEST(ToolCatalog, OutwardFieldsMatchTheGoldenTable)
{
    nlohmann::ordered_json catalogue = nlohmann::ordered_json::array();
    for (const auto &entry : toolCatalog())
        catalogue.push_back(outwardFields(entry));
    EXPECT_EQ(catalogue, readFixture(QStringLiteral("catalogue.json")));

    const auto descriptions = readFixture(QStringLiteral("descriptions.json"));
    // The loop below walks the catalogue only, so a description left over in the fixture for a
    // tool that is gone shows up just in this count.
    ASSERT_EQ(descriptions.size(), toolCatalog().size());
    for (const auto &entry : toolCatalog())
        EXPECT_EQ(text(entry.description), descriptions.at(text(entry.name)).get<std::string>()) << text(entry.name);
}

TEST(ToolCatalog, ReadsAndChangesSplitTheCatalogue)
{
    // The two groups and backup_restore, which is in neither, make up the catalogue: 21 + 30 + 1 =
    // 52.
    EXPECT_EQ(readTools().size(), 21u);
    EXPECT_EQ(changeTools().size(), 30u);
    QStringList all = namesOf(readTools()) + namesOf(changeTools());
    EXPECT_FALSE(all.contains(QStringLiteral("backup_restore")));
    all.append(QStringLiteral("backup_restore"));
    QStringList catalogueNames;
    for (const auto &entry : toolCatalog())
        catalogueNames.append(entry.name);
    // The joined list has 52 names, so a set of 52 proves that no name is in both groups or twice
    // in one.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 52);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), QSet<QString>(catalogueNames.begin(), catalogueNames.end()));

    // findTool gives nothing for a read tool, nor for backup_restore. Reads have their own lookup.
    EXPECT_EQ(findTool(QStringLiteral("apps_list")), nullptr);
    EXPECT_EQ(findTool(QStringLiteral("backup_restore")), nullptr);
    // Compares addresses: the lookup must return the entry of the catalogue itself, not a copy.
    // Names match exactly, so another case or a trailing space finds nothing.
    EXPECT_EQ(findReadTool(QStringLiteral("apps_list")), &toolCatalog().front());
    EXPECT_EQ(findReadTool(QStringLiteral("Apps_list")), nullptr);
    EXPECT_EQ(findTool(QStringLiteral("keywords_add ")), nullptr);
    ASSERT_NE(findTool(QStringLiteral("keywords_add")), nullptr);
    EXPECT_EQ(findTool(QStringLiteral("keywords_add"))->command, QStringLiteral("add"));
}

TEST(ToolCatalog, RequiredAndPropertiesOfTheSchemas)
{
    for (const char *name : {"apps_list", "tasks_list", "settings_read", "tasks_wait", "source_info"})
        EXPECT_TRUE(toolRequired(*findCatalogEntry(QString::fromLatin1(name))).isEmpty()) << name;
    EXPECT_EQ(toolRequired(*findCatalogEntry(QStringLiteral("keyword_history"))),
              QStringList({"app", "keyword", "market"}));

    QSet<QString> commands;
    for (const auto &entry : toolCatalog()) {
        // A command leads to one tool only, so no two entries may share it.
        EXPECT_FALSE(commands.contains(entry.command)) << text(entry.command);
        commands.insert(entry.command);
        // Every required argument and every word is a property with a description.
        QStringList properties;
        for (const auto &[name, schema] : toolProperties(entry)) {
            properties.append(name);
            EXPECT_TRUE(schema.contains("description")) << text(entry.name) << " " << text(name);
        }
        for (const QString &name : toolRequired(entry) + entry.positionalArguments)
            EXPECT_TRUE(properties.contains(name)) << text(entry.name) << " " << text(name);
    }
}

TEST(ToolCatalog, McpAnnotationsMarkDestroysAndReads)
{
    QStringList destructive, readOnly;
    // Each MCP tool comes with the entry it was made from, so its annotations can be checked
    // against the source. Destructive tools are listed by name, so a new one has to be added here
    // knowingly.
    for (const auto &[annotations, entry] : toolCatalogToMcpTools()) {
        EXPECT_EQ(annotations.title, entry->title);
        EXPECT_EQ(annotations.idempotent, entry->idempotent);
        EXPECT_EQ(annotations.openWorld, entry->openWorld);
        if (annotations.destructive)
            destructive.append(entry->name);
        if (annotations.readOnly)
            readOnly.append(entry->name);
    }
    EXPECT_EQ(destructive,
              QStringList({"app_remove", "idea_merge", "folder_remove", "keywords_remove", "backup_restore"}));
    // Compared as lists: the read-only tools must be exactly the read tools, in the same order.
    EXPECT_EQ(readOnly, namesOf(readTools()));
}

// Outside validators must take every schema as written: an agent's SDK compiles them.
TEST(ToolCatalog, EverySchemaCompilesUnderAjvAndJsonschema)
{
    for (const auto &entry : toolCatalog()) {
        // A copy, since the dialect is added to it and the catalogue must stay as it is. Naming
        // the dialect makes both validators read the schema by the same rules.
        nlohmann::ordered_json schema = entry.inputSchema;
        schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
        // The order is used below: verdict 0 is for the empty object, verdict 1 for the empty
        // array.
        const std::vector<nlohmann::json> samples = {nlohmann::json::object(), nlohmann::json::array()};
        const auto ajv = test::ajvVerdicts(schema, samples);
        EXPECT_TRUE(ajv.compiled) << text(entry.name) << ": " << ajv.error;
        const auto python = test::pythonVerdicts(schema, samples);
        EXPECT_TRUE(python.compiled) << text(entry.name) << ": " << python.error;
        if (ajv.compiled && python.compiled) {
            EXPECT_EQ(ajv.verdicts, python.verdicts) << text(entry.name);
            // An empty object is valid exactly when nothing is required: it passes for apps_list
            // and fails for keyword_history, which needs app, keyword and market. An array must
            // fail for every tool.
            EXPECT_EQ(ajv.verdicts.at(0), toolRequired(entry).isEmpty()) << text(entry.name);
            EXPECT_FALSE(ajv.verdicts.at(1)) << text(entry.name);
        }
    }
}
