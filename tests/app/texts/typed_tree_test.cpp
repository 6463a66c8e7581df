// The typed tree against the flat table: every key reachable both ways with the same
// result, groups made once and only when read.

#include "app/texts/translation_probes.h"
#include "app/texts/translation_settings.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorvel::texts;

namespace {

// Fixed values the typed accessor passes itself, by key and parameter position.
std::optional<MessageValue> fixedValue(TextKey key, int param)
{
    // The param of an entry is the position in the key's schema, so reordering a message's
    // parameters also shifts which one is fixed.
    for (int i = 0; i < fixedArgumentCount; ++i) {
        const FixedArgument &f = fixedArguments[i];
        if (f.key == key && f.param == param) {
            // A fixed argument holds either a text or a number; a null text means that the number
            // is the value.
            if (f.text)
                return MessageValue(QString::fromUtf8(f.text));
            return MessageValue(f.number);
        }
    }
    return std::nullopt;
}

// Values for one call: the count varies, every other parameter gets a text of its own
// name so a swapped placeholder shows.
struct CallValues
{
    // Values by position for the typed call; flat below holds them by name for the table lookup.
    ProbeValues typed;
    MessageArguments flat;
};

// Builds both argument lists from one schema. Where the accessor fixes a value, only the flat list
// gets that value. For chat.toggle the typed side is handed "<shortcut>" and the flat side
// "Ctrl+J", so the two texts agree only if the accessor uses its own constant.
CallValues valuesFor(TextKey key, const MessageValue &count)
{
    CallValues out;
    const KeySchema &schema = keySchema[int(key)];
    for (int i = 0; i < schema.paramCount; ++i) {
        const QString name = QString::fromUtf8(schema.params[i]);
        MessageValue v = name == u"count" ? count : MessageValue(u'<' + name + u'>');
        out.typed.push_back(v);
        out.flat.emplace_back(name, fixedValue(key, i).value_or(v));
    }
    return out;
}

} // namespace

TEST(TypedTree, EveryKeyGivesWhatTheFlatTableGives)
{
    // A tree of its own over the English data, apart from the shared table.
    Translations texts(AppLocale::en, englishTableData());
    std::set<int> reached;
    // Chosen to reach the singular, the plural, zero, a negative number and a fraction type with a
    // whole value; 21 would expose a Russian rule used by mistake.
    const MessageValue counts[] = {0, 1, 2, 1.0, 21, -3};
    for (const TranslationProbe &probe : translationProbes()) {
        reached.insert(int(probe.key));
        const QString key = TranslationTable::keyName(probe.key);
        const TranslationEntry entry = texts.translationByKey(key);
        ASSERT_FALSE(entry.isNull()) << key.toStdString();
        if (entry.isText()) {
            // A plain text takes no values, so one call is enough and the counts are skipped.
            EXPECT_EQ(probe.typed(texts, {}), entry.text()) << key.toStdString();
            continue;
        }
        for (const MessageValue &count : counts) {
            const CallValues v = valuesFor(probe.key, count);
            const QString typed = probe.typed(texts, v.typed);
            EXPECT_EQ(typed, entry.message()(v.flat)) << key.toStdString();
            // A brace left over means a placeholder that neither the caller nor the accessor
            // filled. Equality alone would miss it if both routes left the same one.
            EXPECT_FALSE(typed.contains(u'{')) << key.toStdString();
        }
    }
    // Collected as a set, so a key probed twice counts once and cannot hide one that has no probe.
    EXPECT_EQ(int(reached.size()), textKeyCount);
}

TEST(TypedTree, GroupsAreMadeOnFirstReadAndKept)
{
    // Must be a fresh tree: the shared table may already have built sections, and the count has to
    // start at 0.
    Translations texts(AppLocale::en, englishTableData());
    EXPECT_EQ(texts.builtSectionCount(), 0);
    // Addresses are compared, not contents, to show that the second read returns the same group
    // object.
    const KeywordsTexts *first = &texts.keywords();
    EXPECT_EQ(first, &texts.keywords());
    EXPECT_EQ(&texts.keywords().filters(), &texts.keywords().filters());
    EXPECT_EQ(&texts.keywords().filters().root(), &texts);
    // Reaching a group costs no text; reading one makes its section only.
    EXPECT_EQ(texts.builtSectionCount(), 0);
    EXPECT_EQ(texts.keywords().filters().rankTop(), QStringLiteral("Top 10"));
    EXPECT_EQ(texts.builtSectionCount(), 1);
    // Columns and filters are different groups of one section, so reading a second group builds
    // nothing new and the count stays at 1.
    EXPECT_EQ(texts.keywords().columns().volume(), QStringLiteral("Volume"));
    EXPECT_EQ(texts.builtSectionCount(), 1);
}

TEST(TypedTree, ListsAndMapsAreFreshCopiesInTableOrder)
{
    const Translations &en = TranslationSettings::instance().englishTable();
    const QStringList months = en.common().months();
    EXPECT_EQ(months,
              QStringList({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}));
    EXPECT_EQ(en.chat().examples(),
              QStringList({"How is the app that is open doing?", "Which keywords should I add in this country?",
                           "What should I change in the listing to hold more keywords?"}));

    // A copy that is edited below; the table is then read again to show that neither the removal
    // nor the extra entry reached it.
    OrderedTextMap actions = en.chat().actions();
    EXPECT_EQ(actions.size(), 52);
    EXPECT_EQ(actions.keys().first(), QStringLiteral("apps_list"));
    EXPECT_EQ(actions.keys().last(), QStringLiteral("backup_restore"));
    EXPECT_EQ(actions.value("rival_set"), QStringLiteral("Competitor"));
    actions.remove("apps_list");
    actions.insert("extra", "Extra");
    EXPECT_EQ(en.chat().actions().size(), 52);
    EXPECT_FALSE(en.chat().actions().contains("extra"));

    const OrderedTextMap args = en.chat().args();
    EXPECT_EQ(args.size(), 51);
    EXPECT_EQ(args.value("rival"), QStringLiteral("Competitor"));
    // Safe to compare with the edited copy, because only "apps_list" was removed from it.
    EXPECT_EQ(args.value("settings"), actions.value("settings_read"));
    EXPECT_EQ(args.value("keywords"), actions.value("keywords_list"));

    // No two actions share a title, nor two parameters.
    for (const OrderedTextMap &map : {en.chat().actions(), args}) {
        // Made anew for each map, so titles must be unique within a map but may repeat across the
        // two: "Competitor" names both the action rival_set and the parameter rival.
        std::set<QString> titles;
        for (const auto &[code, title] : map)
            EXPECT_TRUE(titles.insert(title).second) << title.toStdString();
    }

    const OrderedTextMap words = en.chat().words();
    EXPECT_EQ(words.keys(), QStringList({"yes", "no", "mine", "competitor", "follow", "ignore", "forget"}));
    EXPECT_EQ(words.value("follow"), QStringLiteral("a competitor to follow"));

    EXPECT_EQ(en.countries().size(), 177);
    EXPECT_EQ(en.languages().size(), 77);
    EXPECT_EQ(en.charts().categories().appStore().value("6014"), QStringLiteral("Games"));
    EXPECT_FALSE(en.charts().categories().appStore().contains("6019"));
}

TEST(TypedTree, GoalsAndTheirNotesPairUp)
{
    const Translations &en = TranslationSettings::instance().englishTable();
    // Keys are joined at run time, so a goal added without its note would show only as a null
    // entry.
    for (const char *goal : {"reach", "top", "brand", "brandIdea", "free"}) {
        EXPECT_TRUE(en[QStringLiteral("drafts.goals.") + goal].isText()) << goal;
        EXPECT_TRUE(en[QStringLiteral("drafts.goalNotes.") + goal].isText()) << goal;
    }
    EXPECT_TRUE(en["drafts.goals.own"].isText());
    // The goal "own" is the exception: it has a title and no note, and a missing key reads as a
    // null entry.
    EXPECT_TRUE(en["drafts.goalNotes.own"].isNull());
}
