/*
 * Checks how the JSON arguments of a tool call become texts, numbers, truths, lists, stores,
 * markets and apps, and which failure a bad one gives. Arguments are mostly written as JSON text
 * and parsed, so a test can tell an absent name, a null, an empty text and a wrong type apart.
 * Success is checked on the returned value. Failures go through failureOf, which turns a thrown
 * OperationError into a value whose kind, message and hint can be compared word for word. The
 * tests share no state, and each builds its own apps and settings.
 */
#include "app/ai/actions/tool_arguments.h"

#include "app/core/util/operation_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace quorvel;

namespace {

// The name matters to the tests: failures about markets begin with "Tally". Markets are kept as
// given, so a caller writes them in the form of the store, such as gp-us for Google Play.
TrackedApp appIn(EStore store, QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.name = QStringLiteral("Tally");
    app.store = store;
    app.markets = std::move(markets);
    return app;
}

// The failure of a call, or none when it succeeded.
std::optional<OperationError> failureOf(const std::function<void()> &call)
{
    // Only OperationError is turned into a value. Another kind of exception passes through and
    // fails the test that made the call, so it can't be mistaken for an expected failure.
    try {
        call();
    } catch (const OperationError &error) {
        return error;
    }
    return std::nullopt;
}

ToolArgs parsed(const char *json)
{
    return ToolArgs::parse(json);
}

} // namespace

TEST(ToolArguments, OptionalTexts)
{
    // One argument for each state a text can be in: padded, empty, null and of a wrong type. The
    // name "absent" is left out on purpose.
    const auto args = parsed(R"({"a": "  x  ", "empty": "", "n": null, "num": 3, "list": ["x"]})");
    EXPECT_EQ(toolArgOptionalText(args, "a"), QStringLiteral("x"));
    // An empty text is still a given one: the result holds an empty string, while null and an
    // absent name below hold nothing. An empty optional would not equal QString() here.
    EXPECT_EQ(toolArgOptionalText(args, "empty"), QString());
    EXPECT_FALSE(toolArgOptionalText(args, "n"));
    EXPECT_FALSE(toolArgOptionalText(args, "absent"));
    // Presence does not depend on the type: the number 3 counts as given, although reading it as a
    // text fails below. Null counts as not given.
    EXPECT_TRUE(hasToolArg(args, "num"));
    EXPECT_FALSE(hasToolArg(args, "n"));
    for (const char *name : {"num", "list"}) {
        const auto error = failureOf([&] { toolArgOptionalText(args, name); });
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->kind(), EActionFailure::invalid);
        EXPECT_EQ(error->message(), QString::fromLatin1(name) + " has a wrong value.");
    }
    // Arguments that are not even an object hold nothing.
    EXPECT_FALSE(toolArgOptionalText(parsed("[1, 2]"), "a"));
}

TEST(ToolArguments, MarketsOfAnApp)
{
    struct Case
    {
        EStore store;
        QStringList markets;
        // The market as the caller writes it, before trimming, lower case and the store's prefix
        // are dealt with.
        const char *value;
        const char *market; // null: not found
    };
    // The given market is brought to the form of the app's store before it is looked up. For
    // Google Play "de" becomes "gp-de"; for the App Store "gp-de" loses its prefix and finds "de",
    // and " US " is trimmed and lowered to "us". The last two rows find nothing: "fr" is not among
    // the app's markets, and "gp-" has no country after its prefix.
    const Case cases[] = {
        {EStore::appStore, {"us", "de"}, "de", "de"},
        {EStore::appStore, {"us", "de"}, " US ", "us"},
        {EStore::googlePlay, {"gp-us", "gp-de"}, "de", "gp-de"},
        {EStore::googlePlay, {"gp-us"}, "gp-us", "gp-us"},
        {EStore::appStore, {"us", "de"}, "gp-de", "de"},
        {EStore::ruStore, {"rs-ru"}, "ru", "rs-ru"},
        {EStore::googlePlay, {"gp-us"}, "fr", nullptr},
        {EStore::appStore, {"us"}, "gp-", nullptr},
    };
    for (const auto &c : cases) {
        const auto app = appIn(c.store, c.markets);
        if (c.market) {
            EXPECT_EQ(appMarketArg(app, c.value), QString::fromLatin1(c.market)) << c.value;
            continue;
        }
        const auto error = failureOf([&] { appMarketArg(app, c.value); });
        ASSERT_TRUE(error) << c.value;
        EXPECT_EQ(error->kind(), EActionFailure::notFound);
        // The message repeats the caller's own text, so "fr" stays "fr" and does not turn into
        // "gp-fr". The hint lists the markets as the app holds them.
        EXPECT_EQ(error->message(), QStringLiteral("Tally does not track the market ") + c.value + ".");
        EXPECT_EQ(error->hint(), "The markets of this app: " + c.markets.join(", ") + ".");
    }
    // Where the market is optional, an empty text means the same as leaving it out. A value of a
    // wrong type still fails and is not passed over as absent.
    const auto app = appIn(EStore::googlePlay, {"gp-us"});
    EXPECT_FALSE(optionalAppMarketArg(app, parsed(R"({"market": ""})")));
    EXPECT_FALSE(optionalAppMarketArg(app, parsed(R"({})")));
    EXPECT_EQ(optionalAppMarketArg(app, parsed(R"({"market": "US"})")), QStringLiteral("gp-us"));
    EXPECT_TRUE(failureOf([&] { optionalAppMarketArg(app, parsed(R"({"market": 7})")); }));
}

TEST(ToolArguments, KeywordObjects)
{
    // An empty list is a valid answer with no objects, unlike an absent or null one, which is
    // reported as missing below.
    EXPECT_TRUE(keywordsArgObjects(parsed(R"({"keywords": []})")).empty());
    const auto two = keywordsArgObjects(parsed(R"({"keywords": [{"phrase": "a"}, {}]})"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["phrase"], "a");
    struct Case
    {
        const char *args;
        const char *message;
    };
    // One wrong element fails the whole list: [{}, 3] is refused although its first element is an
    // object. A list of texts and a bare text are refused with the same message, so the message
    // names the argument and not the element.
    for (const auto &c :
         {Case{R"({"keywords": ["a"]})", "keywords has a wrong value."},
          Case{R"({"keywords": "a"})", "keywords has a wrong value."},
          Case{R"({"keywords": [{}, 3]})", "keywords has a wrong value."}, Case{R"({})", "keywords is missing."},
          Case{R"({"keywords": null})", "keywords is missing."}}) {
        const auto error = failureOf([&] { keywordsArgObjects(parsed(c.args)); });
        ASSERT_TRUE(error) << c.args;
        EXPECT_EQ(error->kind(), EActionFailure::invalid);
        EXPECT_EQ(error->message(), QString::fromLatin1(c.message));
        EXPECT_FALSE(error->hint());
        EXPECT_TRUE(error->choices().empty());
    }
    // Only the kind is set, so the answer must follow from it alone.
    TaskRecord task;
    task.kind = ETaskKind::findKeywords;
    EXPECT_TRUE(isFindKeywordsTask(task));
    task.kind = ETaskKind::bringKeywords;
    EXPECT_FALSE(isFindKeywordsTask(task));
}

namespace {

// What a call is expected to fail with. Leaving out the hint means that the failure must have
// none, not that the hint goes unchecked.
struct Failure
{
    Failure(EActionFailure kind, QString message, std::optional<QString> hint = std::nullopt)
        : kind(kind)
        , message(std::move(message))
        , hint(std::move(hint))
    {}
    EActionFailure kind;
    QString message;
    std::optional<QString> hint;
};

// Runs the call and compares the whole failure. The ASSERT leaves only this helper, so the calling
// test goes on to its next check; the label tells which call went wrong, since the reported line
// is the same for all of them.
void expectFailure(const std::function<void()> &call, const Failure &expected, const char *label)
{
    const auto error = failureOf(call);
    ASSERT_TRUE(error) << label;
    EXPECT_EQ(error->kind(), expected.kind) << label;
    EXPECT_EQ(error->message(), expected.message) << label;
    EXPECT_EQ(error->hint(), expected.hint) << label;
    EXPECT_FALSE(error->retryAfter()) << label;
}

// The store is not set, and the summaries below expect the default to read appStore. An app
// without a store id stands for one whose summary has no storeId key.
TrackedApp namedApp(const char *id, const char *name, EAppKind kind, std::optional<QString> storeId = std::nullopt)
{
    TrackedApp app;
    app.id = QString::fromLatin1(id);
    app.name = QString::fromUtf8(name);
    app.kind = kind;
    app.storeId = std::move(storeId);
    app.markets = {"us"};
    return app;
}

} // namespace

TEST(ToolArguments, TextsNumbersTruthsAndLists)
{
    // The values sit at the edges of each type: 10.0 is whole though written with a fraction,
    // 1e300 is whole but far beyond 64 bits, and "true" is a text that only looks like a truth.
    const auto args = parsed(R"({"name": "  Notes ", "blank": "   ", "num": 12, "whole": 10.0, "half": 10.5,
        "neg": -1, "big": 1e300, "yes": true, "word": "true", "list": [" a ", "", "b"], "mixed": ["a", 1],
        "nothing": null})");
    EXPECT_EQ(toolArgText(args, "name"), QStringLiteral("Notes"));
    // Trimming comes before the check for emptiness, so three spaces are missing rather than
    // wrong. A required text treats blank, absent and null alike; only a value of another type is
    // wrong.
    expectFailure([&] { toolArgText(args, "blank"); }, {EActionFailure::invalid, "blank is missing."}, "blank");
    expectFailure([&] { toolArgText(args, "absent"); }, {EActionFailure::invalid, "absent is missing."}, "absent");
    expectFailure([&] { toolArgText(args, "nothing"); }, {EActionFailure::invalid, "nothing is missing."}, "null");
    expectFailure([&] { toolArgText(args, "num"); }, {EActionFailure::invalid, "num has a wrong value."}, "num");

    EXPECT_EQ(toolArgInt(args, "num"), 12);
    EXPECT_EQ(toolArgInt(args, "whole", 1, 45), 10);
    EXPECT_FALSE(toolArgInt(args, "absent"));
    EXPECT_FALSE(toolArgInt(args, "nothing"));
    // Each row breaks one rule: 10.5 has a fraction, -1 lies below 0, 12 lies below 13 and then
    // above 11, 1e300 does not fit, and a text or a truth is no number. A value out of range is
    // refused, not moved to the nearest bound.
    for (const auto &[name, minimum, maximum] :
         {std::tuple<const char *, qint64, std::optional<qint64>>{"half", 0, std::nullopt},
          {"neg", 0, std::nullopt},
          {"num", 13, std::nullopt},
          {"num", 1, 11},
          {"big", 0, std::nullopt},
          {"name", 0, std::nullopt},
          {"yes", 0, std::nullopt}})
        expectFailure([&] { toolArgInt(args, name, minimum, maximum); },
                      {EActionFailure::invalid, QString::fromLatin1(name) + " has a wrong value."}, name);

    // The last argument is the answer for an absent or null value. A given value wins over it:
    // "yes" is true although the default is false.
    EXPECT_TRUE(toolArgBool(args, "yes", false));
    EXPECT_TRUE(toolArgBool(args, "absent", true));
    EXPECT_FALSE(toolArgBool(args, "nothing", false));
    for (const char *name : {"word", "num", "list"})
        expectFailure([&] { toolArgBool(args, name, false); },
                      {EActionFailure::invalid, QString::fromLatin1(name) + " has a wrong value."}, name);

    // Items are trimmed and the empty ones dropped, so [" a ", "", "b"] gives a and b. An absent
    // list gives no value, which differs from an empty list.
    EXPECT_EQ(toolArgStringList(args, "list"), QStringList({"a", "b"}));
    EXPECT_FALSE(toolArgStringList(args, "absent"));
    // A number among the texts fails the whole list, and a single text is not taken as a list of
    // one.
    for (const char *name : {"mixed", "name"})
        expectFailure([&] { toolArgStringList(args, name); },
                      {EActionFailure::invalid, QString::fromLatin1(name) + " has a wrong value."}, name);
}

TEST(ToolArguments, ChoicesStoresAndMarkets)
{
    // Store names must match in case, unlike markets: "AppStore" is refused with the list of valid
    // names. An empty store is missing and carries no hint.
    EXPECT_EQ(storeArg(parsed(R"({"store": "appStore"})")), EStore::appStore);
    expectFailure([&] { storeArg(parsed(R"({"store": "AppStore"})")); },
                  {EActionFailure::invalid, "store has a wrong value.", "One of: appStore, googlePlay, ruStore."},
                  "AppStore");
    expectFailure([&] { storeArg(parsed(R"({"store": ""})")); }, {EActionFailure::invalid, "store is missing."},
                  "empty store");
    EXPECT_FALSE(
        toolArgChoice(std::vector<EAppKind>{EAppKind::mine, EAppKind::competitor}, "kind", parsed(R"({"kind": ""})")));
    // The kind "idea" exists, yet it is not among the choices offered here. Both the check and the
    // hint follow the list passed in, not the whole enum.
    expectFailure(
        [&] {
            toolArgChoice(std::vector<EAppKind>{EAppKind::mine, EAppKind::competitor}, "kind",
                          parsed(R"({"kind": "idea"})"));
        },
        {EActionFailure::invalid, "kind has a wrong value.", "One of: mine, competitor."}, "idea kind");

    // With no app or store to go by, a market is only trimmed and lowered and keeps its prefix.
    // Two letters are not enough to pass: "xx" fails.
    EXPECT_EQ(marketArg(parsed(R"({"market": " GP-US "})")), QStringLiteral("gp-us"));
    expectFailure([&] { marketArg(parsed(R"({"market": "xx"})")); },
                  {EActionFailure::invalid, "market has a wrong value.", "A market looks like us, gp-us, rs-ru."},
                  "xx");

    // A market may come with the prefix of another store or with none: "us" gains gp- for Google
    // Play, and "gp-de" becomes "de" for the App Store. A failure repeats the text in the caller's
    // own case.
    EXPECT_EQ(marketOfStore(EStore::googlePlay, "us"), QStringLiteral("gp-us"));
    EXPECT_EQ(marketOfStore(EStore::appStore, "gp-de"), QStringLiteral("de"));
    EXPECT_EQ(marketOfStore(EStore::ruStore, "RS-RU"), QStringLiteral("rs-ru"));
    expectFailure([&] { marketOfStore(EStore::googlePlay, "Atlantis"); },
                  {EActionFailure::invalid, "Atlantis is not a market of Google Play.",
                   "Markets of Google Play look like gp-us."},
                  "Atlantis");

    AppSettings settings;
    // The order counts: when no market is given, the first starter is used, so "ru" becomes
    // "gp-ru" for Google Play. An empty market counts as not given.
    settings.starterMarkets = {"ru", "us"};
    EXPECT_EQ(storeMarketArg(parsed(R"({"store": "googlePlay", "market": "de"})"), settings),
              std::make_pair(EStore::googlePlay, QStringLiteral("gp-de")));
    EXPECT_EQ(storeMarketArg(parsed(R"({"store": "googlePlay"})"), settings),
              std::make_pair(EStore::googlePlay, QStringLiteral("gp-ru")));
    EXPECT_EQ(storeMarketArg(parsed(R"({"store": "googlePlay", "market": ""})"), settings).second,
              QStringLiteral("gp-ru"));
    // With no starter markets there is still a default, which for RuStore is "rs-ru".
    settings.starterMarkets = {};
    EXPECT_EQ(defaultMarketOf(EStore::ruStore, settings), QStringLiteral("rs-ru"));

    const auto app = appIn(EStore::googlePlay, {"gp-us", "gp-de"});
    // Duplicates are found after conversion: "de" and "DE" both become "gp-de", which is kept
    // once, at its first place. The result follows the order of the call, not that of the app.
    EXPECT_EQ(toolArgMarkets(app, parsed(R"({"markets": ["de", "gp-us", "DE"]})")), QStringList({"gp-de", "gp-us"}));
    // An empty list means every market of the app, the same as no list at all.
    EXPECT_EQ(toolArgMarkets(app, parsed(R"({"markets": []})")), app.markets);
    EXPECT_EQ(toolArgMarkets(app, parsed(R"({})")), app.markets);
    expectFailure(
        [&] { toolArgMarkets(app, parsed(R"({"markets": ["fr"]})")); },
        {EActionFailure::notFound, "Tally does not track the market fr.", "The markets of this app: gp-us, gp-de."},
        "fr");
}

TEST(ToolArguments, AppsByIdNameAndPart)
{
    // The names overlap on purpose: "No" begins both "Notes" and "Notes Pro". The order matters
    // too, since the choices below are expected in it and the idea is read as apps[2].
    const std::vector<TrackedApp> apps = {
        namedApp("a1", "Notes", EAppKind::mine, QStringLiteral("111")),
        namedApp("a2", "Notes Pro", EAppKind::competitor, QStringLiteral("222")),
        namedApp("i1", "Budget idea", EAppKind::idea),
        namedApp("a3", "No", EAppKind::mine, QStringLiteral("333")),
    };
    struct Case
    {
        const char *text;
        AppArgRules rules;
        const char *id; // null: fails
        // The fields from here on count only in rows whose id is null; a row that finds its app
        // leaves them at their defaults.
        EActionFailure kind = EActionFailure::invalid;
        const char *message = "";
        const char *hint = "";
        int choices = 0;
    };
    // Expected only where a part of a name would have fitted. Under the same rule "zzz" fits
    // nothing and gets the usual hint.
    const char *wholeHint = "Give the whole name or the id: apps_list gives them. A part of a name does not do "
                            "for an action that removes data.";
    // An app is found by id, store id, whole name or part of a name, whatever the case of the
    // name. "budg" fits one app and finds it; "not" fits Notes and Notes Pro, but not No, and so
    // gives two choices. With ideaOnly, "a1" is found but has the wrong kind, so it is invalid
    // rather than not found.
    const Case cases[] = {
        {"notes", {}, "a1"},
        {"NOTES PRO", {}, "a2"},
        {"222", {}, "a2"},
        {"a3", {}, "a3"},
        {"no", {}, "a3"}, // a whole name beats the parts "Notes" and "Notes Pro"
        {"budg", {}, "i1"},
        {"not",
         {},
         nullptr,
         EActionFailure::ambiguous,
         "More than one app fits “not”.",
         "Call again with the id of one of the choices.",
         2},
        {"zzz",
         {},
         nullptr,
         EActionFailure::notFound,
         "No app “zzz” is tracked.",
         "Call apps_list for the names and ids."},
        {"zzz",
         {.ideaOnly = true},
         nullptr,
         EActionFailure::notFound,
         "There is no idea “zzz”.",
         "Call apps_list for the names and ids."},
        {"a1",
         {.ideaOnly = true},
         nullptr,
         EActionFailure::invalid,
         "“Notes” is an app, not an idea.",
         "Give an idea: apps_list marks them."},
        {"budget idea", {.ideaOnly = true}, "i1"},
        // Removing: a part of a name is never enough, a whole name or an id is.
        {"budg", {.wholeNameOnly = true}, nullptr, EActionFailure::notFound, "No app “budg” is tracked.", wholeHint},
        {"not", {.wholeNameOnly = true}, nullptr, EActionFailure::notFound, "No app “not” is tracked.", wholeHint},
        {"No", {.wholeNameOnly = true}, "a3"},
        {"111", {.wholeNameOnly = true}, "a1"},
        {"zzz",
         {.wholeNameOnly = true},
         nullptr,
         EActionFailure::notFound,
         "No app “zzz” is tracked.",
         "Call apps_list for the names and ids."},
    };
    for (const auto &c : cases) {
        const auto args = ToolArgs{{"app", c.text}};
        if (c.id) {
            EXPECT_EQ(resolveAppArg(apps, args, c.rules).id, QString::fromLatin1(c.id)) << c.text;
            continue;
        }
        const auto error = failureOf([&] { resolveAppArg(apps, args, c.rules); });
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->kind(), c.kind) << c.text;
        EXPECT_EQ(error->message(), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(error->hint(), QString::fromUtf8(c.hint)) << c.text;
        // Rows that name no count expect no choices, so only the ambiguous row may offer them.
        EXPECT_EQ(int(error->choices().size()), c.choices) << c.text;
    }
    // Left out, the rules are the plain ones, under which parts of names count. The choices are
    // compared as text, so the order of their keys is checked as well.
    const auto error = failureOf([&] { resolveAppArg(apps, ToolArgs{{"app", "not"}}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(nlohmann::ordered_json(error->choices()).dump(),
              R"([{"id":"a1","name":"Notes","store":"appStore","storeId":"111","kind":"mine"},)"
              R"({"id":"a2","name":"Notes Pro","store":"appStore","storeId":"222","kind":"competitor"}])");
    EXPECT_EQ(appSummaryJson(apps[2]).dump(), R"({"id":"i1","name":"Budget idea","store":"appStore","kind":"idea"})");
    // The last argument names the field to read in place of "app", and the message must use that
    // name.
    expectFailure(
        [&] {
            resolveAppArg(apps, ToolArgs{{"idea", " "}}, {}, "idea");
        },
        {EActionFailure::invalid, "idea is missing."}, "blank idea");
}
