// The notes on a module's kind and the too-many-rows message, in both tables.
#include "app/texts/export_failure_texts.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

using namespace quorvel;

// The English notes are compared word for word, the Russian ones only by what they must contain,
// so a rewording of the Russian text does not break this test.
TEST(SharedNotes, ModuleKindNotesInBothTables)
{
    const auto english = texts::makeTranslationTable(texts::AppLocale::en);
    // A reference into the table, so english must stay alive for the whole test.
    const auto &sources = english->settings().sources();
    EXPECT_EQ(sources.mcpUrlNote({QStringLiteral("https://x.test/mcp")}),
              QStringLiteral("An MCP server at https://x.test/mcp: your phrases and its keys go to this address."));
    EXPECT_EQ(sources.mcpCommandNote({QStringLiteral("node s.js")}),
              QStringLiteral("An MCP server on this computer: node s.js. It can do anything you can \u2014 read your "
                             "files, go anywhere online."));
    EXPECT_EQ(sources.programNote({QStringLiteral("/opt/m/run")}),
              QStringLiteral("A program on this computer: /opt/m/run. It can do anything you can \u2014 read your "
                             "files, go anywhere online."));
    const auto russian = texts::makeTranslationTable(texts::AppLocale::ru);
    // Stops the test before a null table is dereferenced.
    ASSERT_NE(russian, nullptr);
    const auto &ru = russian->settings().sources();
    // All three notes get the same address, so one search serves for each of them.
    for (const QString &text : {ru.mcpUrlNote({QStringLiteral("https://x.test/mcp")}),
                                ru.mcpCommandNote({QStringLiteral("https://x.test/mcp")}),
                                ru.programNote({QStringLiteral("https://x.test/mcp")})}) {
        EXPECT_TRUE(text.contains(QStringLiteral("https://x.test/mcp"))) << text.toStdString();
        // Catches a Russian table that still returns the English address note.
        EXPECT_NE(text, sources.mcpUrlNote({QStringLiteral("https://x.test/mcp")}));
    }
}

TEST(SharedNotes, TooManyRowsNamesTheRows)
{
    // Accepts the number with or without separators, since the test is about the count being
    // named, not its format.
    EXPECT_TRUE(tooManyRowsText({2000000}).contains(QStringLiteral("2000000")) ||
                tooManyRowsText({2000000}).contains(QStringLiteral("2,000,000")))
        << tooManyRowsText({2000000}).toStdString();
}
