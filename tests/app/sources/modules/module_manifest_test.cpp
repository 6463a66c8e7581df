#include "app/sources/modules/module_manifest.h"

#include <gtest/gtest.h>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// A module that reads results and cards of two stores, with a key and a choice.
json baseManifest()
{
    return json::parse(R"({
      "format": "quorvel-module", "version": 1,
      "module": {"id": "fake-store", "name": "  Fake store  "},
      "settings": [
        {"key": "apiKey", "secret": true, "required": true},
        {"key": "plan", "type": "choice", "options": [{"value": "free"}, {"value": "paid", "title": "Paid"}],
         "default": "free"}
      ],
      "run": {"command": ["python3", "module.py"]},
      "reads": {"stores": ["appStore", "googlePlay"], "operations": ["results", "cards", "cards"]},
      "results": {"depth": 50, "cards": "mixed"},
      "cards": {"perRequest": 3},
      "limit": {"every": 0.5, "apart": {"cards": 2}}
    })");
}

json patched(const std::string &pointer, const json &value)
{
    json manifest = baseManifest();
    if (value.is_discarded())
        manifest.erase(manifest.find(pointer.substr(1)));
    else
        manifest[json::json_pointer(pointer)] = value;
    return manifest;
}

json removed()
{
    return json(json::value_t::discarded);
}

TEST(ModuleManifest, ReadsTheBaseManifest)
{
    const ModuleManifest manifest = readModuleManifest(baseManifest());
    EXPECT_EQ(manifest.id, "fake-store");
    EXPECT_EQ(manifest.name, "Fake store");
    EXPECT_EQ(manifest.run.kind, EModuleKind::program);
    EXPECT_EQ(manifest.run.command, (QStringList{"python3", "module.py"}));
    EXPECT_EQ(manifest.operations, (std::set<DataKind>{DataKind::cards, DataKind::results}));
    EXPECT_EQ(manifest.resultsDepth, 50);
    EXPECT_EQ(manifest.resultsCards, CardsMode::mixed);
    EXPECT_EQ(manifest.cardsPerRequest, 3);
    EXPECT_EQ(manifest.answerLimit, Micros(30'000'000));
    ASSERT_EQ(manifest.modes.size(), 1u);
    EXPECT_EQ(manifest.modes[0].id, "");
    EXPECT_EQ(manifest.modes[0].operations, manifest.operations);
    EXPECT_EQ(manifest.modes[0].pauses.every, Micros(500'000));
    EXPECT_EQ(manifest.modes[0].pauses.apart.at(DataKind::cards), Micros(2'000'000));
    ASSERT_EQ(manifest.settings.size(), 2u);
    EXPECT_TRUE(manifest.settings[0].secret);
    EXPECT_TRUE(manifest.settings[0].required);
    EXPECT_EQ(manifest.settings[0].title, "apiKey");
    EXPECT_EQ(manifest.settings[1].options[0].title, "free");
    EXPECT_EQ(manifest.settings[1].defaultValue, ModuleSettingValue(QString("free")));
}

TEST(ModuleManifest, FaultsNameTheirPlace)
{
    struct Case
    {
        const char *what;
        json manifest;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"not an object", json::array(), "", "not an object"},
        {"format", patched("/format", "other"), "format", "not \u201cquorvel-module\u201d"},
        {"version 2", patched("/version", 2), "version", "version 2; this app reads version 1"},
        {"version -1", patched("/version", -1), "version", "version -1; this app reads version 1"},
        {"version 1.5", patched("/version", 1.5), "version", "not a whole number"},
        {"id too long", patched("/module/id", std::string(41, 'a')), "module.id",
         "lowercase letters, digits and dashes, up to 40"},
        {"id dash last", patched("/module/id", "abc-"), "module.id", "lowercase letters, digits and dashes, up to 40"},
        {"id upper", patched("/module/id", "Abc"), "module.id", "lowercase letters, digits and dashes, up to 40"},
        {"blank name", patched("/module/name", "   "), "module.name", "empty"},
        {"setting key", patched("/settings/1/key", "9x"), "settings[1].key", "letters, digits and \u201c_\u201d"},
        {"setting twice", patched("/settings/1/key", "apiKey"), "settings[1].key", "twice"},
        {"setting no key", patched("/settings/1/key", nullptr), "settings[1].key", "missing"},
        {"secret number", patched("/settings/0/type", "number"), "settings[0].secret", "a secret is a text"},
        {"bad type", patched("/settings/0/type", "date"), "settings[0].type",
         "\u201ctext\u201d, \u201cnumber\u201d, \u201cbool\u201d or \u201cchoice\u201d"},
        {"empty text default", patched("/settings/0/default", ""), "settings[0].default", "not a text"},
        {"choice default", patched("/settings/1/default", "gold"), "settings[1].default",
         "not one of the \u201coptions\u201d"},
        {"option twice", patched("/settings/1/options/1/value", "free"), "settings[1].options[1].value", "twice"},
        {"option pattern", patched("/settings/1/options/1/value", "a b"), "settings[1].options[1].value",
         "letters, digits, \u201c_\u201d, \u201c.\u201d and \u201c-\u201d"},
        {"no options", patched("/settings/1/options", json::array()), "settings[1].options",
         "what the choice may be set to"},
        {"options on text", patched("/settings/0/options", json::array()), "settings[0].options",
         "only a \u201cchoice\u201d has them"},
        {"two runs", patched("/run/dava", "a.ht"), "run", "one of \u201cdava\u201d, \u201ccommand\u201d, \u201cmcp\u201d"},
        {"empty command", patched("/run/command", json::array({" "})), "run.command", "empty"},
        {"setting in command", patched("/run/command/1", "${apiKey}"), "run.command[1]",
         "a setting in the command: every user of the computer sees it"},
        {"dava outside", patched("/run", json{{"dava", "../x.ht"}}), "run.dava",
         "a \u201c.ht\u201d file in the folder of the module"},
        {"dava absolute", patched("/run", json{{"dava", "/x.ht"}}), "run.dava",
         "a \u201c.ht\u201d file in the folder of the module"},
        {"dava not ht", patched("/run", json{{"dava", "x.js"}}), "run.dava",
         "a \u201c.ht\u201d file in the folder of the module"},
        {"mcp both", patched("/run", json{{"mcp", {{"command", {"x"}}, {"url", "https://a.b"}}}}), "run.mcp",
         "either \u201ccommand\u201d or \u201curl\u201d"},
        {"mcp env unknown", patched("/run", json{{"mcp", {{"command", {"x"}}, {"env", {{"K", "${nope}"}}}}}}),
         "run.mcp.env.K", "no setting \u201cnope\u201d"},
        {"mcp header unknown",
         patched("/run", json{{"mcp", {{"url", "https://a.b/mcp"}, {"headers", {{"X-Key", "Bearer ${}"}}}}}}),
         "run.mcp.headers.X-Key", "no setting \u201c\u201d"},
        {"mcp ftp", patched("/run", json{{"mcp", {{"url", "ftp://a.b/mcp"}}}}), "run.mcp.url", "an http(s) address"},
        {"mcp plain http far", patched("/run", json{{"mcp", {{"url", "http://a.example.com/mcp"}}}}), "run.mcp.url",
         "an https address; plain http only on this computer"},
        {"answer limit", patched("/answerLimit", 0), "answerLimit", "seconds, more than 0"},
        {"unknown store", patched("/reads/stores/1", "steam"), "reads.stores[1]", "no store \u201csteam\u201d"},
        {"no stores", patched("/reads/stores", json::array()), "reads.stores", "empty"},
        {"market of other store", patched("/reads", json{{"stores", {"appStore"}}, {"markets", {"gp-us"}}, {"operations", {"cards"}}}),
         "reads.markets[0]", "no market \u201cgp-us\u201d in its stores"},
        {"unknown operation", patched("/reads/operations/0", "reviews"), "reads.operations[0]",
         "no operation \u201creviews\u201d"},
        {"no operations", patched("/reads/operations", json::array()), "reads.operations", "empty"},
        {"does nothing", patched("/reads", removed()), "",
         "what the module does: \u201creads\u201d, \u201cnumbers\u201d, \u201cideas\u201d or \u201cformula\u201d"},
        {"results missing", patched("/results", removed()), "results", "missing"},
        {"depth missing", patched("/results/depth", nullptr), "results.depth", "missing"},
        {"depth 0", patched("/results/depth", 0), "results.depth", "at least 1"},
        {"cards mode", patched("/results/cards", "some"), "results.cards",
         "\u201call\u201d, \u201cmixed\u201d or \u201cids\u201d"},
        {"per request 0", patched("/cards/perRequest", 0), "cards.perRequest", "at least 1"},
        {"no limit", patched("/limit", removed()), "limit", "missing"},
        {"half apart 0", patched("/limit/apart/results", 0), "limit.apart.results", "seconds, more than 0"},
        {"apart unknown", patched("/limit/apart/reviews", 1), "limit.apart.reviews", "no operation \u201creviews\u201d"},
        {"when bool", patched("/limit/when", json{{"apiKey", json::object()}}), "limit.when.apiKey",
         "no choice \u201capiKey\u201d among the settings"},
        {"when two", patched("/limit/when", json{{"plan", json::object()}, {"x", 1}}), "limit.when",
         "one setting, a choice"},
        {"when value", patched("/limit/when", json{{"plan", {{"gold", {{"every", 1}}}}}}), "limit.when.plan.gold",
         "no value \u201cgold\u201d of \u201cplan\u201d"},
        {"address", patched("/addresses", json{"ok.example.com", "*"}), "addresses[1]",
         "a host: \u201capi.example.com\u201d"},
        {"wildcard label", patched("/addresses", json{"*.com"}), "addresses[0]", "a host: \u201capi.example.com\u201d"},
        {"wildcard suffix", patched("/addresses", json{"*.co.uk"}), "addresses[0]",
         "a host: \u201capi.example.com\u201d"},
        {"homepage", patched("/module/homepage", "example.com"), "module.homepage", "an http(s) address"},
        {"spends", patched("/module/spends", "yes"), "module.spends", "not true or false"},
        {"numbers no scale", patched("/numbers", json{{"stores", {"appStore"}}}), "numbers",
         "the scale of \u201cvolume\u201d, of \u201cdifficulty\u201d or of both"},
        {"log scale from 0", patched("/numbers", json{{"stores", {"appStore"}}, {"volume", {{"from", 0}, {"to", 100}, {"log", true}}}}),
         "numbers.volume.to", "not the same as \u201cfrom\u201d; on a \u201clog\u201d scale, both 1 or more"},
        {"flat scale", patched("/numbers", json{{"stores", {"appStore"}}, {"difficulty", {{"from", 5}, {"to", 5}}}}),
         "numbers.difficulty.to", "not the same as \u201cfrom\u201d; on a \u201clog\u201d scale, both 1 or more"},
        {"fresh 0", patched("/numbers", json{{"stores", {"appStore"}}, {"volume", {{"from", 0}, {"to", 9}}}, {"fresh", 0}}),
         "numbers.fresh", "days, at least 1"},
        {"numbers and formula",
         [] {
             json m = patched("/numbers", json{{"stores", {"appStore"}}, {"volume", {{"from", 0}, {"to", 9}}}});
             m["formula"] = json{{"stores", {"appStore"}}};
             return m;
         }(),
         "formula", "a module gives \u201cnumbers\u201d or works out a \u201cformula\u201d, not both"},
    };
    for (const Case &c : cases) {
        try {
            readModuleManifest(c.manifest);
            ADD_FAILURE() << c.what << ": read without fault";
        } catch (const ManifestError &error) {
            EXPECT_EQ(error.path(), c.path) << c.what;
            EXPECT_EQ(error.message(), c.message) << c.what;
        }
    }
}

TEST(ModuleManifest, ModesSplitTheOperations)
{
    json manifest = baseManifest();
    manifest["reads"]["operations"] = {"results", "cards", "hints"};
    manifest.erase("limit");
    manifest["modes"] = json::parse(R"({"fast": {"operations": ["results"], "limit": {"every": 1}},
                                        "slow": {"operations": ["cards"], "limit": {"every": 5}, "title": "Slow"}})");
    struct Case
    {
        const char *what;
        json change;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"hints left", json::object(), "modes", "no mode does \u201chints\u201d"},
        {"twice in one", json::parse(R"({"operations": ["hints", "hints"], "limit": {"every": 1}})"),
         "modes.rest.operations[1]", "in another mode"},
        {"taken earlier", json::parse(R"({"operations": ["results"], "limit": {"every": 1}})"),
         "modes.rest.operations[0]", "in another mode"},
        {"not read", json::parse(R"({"operations": ["chart"], "limit": {"every": 1}})"), "modes.rest.operations[0]",
         "not an operation of \u201creads\u201d"},
        {"empty", json::parse(R"({"operations": [], "limit": {"every": 1}})"), "modes.rest.operations", "empty"},
        {"no limit", json::parse(R"({"operations": ["hints"]})"), "modes.rest.limit", "missing"},
    };
    for (const Case &c : cases) {
        json m = manifest;
        if (!c.change.empty())
            m["modes"]["rest"] = c.change;
        try {
            readModuleManifest(m);
            ADD_FAILURE() << c.what << ": read without fault";
        } catch (const ManifestError &error) {
            EXPECT_EQ(error.path(), c.path) << c.what;
            EXPECT_EQ(error.message(), c.message) << c.what;
        }
    }
    manifest["modes"]["rest"] = json::parse(R"({"operations": ["hints"], "limit": {"every": 2,
        "when": {"plan": {"paid": {"every": 0.25}}}}})");
    const ModuleManifest read = readModuleManifest(manifest);
    ASSERT_EQ(read.modes.size(), 3u);
    EXPECT_EQ(read.modes[1].title, "Slow");
    EXPECT_EQ(read.modes[2].choiceSettingKey, "plan");
    EXPECT_EQ(read.modes[2].pausesByChoice.at("paid").every, Micros(250'000));

    json both = manifest;
    both["limit"] = json{{"every", 1}};
    try {
        readModuleManifest(both);
        ADD_FAILURE() << "modes and limit read";
    } catch (const ManifestError &error) {
        EXPECT_EQ(error.path(), "limit");
        EXPECT_EQ(error.message(), "the pauses are in each of the \u201cmodes\u201d");
    }
}

TEST(ModuleManifest, KeptForms)
{
    json manifest = baseManifest();
    manifest["version"] = 1.0;
    manifest["reads"]["markets"] = {" US ", "gp-DE"};
    manifest["addresses"] = {"  API.Example.COM ", "*.cdn.example.com"};
    manifest["settings"].push_back(json{{"key", "verbose"}, {"type", "bool"}});
    manifest["run"] =
        json{{"mcp", {{"url", "http://127.0.0.2:8080/mcp"}, {"headers", {{"Authorization", "Bearer ${apiKey}"}}}}}};
    manifest["module"]["homepage"] = "https://example.com/module";
    const ModuleManifest read = readModuleManifest(manifest);
    EXPECT_EQ(read.readsMarkets, (QStringList{"us", "gp-de"}));
    EXPECT_EQ(read.addresses, (QStringList{"api.example.com", "*.cdn.example.com"}));
    EXPECT_EQ(read.settings[2].defaultValue, ModuleSettingValue(false));
    EXPECT_EQ(read.run.kind, EModuleKind::mcp);
    EXPECT_EQ(read.run.headers.at("Authorization"), "Bearer ${apiKey}");
    EXPECT_EQ(read.homepage, "https://example.com/module");

    // Only numbers: still one mode, without operations.
    json numbers = baseManifest();
    numbers.erase("reads");
    numbers["numbers"] = json{{"stores", {"ruStore"}}, {"volume", {{"from", 1}, {"to", 1000}, {"log", true}}}};
    const ModuleManifest numbersOnly = readModuleManifest(numbers);
    ASSERT_EQ(numbersOnly.modes.size(), 1u);
    EXPECT_TRUE(numbersOnly.modes[0].operations.empty());
    EXPECT_EQ(numbersOnly.numbers->perRequest, 100);
    EXPECT_EQ(numbersOnly.numbers->scope.stores, std::set<EStore>{EStore::ruStore});
    for (const char *local : {"http://localhost:3000/mcp", "http://[::1]:3000/mcp", "https://far.example.com/mcp"}) {
        manifest["run"]["mcp"]["url"] = local;
        EXPECT_NO_THROW(readModuleManifest(manifest)) << local;
    }
}

TEST(ModuleManifest, Scales)
{
    EXPECT_FALSE(isUsableScale({0.5, 1, true}));
    EXPECT_TRUE(isUsableScale({1, 10, true}));
    EXPECT_TRUE(isUsableScale({100, 0, false}));
    EXPECT_DOUBLE_EQ(scaleAxisValue({1, 10, true}, 0.2), 0);
    EXPECT_DOUBLE_EQ(scaleAxisValue({1, 10, true}, 1000), 3);
}

} // namespace
