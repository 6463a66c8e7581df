#include "app/sources/runtime/module_manager.h"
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
    ModuleSource &load(const std::function<QByteArray(QByteArray)> &change = {})
    {
        const QDir fixture(test::fixtureModule("python-numbers"));
        QFile::copy(fixture.filePath("numbers_module.py"), m_folder.filePath("numbers_module.py"));
        QFile original(fixture.filePath("quorvel-module.json"));
        original.open(QIODevice::ReadOnly);
        QFile manifest(m_folder.filePath("quorvel-module.json"));
        manifest.open(QIODevice::WriteOnly);
        manifest.write(change ? change(original.readAll()) : original.readAll());
        manifest.close();
        test::awaitTask(m_manager.applySettings({{"python-numbers", m_folder.path(), {}, std::nullopt}}, {}));
        const LoadedModule *entry = m_manager.module("python-numbers");
        EXPECT_TRUE(entry && !entry->error) << (entry && entry->error ? entry->error->toStdString() : "");
        return *m_manager.source("python-numbers");
    }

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

    QTemporaryDir m_folder;
    ModuleManager m_manager{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                            launch::searchFolders(qEnvironmentVariable("PATH"))};
};

TEST_F(NumberCalls, OneMarketScaledByTheManifest)
{
    ModuleSource &source = load();
    const PhraseNumbersMap raw =
        test::awaitTask(numbersRequestOneMarket(source, {"step counter", "unknown", "run"}, "us"));
    ASSERT_EQ(raw.size(), 2u);
    const auto scaled = scaleModuleNumbers({"run", "unknown", "step counter"}, raw, *source.manifest().numbers);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0].second, (ScaledPhraseNumbers{30, 50, 300, 1000, "len 3"}));
    EXPECT_EQ(scaled[1].second.volume, 100);
}

TEST_F(NumberCalls, SeveralMarketsFailOneByOne)
{
    ModuleSource &source =
        load([](QByteArray text) { return text.replace("\"marketsPerRequest\": 1", "\"marketsPerRequest\": 3"); });
    const auto markets = test::awaitTask(numbersRequestManyMarkets(source, {"chess"}, {"gp-us", "gp-de", "us"}));
    ASSERT_EQ(markets.size(), 3u);
    EXPECT_EQ(markets[0].first, "gp-us");
    ASSERT_TRUE(std::holds_alternative<PhraseNumbersMap>(markets[0].second));
    EXPECT_EQ(std::get<PhraseNumbersMap>(markets[0].second).at(0).second.volume, 500);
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
        const qsizetype start = text.indexOf("\"numbers\":");
        const qsizetype end = text.indexOf("\"limit\"");
        return text.left(start) + "\"formula\": {\"stores\": [\"appStore\"]},\n  " + text.mid(end);
    });
    json arguments = json::object();
    arguments["answer"] = json::parse(R"({"verdict": "hold", "volume": 40.5, "why": "steady"})");
    EXPECT_EQ(test::awaitTask(requestModuleFormula(source, "us", arguments)),
              (ModuleFormulaAnswer{std::nullopt, std::nullopt, EStance::hold, 41, "steady"}));
    arguments["answer"] = json::parse(R"({"verdict": "unclear"})");
    const auto bad = failureOf(requestModuleFormula(source, "us", arguments));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->kind(), StoreFailure::unreadable);
    EXPECT_TRUE(bad->message().contains("verdict: no verdict \u201cunclear\u201d")) << bad->message().toStdString();
}

} // namespace
