// The model field of a role: which options a text lists, in which order, and when a
// typed model reaches the role.

#include "tests/app/ai/clients/ai_test_driver.h"

#include "app/ai/settings/model_options.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QStringList idsOf(const std::vector<AiModelEntry> &models)
{
    QStringList ids;
    for (const AiModelEntry &model : models)
        ids << model.id;
    return ids;
}

TEST(ModelOptions, NarrowByEqualThenBeginningThenHoldingCaseFolded)
{
    const std::vector<AiModelEntry> models{
        {"openai/gpt-4o", "$2.50"},          {"llama3:8b", "free"}, {"gpt-4o-mini", ""}, {"GPT", ""},
        {"mistral", "like gpt, but French"}, {"qwen", "loaded"}};
    struct Case
    {
        const char *field;
        const char *current;
        QStringList expected;
    };
    const Case cases[] = {
        // The field as the role has it: every model, that one first.
        {"", "", idsOf(models)},
        {"llama3:8b", "llama3:8b", {"llama3:8b", "openai/gpt-4o", "gpt-4o-mini", "GPT", "mistral", "qwen"}},
        {"  llama3:8b ", "llama3:8b", {"llama3:8b", "openai/gpt-4o", "gpt-4o-mini", "GPT", "mistral", "qwen"}},
        // Typed: equal, then beginning, then the id or the detail holding it.
        {"gpt", "", {"GPT", "gpt-4o-mini", "openai/gpt-4o", "mistral"}},
        {"GPT-4", "qwen", {"gpt-4o-mini", "openai/gpt-4o"}},
        {"free", "", {"llama3:8b"}},
        {"nothing-like-it", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(modelOptions(models, QString::fromUtf8(c.field), QString::fromUtf8(c.current))), c.expected)
            << "field '" << c.field << "'";
}

class ModelFieldTest : public ::testing::Test
{
protected:
    std::unique_ptr<ModelFieldState> field(const QString &current)
    {
        return std::make_unique<ModelFieldState>(current, [this](const QString &model) { committed << model; });
    }
    void pass(int ms) { clocks.clock->advance(std::chrono::milliseconds(ms)); }

    ManualClockScope clocks;
    QStringList committed;
};

TEST_F(ModelFieldTest, ATypedModelIsCommittedSevenHundredMillisecondsAfterTheLastKey)
{
    auto model = field(QStringLiteral("gpt-a"));
    model->type(QStringLiteral("my-own"));
    pass(500);
    model->type(QStringLiteral("my-own-model "));
    pass(699);
    EXPECT_TRUE(committed.isEmpty()) << "each key starts the wait again";
    pass(1);
    EXPECT_EQ(committed, QStringList{QStringLiteral("my-own-model")});
    // A model no list names is the user's to type; the same text again commits nothing.
    model->enter(std::nullopt);
    EXPECT_EQ(committed.size(), 1);
}

TEST_F(ModelFieldTest, TypingAndErasingBackToTheRolesModelCommitsNothing)
{
    auto model = field(QStringLiteral("gpt-a"));
    model->type(QStringLiteral("gpt-ab"));
    model->type(QStringLiteral("gpt-a"));
    pass(1000);
    model->focusChanged(false);
    model.reset();
    EXPECT_TRUE(committed.isEmpty()) << committed.join(',').toStdString();
}

TEST_F(ModelFieldTest, EnterFocusLossPickAndReleaseCommitAtOnce)
{
    auto model = field(QString());
    model->type(QStringLiteral("typed-then-enter"));
    model->enter(QStringLiteral("highlighted"));
    EXPECT_EQ(committed.last(), QStringLiteral("typed-then-enter")) << "no keyboard highlight: the text is taken";
    EXPECT_FALSE(model->commitPending());

    // The first arrow press only marks the highlight; Enter then picks it.
    model->type(QStringLiteral("gp"));
    EXPECT_FALSE(model->arrowKey(false)) << "without the list shown the key is the field's";
    EXPECT_TRUE(model->arrowKey(true));
    EXPECT_FALSE(model->arrowKey(true)) << "later presses move through the list";
    model->enter(QStringLiteral("gpt-b"));
    EXPECT_EQ(committed.last(), QStringLiteral("gpt-b"));
    EXPECT_EQ(model->text(), QStringLiteral("gpt-b"));

    model->pick(QStringLiteral("gpt-c"));
    EXPECT_EQ(committed.last(), QStringLiteral("gpt-c"));

    model->type(QStringLiteral("left-by-focus"));
    model->focusChanged(false);
    EXPECT_EQ(committed.last(), QStringLiteral("left-by-focus"));

    // Closing the settings with a wait pending still hands the model on.
    model->type(QStringLiteral("closed-while-waiting"));
    model.reset();
    EXPECT_EQ(committed.last(), QStringLiteral("closed-while-waiting"));
    pass(1000);
    EXPECT_EQ(committed.size(), 5);
}

} // namespace
