// Reading the model's variants leniently, and cleaning an App Store keyword field.
#include "app/keywords/drafts/variants_answer.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

// Free is left out although it is a goal too, so a list that asks for these three does not ask for
// every goal.
const std::vector<EDraftGoal> threeGoals{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand};

// Keeps the order in which the variants were read, so comparing the result checks their places as
// well as which goals were kept.
std::vector<EDraftGoal> goalsOf(const AnsweredVariants &answered)
{
    std::vector<EDraftGoal> goals;
    for (const auto &[goal, variant] : answered)
        goals.push_back(goal);
    return goals;
}

TEST(VariantsAnswer, WhichGoalsAreRead)
{
    struct Case
    {
        const char *name;
        Json answer;
        std::vector<EDraftGoal> asked;
        std::vector<EDraftGoal> read;
    };
    // The well-formed variant that the cases mix with bad ones, to show that a bad neighbour does
    // not cost a good one its place.
    const Json reach{{"goal", "reach"}, {"name", "A"}};
    // An answer of the wrong shape gives an empty list, not an error. Goal texts are matched by
    // exact case, so "Reach" is no goal. The order comes from the answer, not from the goals
    // asked: top, reach, top gives top, reach, although threeGoals names reach first.
    const std::vector<Case> cases{
        {"not an object", Json::array({reach}), threeGoals, {}},
        {"no variants", Json{{"pick", "reach"}}, threeGoals, {}},
        {"variants as a text", Json{{"variants", "reach"}}, threeGoals, {}},
        {"own and a wrong case", Json{{"variants", {{{"goal", "own"}}, {{"goal", "Reach"}}}}}, threeGoals, {}},
        {"goal not asked", Json{{"variants", {{{"goal", "free"}}, reach}}}, {EDraftGoal::reach}, {EDraftGoal::reach}},
        {"first of a goal wins, its place kept",
         Json{{"variants", {{{"goal", "top"}, {"name", "first"}}, reach, {{"goal", "top"}, {"name", "second"}}}}},
         threeGoals,
         {EDraftGoal::top, EDraftGoal::reach}},
        {"non-objects and numbers for goals skipped",
         Json{{"variants", {1, "top", nullptr, {{"goal", 2}}, reach}}},
         threeGoals,
         {EDraftGoal::reach}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(goalsOf(readVariantsAnswer(c.answer, c.asked)), c.read) << c.name;
    // The list of goals looks the same whichever top was kept, so the name has to tell them apart.
    const Json twoTops{{"variants", {{{"goal", "top"}, {"name", "first"}}, {{"goal", "top"}, {"name", "second"}}}}};
    EXPECT_EQ(answeredFor(readVariantsAnswer(twoTops, threeGoals), EDraftGoal::top)->name, "first");
}

TEST(VariantsAnswer, FieldsAsText)
{
    // Far beyond the 100 characters a description phrase may have, yet a name of this length is
    // kept whole.
    const QString huge = QString(10000, QLatin1Char('x'));
    // Each field holds a type or form a model might send by mistake: a number, padded text, null,
    // a plain text where a list belongs, a list where a text belongs.
    const Json answer{{"variants",
                       {{{"goal", "reach"},
                         {"name", 2048},
                         {"subtitle", "  ازرع عاداتك 🌱  "},
                         {"keywords", nullptr},
                         {"descriptionPhrases", huge.toStdString()}},
                        {{"goal", "top"}, {"name", huge.toStdString()}, {"rationale", Json::array({"a"})}}}}};
    const AnsweredVariants read = readVariantsAnswer(answer, threeGoals);
    ASSERT_EQ(read.size(), 2u);
    const AnsweredVariant &reach = read[0].second;
    EXPECT_EQ(reach.name, "2048");
    EXPECT_EQ(reach.subtitle, "ازرع عاداتك 🌱");
    // A null field and one that is absent, as the rationale of this variant is, both read as empty
    // text.
    EXPECT_EQ(reach.keywords, "");
    EXPECT_EQ(reach.rationale, "");
    EXPECT_TRUE(reach.descriptionPhrases.isEmpty());
    EXPECT_EQ(read[1].second.name, huge);
    // A list in a text field is kept as its compact JSON, so nothing the model said is lost.
    EXPECT_EQ(read[1].second.rationale, "[\"a\"]");
}

TEST(VariantsAnswer, DescriptionPhrases)
{
    // Of these six, three survive: the first, trimmed, with single spaces and in lower case, then
    // the 100 letters and the number as text. The second equals the first once that is normalized,
    // the empty one is dropped, and 101 letters are one too many.
    Json phrases =
        Json::array({"  Habit   Tracker ", "habit tracker", "", std::string(101, 'a'), std::string(100, 'b'), 42});
    // Brings the usable phrases to 18, past the limit of 12.
    for (int i = 0; i < 15; ++i)
        phrases.push_back("phrase " + std::to_string(i));
    const Json answer{{"variants", {{{"goal", "reach"}, {"descriptionPhrases", phrases}}}}};
    const QStringList read = readVariantsAnswer(answer, threeGoals)[0].second.descriptionPhrases;
    ASSERT_EQ(read.size(), 12);
    EXPECT_EQ(read[0], "habit tracker");
    EXPECT_EQ(read[1], QString(100, QLatin1Char('b')));
    EXPECT_EQ(read[2], "42");
    EXPECT_EQ(read[3], "phrase 0");
    // Three phrases from the first six plus "phrase 0" to "phrase 8" make 12; the later ones are
    // cut.
    EXPECT_EQ(read[11], "phrase 8");
}

TEST(VariantsAnswer, GoalOfText)
{
    struct Case
    {
        Json value;
        std::optional<EDraftGoal> goal;
    };
    // The last value is a JSON null, which is a value that exists; the null pointer checked after
    // the loop stands for no value at all.
    const std::vector<Case> cases{{"reach", EDraftGoal::reach}, {"free", EDraftGoal::free}, {"own", std::nullopt},
                                  {"Top", std::nullopt},        {1, std::nullopt},          {nullptr, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(goalOfText(&c.value), c.goal) << c.value.dump();
    EXPECT_EQ(goalOfText(nullptr), std::nullopt);
}

TEST(VariantsAnswer, KeywordFieldCleaning)
{
    struct Case
    {
        QString field;
        QString name;
        QString subtitle;
        QString cleaned;
        std::vector<RemovedWord> removed;
    };
    // Words of the name or subtitle go as repeated, whatever their case. Filler covers single
    // characters and bare punctuation, while "3d" stays. A later word goes as doubled when an
    // earlier one matches it, even as singular to plural. "self-care" counts as one word, so "self
    // care" after it stays, and "for-the" goes whole because both its parts are filler.
    const std::vector<Case> cases{
        {"habit tracker,daily",
         "Habit Tracker",
         "Daily",
         "",
         {{"habit", ERemovedWhy::repeated}, {"tracker", ERemovedWhy::repeated}, {"daily", ERemovedWhy::repeated}}},
        {"the streak,a 3d goal,... x,5",
         "Garden",
         "",
         "streak,3d goal",
         {{"the", ERemovedWhy::filler},
          {"a", ERemovedWhy::filler},
          {"...", ERemovedWhy::filler},
          {"x", ERemovedWhy::filler},
          {"5", ERemovedWhy::filler}}},
        {"mood log,mood diary", "Garden", "", "mood log,diary", {{"mood", ERemovedWhy::doubled}}},
        {"self-care,self care,for-the", "Garden", "", "self-care,self care", {{"for-the", ERemovedWhy::filler}}},
        {"goals,goal", "Garden", "", "goals", {{"goal", ERemovedWhy::doubled}}},
    };
    for (const Case &c : cases) {
        const CleanedKeywordField result = cleanVariantKeywordField(c.field, c.name, c.subtitle);
        EXPECT_EQ(result.field, c.cleaned) << c.field.toStdString();
        // The order counts too: removed words are listed as they stand in the field.
        EXPECT_EQ(result.removed, c.removed) << c.field.toStdString();
    }
}

TEST(VariantsAnswer, VariantByStore)
{
    AnsweredVariant answered;
    answered.name = QStringLiteral("Habit Garden");
    answered.subtitle = QStringLiteral("Daily tracker");
    // The spaces around "habit" must not hide that the name already has it.
    answered.keywords = QStringLiteral("streak, habit ,goals");
    answered.descriptionPhrases = {QStringLiteral("habit tracker")};
    answered.rationale = QStringLiteral("why");
    const DraftVariant apple = variantFromAnswer(EStore::appStore, "id-1", EDraftGoal::top, answered);
    // Cleaned against the variant's own name and subtitle, so "habit" goes and its comma with it.
    EXPECT_EQ(apple.keywords, "streak,goals");
    EXPECT_EQ(apple.removed, (std::vector<RemovedWord>{{"habit", ERemovedWhy::repeated}}));
    EXPECT_TRUE(apple.descriptionPhrases.isEmpty());
    // The same answer for the other store keeps the phrases and drops the keyword field. No
    // cleaning takes place, so nothing is listed as removed, and "habit tracker" stays although
    // the name and subtitle hold both words.
    const DraftVariant play = variantFromAnswer(EStore::googlePlay, "id-2", EDraftGoal::top, answered);
    EXPECT_EQ(play.keywords, "");
    EXPECT_TRUE(play.removed.empty());
    EXPECT_EQ(play.descriptionPhrases, answered.descriptionPhrases);
    EXPECT_EQ(play.review, EDraftReview::none);
    EXPECT_FALSE(play.edited);
    EXPECT_EQ(play.rationale, "why");
}

} // namespace
} // namespace quorvel
