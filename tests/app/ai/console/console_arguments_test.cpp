/*
 * Checks how console words become the JSON arguments of an action, or a usage error with its exact
 * message. The rows go through one parameterised test: it looks the command up in the catalogue,
 * parses the words and compares either the JSON or the error. The tests after them cover the sort
 * option, the lists of commands that take a market or start a task, very long input, and the
 * choice between Russian and English texts.
 */
#include "app/ai/console/console_arguments.h"
#include "app/ai/console/console_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace quorvel;
using nlohmann::json;

namespace {

// Splits at spaces and drops the empty pieces, so it can't make a word that holds a space or is
// blank. Rows that need one, such as "--rank-from= 7 ", build their QStringList themselves.
QStringList wordsOf(const char *line)
{
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

// A row expects either arguments or a message: a null arguments pointer selects the error branch,
// and message and withCommand are read just there.
struct ArgumentRow
{
    const char *command;
    QStringList words;
    const char *arguments; // the JSON the action receives, or nullptr on a usage error
    const char *message = nullptr; // the usage error's message
    bool withCommand = false; // the error names the command (its help follows)
};

class ConsoleArgumentsTest : public testing::TestWithParam<ArgumentRow>
{
protected:
    // The rows expect English messages, so the locale is fixed here rather than taken from the
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English)); }
};

} // namespace

TEST_P(ConsoleArgumentsTest, WordsBecomeTheActionsArgumentsOrAUsageError)
{
    const ArgumentRow &row = GetParam();
    const ToolCatalogEntry *entry = findConsoleCommand(QString::fromUtf8(row.command));
    ASSERT_NE(entry, nullptr);
    if (row.arguments) {
        // json sorts its members, so a row may write them in any order, but types count: 7 and "7"
        // differ, which shows that --rank-from was turned into a number.
        EXPECT_EQ(parseConsoleArguments(*entry, row.words), json::parse(row.arguments));
        return;
    }
    try {
        parseConsoleArguments(*entry, row.words);
        // FAIL returns from the test, so the checks below run for a thrown error.
        FAIL() << "no usage error";
    } catch (const ConsoleUsageError &error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(row.message));
        // The error holds a pointer to the catalogue entry itself, or null. The runner follows a
        // null one with the general usage instead of the command's help.
        EXPECT_EQ(error.command(), row.withCommand ? entry : nullptr);
    }
}

// Typed phrases share the one --market and come after those of --keywords: a@de budget money with
// us gives a/de, budget/us, money/us. A keyword splits at its last @, so me@you@us is me@you in
// us; a meaning splits at its first =, and a repeated key keeps the last meaning. A blank market
// counts as none. An option with a value takes the next word even when it starts with dashes, so
// --market --days gives the market "--days", and a word after a bare -- is a plain argument. Words
// like -12 are read as short options.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConsoleArgumentsTest,
    testing::Values(
        ArgumentRow{"overview", {}, nullptr, "Missing <app>", true},
        ArgumentRow{"export", wordsOf("myapp"), nullptr, "Missing --out", true},
        ArgumentRow{"export", wordsOf("myapp --out /tmp/x.csv"), R"({"app":"myapp","path":"/tmp/x.csv"})"},
        ArgumentRow{"keywords", wordsOf("myapp --rank-from x"), nullptr, "Wrong value of rank_from: x", false},
        ArgumentRow{"keywords", QStringList{"myapp", "--rank-from= 7 "}, R"({"app":"myapp","rank_from":7})"},
        ArgumentRow{"keywords", wordsOf("myapp extra"), nullptr, "Wrong value of: extra", true},
        ArgumentRow{
            "remove", wordsOf("myapp budget money --market us"),
            R"({"app":"myapp","keywords":[{"keyword":"budget","market":"us"},{"keyword":"money","market":"us"}]})"},
        ArgumentRow{
            "remove", wordsOf("myapp --keywords a@de budget money --market us"),
            R"({"app":"myapp","keywords":[{"keyword":"a","market":"de"},{"keyword":"budget","market":"us"},{"keyword":"money","market":"us"}]})"},
        ArgumentRow{"remove", wordsOf("myapp budget"), nullptr,
                    "Give the market of the phrases with --market, or write each as phrase@market.", true},
        ArgumentRow{"remove", QStringList{"myapp", "budget", "--market", "  "}, nullptr,
                    "Give the market of the phrases with --market, or write each as phrase@market.", true},
        ArgumentRow{"remove", wordsOf("myapp --keywords me@you@us"),
                    R"({"app":"myapp","keywords":[{"keyword":"me@you","market":"us"}]})"},
        ArgumentRow{"remove", wordsOf("myapp --keywords a@us,b@de"),
                    R"({"app":"myapp","keywords":[{"keyword":"a","market":"us"},{"keyword":"b","market":"de"}]})"},
        ArgumentRow{"remove", wordsOf("myapp --keywords @us"), nullptr,
                    "Give a keyword as phrase@market: \"budget app@us\".", false},
        ArgumentRow{"remove", wordsOf("myapp --keywords budget@"), nullptr,
                    "Give a keyword as phrase@market: \"budget app@us\".", false},
        ArgumentRow{"add", wordsOf("myapp --phrases x --meanings 家計簿=budget=money"),
                    R"({"app":"myapp","phrases":["x"],"meanings":{"家計簿":"budget=money"}})"},
        ArgumentRow{"add", wordsOf("myapp --phrases x,y --meanings a=x --meanings a=y --meanings b="),
                    R"({"app":"myapp","phrases":["x","y"],"meanings":{"a":"y","b":""}})"},
        ArgumentRow{"add", wordsOf("myapp --meanings =x"), nullptr,
                    "Give what a phrase means as phrase=meaning: \"家計簿=budget\".", false},
        ArgumentRow{"wait", wordsOf("a b c"), R"({"ids":["a","b","c"]})"}, ArgumentRow{"wait", {}, R"({})"},
        ArgumentRow{"keywords", wordsOf("myapp --starred --no-hidden"),
                    R"({"app":"myapp","starred":true,"hidden":false})"},
        ArgumentRow{"overview", wordsOf("myapp --app other"), nullptr, "Could not find an option named \"--app\".",
                    true},
        ArgumentRow{"overview", wordsOf("myapp --no-market"), nullptr, "Cannot negate non-flag option \"--market\".",
                    true},
        ArgumentRow{"keywords", wordsOf("myapp --starred=yes"), nullptr,
                    "Flag option \"--starred\" should not be given a value.", true},
        ArgumentRow{"overview", wordsOf("myapp --market"), nullptr, "Missing argument for \"--market\".", true},
        ArgumentRow{"overview", wordsOf("myapp -5"), nullptr, "Could not find an option or flag \"-5\".", true},
        ArgumentRow{"overview", wordsOf("myapp -12"), nullptr, "Could not find an option with short name \"-1\".",
                    true},
        ArgumentRow{"overview", wordsOf("myapp --market us --market de --days 3"),
                    R"({"app":"myapp","market":"de","days":3})"},
        ArgumentRow{"overview", wordsOf("--days 3 myapp"), R"({"app":"myapp","days":3})"},
        ArgumentRow{"overview", wordsOf("-- --days"), R"({"app":"--days"})"},
        ArgumentRow{"overview", wordsOf("- --market --days"), R"({"app":"-","market":"--days"})"},
        ArgumentRow{"hide", wordsOf("myapp a --market us --no-market"), nullptr,
                    "Cannot negate non-flag option \"--market\".", true}));

// The sort option's allowed values are checked, and the failure names the value.
TEST(ConsoleArguments, AnOptionOutsideItsAllowedValuesFailsInTheParser)
{
    const ToolCatalogEntry *keywords = findConsoleCommand(QStringLiteral("keywords"));
    ASSERT_NE(keywords, nullptr);
    try {
        parseConsoleArguments(*keywords, wordsOf("myapp --sort name"));
        FAIL();
    } catch (const ConsoleUsageError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("\"name\" is not an allowed value for option \"--sort\"."));
        // The refused sort value names the command, while a --rank-from that is no number gives an
        // error without one.
        EXPECT_EQ(error.command(), keywords);
    }
}

// Command words match exactly; the typed-phrase commands get --market last.
TEST(ConsoleArguments, CommandsAndTheAddedMarketOption)
{
    EXPECT_EQ(findConsoleCommand(QStringLiteral("Apps")), nullptr);
    EXPECT_EQ(findConsoleCommand(QStringLiteral("mcp")), nullptr);
    ASSERT_NE(findConsoleCommand(QStringLiteral("apps")), nullptr);
    QStringList withMarket;
    for (const ToolCatalogEntry &entry : toolCatalog()) {
        if (needsMarketOption(entry)) {
            withMarket += entry.command;
            EXPECT_EQ(buildConsoleOptions(entry).back().name, QStringLiteral("market"));
        }
    }
    // QStringList compares order too, so the list follows the catalogue: a command that needs the
    // option, once added or moved there, takes the same place here.
    EXPECT_EQ(withMarket, QStringList({"copy", "hide", "star", "remove", "check", "scan-keywords", "bring"}));
    QStringList waiting;
    for (const ToolCatalogEntry &entry : toolCatalog()) {
        if (entry.startsTask)
            waiting += entry.command;
    }
    EXPECT_EQ(waiting,
              QStringList({"add-idea", "check", "scan", "scan-keywords", "update-charts", "find", "bring", "meanings",
                           "write-directions"}));
}

// Long words and many words are a usage error, not a crash; no UTF-8 gets through whole.
TEST(ConsoleArguments, HugeCommandLinesAreUsageErrors)
{
    const ToolCatalogEntry *keywords = findConsoleCommand(QStringLiteral("keywords"));
    // keywords takes one plain argument, so w0 is already one word too many; the other 9999 are
    // there for the volume.
    QStringList many{QStringLiteral("myapp")};
    for (int index = 0; index < 10000; ++index)
        many += QStringLiteral("w%1").arg(index);
    EXPECT_THROW(parseConsoleArguments(*keywords, many), ConsoleUsageError);
    // 1 << 20 is 1,048,576 characters, once as the app and once as the value of --sort.
    const QStringList big{QString(1 << 20, u'x'), QStringLiteral("--sort"), QString(1 << 20, u'y')};
    EXPECT_THROW(parseConsoleArguments(*keywords, big), ConsoleUsageError);
}

// The runner's texts follow the locale name of the app's process.
TEST(ConsoleTexts, RussianForRuLocalesEnglishOtherwise)
{
    // The language part decides, in either case: RU and ru give Russian, while de_RU is German in
    // Russia and gets English.
    const std::pair<const char *, const char *> rows[] = {{"ru_RU", "Ошибка"}, {"RU", "Ошибка"}, {"ru", "Ошибка"},
                                                          {"en_US", "Error"},  {"C", "Error"},   {"de_RU", "Error"}};
    for (const auto &[locale, label] : rows)
        EXPECT_EQ(consoleTextsFor(QString::fromUtf8(locale)).errorLabel, QString::fromUtf8(label)) << locale;
    const ConsoleTexts russian = consoleTextsFor(QStringLiteral("ru_RU"));
    EXPECT_EQ(russian.stopping, QStringLiteral("Останавливаю задачу\u2026"));
    EXPECT_EQ(russian.keywordForm, QStringLiteral("Ключевое слово пишется как фраза@рынок: «budget app@us»."));
    EXPECT_EQ(consoleTextsFor(QStringLiteral("C")).needsYes,
              QStringLiteral("This removes or replaces data: add --yes to do it without the question."));
}
