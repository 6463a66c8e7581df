/*
 * Runs number and formula requests against a Python module loaded from a temporary folder. The
 * fixture copies the script, lets the test edit the manifest text and has the manager apply the
 * folder as a module. The tests then await a call on the loaded source and check the answer, or
 * the error it threw, down to the texts that name the module and the place.
 */
#include "app/sources/runtime/module_manager.h"
#include "app/sources/runtime/module_numbers.h"
#include "app/sources/runtime/number_calls.h"
#include "platform/desktop/launch/program_search.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// The Python numbers module, its manifest changed by the test.
class NumberCalls : public ::testing::Test
{
protected:
    // Call it before any request. The change gets the manifest as raw text and returns the text to
    // write; without one the fixture's manifest is copied as it is.
    ModuleSource &load(const std::function<QByteArray(QByteArray)> &change = {})
    {
        const QDir fixture(test::fixtureModule("python-numbers"));
        QFile::copy(fixture.filePath("numbers_module.py"), m_folder.filePath("numbers_module.py"));
        QFile original(fixture.filePath("quorvel-module.json"));
        original.open(QIODevice::ReadOnly);
        QFile manifest(m_folder.filePath("quorvel-module.json"));
        manifest.open(QIODevice::WriteOnly);
        manifest.write(change ? change(original.readAll()) : original.readAll());
        // Writes are buffered, so the file is closed before the manager gets to read it.
        manifest.close();
        test::awaitTask(m_manager.applySettings({{"python-numbers", m_folder.path(), {}, std::nullopt}}, {}));
        const LoadedModule *entry = m_manager.module("python-numbers");
        EXPECT_TRUE(entry && !entry->error) << (entry && entry->error ? entry->error->toStdString() : "");
        return *m_manager.source("python-numbers");
    }

    // Runs the task to its end and gives back the SourceError it threw, or nothing when it
    // finished normally. Exceptions of other types pass through and fail the test.
    template <typename T>
    static std::optional<SourceError> failureOf(QCoro::Task<T> task)
    {
        try {
            test::awaitTask(std::move(task));
        } catch (const SourceError &error) {
            return error;
        }
        return std::nullopt;
    }

    // Declared before the manager, so it is destroyed after it and the module's folder outlives
    // the manager.
    QTemporaryDir m_folder;
    ModuleManager m_manager{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                            launch::searchFolders(qEnvironmentVariable("PATH"))};
};

TEST_F(NumberCalls, OneMarketScaledByTheManifest)
{
    ModuleSource &source = load();
    // Three phrases go out and two come back: the module leaves out the one it does not know,
    // which is no error.
    const PhraseNumbersMap raw =
        test::awaitTask(numbersRequestOneMarket(source, {"step counter", "unknown", "run"}, "us"));
    ASSERT_EQ(raw.size(), 2u);
    // The result follows the order of the phrases given here, not that of the request: run comes
    // first although it was asked last, and unknown is skipped.
    const auto scaled = scaleModuleNumbers({"run", "unknown", "step counter"}, raw, *source.manifest().numbers);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0].second, (ScaledPhraseNumbers{30, 50, 300, 1000, "len 3"}));
    EXPECT_EQ(scaled[1].second.volume, 100);
}

TEST_F(NumberCalls, SeveralMarketsFailOneByOne)
{
    // The replacement needs the manifest's exact spelling, spaces included. If the fixture's text
    // changes, nothing is replaced and the limit stays at 1.
    ModuleSource &source =
        load([](QByteArray text) { return text.replace("\"marketsPerRequest\": 1", "\"marketsPerRequest\": 3"); });
    const auto markets = test::awaitTask(numbersRequestManyMarkets(source, {"chess"}, {"gp-us", "gp-de", "us"}));
    ASSERT_EQ(markets.size(), 3u);
    EXPECT_EQ(markets[0].first, "gp-us");
    ASSERT_TRUE(std::holds_alternative<PhraseNumbersMap>(markets[0].second));
    // These numbers are still unscaled.
    EXPECT_EQ(std::get<PhraseNumbersMap>(markets[0].second).at(0).second.volume, 500);
    // The error stands in the place of this market's numbers, so the market after it still has its
    // own.
    ASSERT_TRUE(std::holds_alternative<AnswerError>(markets[1].second));
    EXPECT_EQ(std::get<AnswerError>(markets[1].second).message, "slow down");
    EXPECT_TRUE(std::holds_alternative<PhraseNumbersMap>(markets[2].second));

    // A market nobody asked fails the whole answer, naming the module and the place.
    const auto stray = failureOf(numbersRequestManyMarkets(source, {"stray"}, {"us"}));
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->kind(), StoreFailure::unreadable);
    EXPECT_TRUE(stray->message().contains("Python numbers")) << stray->message().toStdString();
    EXPECT_TRUE(stray->message().contains("markets.zz: not asked")) << stray->message().toStdString();
}

TEST_F(NumberCalls, FormulaAnswersThroughAProgram)
{
    ModuleSource &source = load([](QByteArray text) {
        // Cuts from the numbers key up to the limit key and puts a formula there. Both keys must
        // be in the fixture's manifest, numbers first, or the text is cut wrongly.
        const qsizetype start = text.indexOf("\"numbers\":");
        const qsizetype end = text.indexOf("\"limit\"");
        return text.left(start) + "\"formula\": {\"stores\": [\"appStore\"]},\n  " + text.mid(end);
    });
    json arguments = json::object();
    // The module's answer follows what the test puts under this key. The volume 40.5 comes back
    // rounded to 41, and the two values not given stay empty.
    arguments["answer"] = json::parse(R"({"verdict": "hold", "volume": 40.5, "why": "steady"})");
    EXPECT_EQ(test::awaitTask(requestModuleFormula(source, "us", arguments)),
              (ModuleFormulaAnswer{std::nullopt, std::nullopt, EStance::hold, 41, "steady"}));
    // An unknown verdict fails the whole answer instead of being read as no verdict.
    arguments["answer"] = json::parse(R"({"verdict": "unclear"})");
    const auto bad = failureOf(requestModuleFormula(source, "us", arguments));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->kind(), StoreFailure::unreadable);
    EXPECT_TRUE(bad->message().contains("verdict: no verdict \u201cunclear\u201d")) << bad->message().toStdString();
}

TEST_F(NumberCalls, AskingBeyondTheModulesLimitsNamesTheLimitsAndTheBatch)
{
    ModuleSource &source =
        load([](QByteArray text) { return text.replace("\"perRequest\": 50", "\"perRequest\": 2"); });
    struct Case
    {
        QStringList phrases;
        QStringList markets;
        QString message; // empty: asked
    };
    // With limits of 2 phrases and 1 market, the first case breaks only the market limit and the
    // second only the phrase limit. No markets at all is refused too, while no phrases is not.
    const std::vector<Case> cases{
        {{"a", "b"}, {"us", "de"}, "The module python-numbers takes 2 phrases in 1 markets a request, not 2 in 2"},
        {{"a", "b", "c"}, {"us"}, "The module python-numbers takes 2 phrases in 1 markets a request, not 3 in 1"},
        {{"a"}, {}, "The module python-numbers takes 2 phrases in 1 markets a request, not 1 in 0"},
        {{}, {"us"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Stays empty when the request is answered, which the comparison below turns into the
        // empty message of the last case.
        std::optional<QString> refused;
        try {
            const auto answer = test::awaitTask(askModuleNumbers(source, c.phrases, c.markets));
            // The market asked still gets its entry, with no numbers in it.
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_TRUE(answer.front().numbers.empty());
        } catch (const NumbersRequestError &error) {
            refused = error.message();
        }
        EXPECT_EQ(refused.value_or(QString()), c.message);
    }
}

TEST_F(NumberCalls, AskedNumbersAreScaledAndMarketsFailOneByOne)
{
    ModuleSource &source =
        load([](QByteArray text) { return text.replace("\"marketsPerRequest\": 1", "\"marketsPerRequest\": 2"); });
    // Both markets fit in one request, as the limit is now 2.
    const auto answer = test::awaitTask(askModuleNumbers(source, {"chess", "unknown"}, {"gp-us", "gp-de"}));
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].marketCode, "gp-us");
    ASSERT_FALSE(answer[0].error);
    // The phrase the answer leaves out is absent.
    ASSERT_EQ(answer[0].numbers.size(), 1u);
    EXPECT_EQ(answer[0].numbers[0].first, "chess");
    EXPECT_EQ(answer[0].numbers[0].second, (ScaledPhraseNumbers{50, 50, 500, 1000, "len 5"}));
    ASSERT_TRUE(answer[1].error);
    // The module's error for one market arrives as a source error with a kind of its own, and does
    // not throw away the numbers of the other market.
    EXPECT_EQ(answer[1].error->kind(), StoreFailure::limited);
    EXPECT_TRUE(answer[1].error->message().contains("Python numbers")) << answer[1].error->message().toStdString();
    EXPECT_TRUE(answer[1].numbers.empty());
}

} // namespace
