/*
 * Checks the JSON form of the settings record and the helpers around the record itself. The JSON
 * tests write a record with settingsToJson, sometimes change the resulting tree, and read it with
 * settingsFromJson, which either returns a complete record or throws SettingsReadError with the
 * path of the bad value. The record tests cover lead texts, equality, patching and signatures
 * without going through JSON. Most of them start from fullSettings(), so its ids and positions are
 * part of what is expected here.
 */
#include "app/core/settings/settings_json.h"
#include "tests/app/core/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// Dumping and parsing again makes the values pass through real JSON text, so number formatting and
// string escaping are tested too, not just the conversion to and from the tree.
AppSettings roundTrip(const AppSettings &settings)
{
    // Through the text, as the store keeps it.
    return settingsFromJson(Json::parse(settingsToJson(settings).dump()));
}

// Turns the outcome of a read into a text: the error's message if the read was refused, empty if
// it succeeded. An exception of another type isn't caught, so it fails the calling test instead of
// passing for a proper refusal.
QString readFailure(const Json &json)
{
    try {
        settingsFromJson(json);
    } catch (const SettingsReadError &error) {
        return error.message();
    }
    // Reached only when nothing was thrown; callers take the empty text as "was read".
    return {};
}

} // namespace

// Pins the top-level layout of the written settings, so adding, removing or moving a key in the
// writer has to be matched here.
TEST(SettingsJson, WritesEveryKeyInItsOrderWithAbsentValuesAsNull)
{
    const Json json = settingsToJson(defaultSettings());
    // ordered_json keeps keys in insertion order, so this list shows the order in which the writer
    // added them; the default nlohmann::json would sort them and hide a change.
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    // Absent values count as well: look, language and aiSmart have no default value, yet their
    // keys must be present.
    const std::vector<std::string> expected{"themeMode",
                                            "look",
                                            "autoScan",
                                            "autoScanHour",
                                            "scanAfterQuit",
                                            "notifyRanks",
                                            "notifyTop3",
                                            "notifyShift",
                                            "notifyShiftWithin",
                                            "dayStartUtcHour",
                                            "cardDays",
                                            "renameMargin",
                                            "language",
                                            "meaningLanguage",
                                            "starterMarkets",
                                            "verdictBars",
                                            "copySeparator",
                                            "marketLanguages",
                                            "aiMode",
                                            "aiConnections",
                                            "aiSmart",
                                            "aiTranslation",
                                            "aiFallback",
                                            "modules",
                                            "sourceRoles",
                                            "remindUnconnectedStores",
                                            "moduleSettings",
                                            "leads",
                                            "formulas",
                                            "numberFiles",
                                            "numberLayouts",
                                            "trustedRepos",
                                            "numbersShown"};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(json["look"].is_null());
    EXPECT_TRUE(json["language"].is_null());
    EXPECT_TRUE(json["aiSmart"].is_null());
    EXPECT_EQ(json["themeMode"], "dark");
    EXPECT_EQ(json["notifyShift"], 10);
    EXPECT_EQ(json["starterMarkets"], Json::parse(R"(["ru","us","kz","by"])"));
    // Compares the dumped text rather than the tree, which also fixes the order of the six bars.
    EXPECT_EQ(json["verdictBars"].dump(),
              R"({"noDemand":4,"lowDemand":10,"solidDemand":20,"hardDifficulty":60,"holdRank":3,"topRank":10})");
    // The defaults hold many absent values, so this covers reading null back as absent.
    EXPECT_EQ(roundTrip(defaultSettings()), defaultSettings());
}

TEST(SettingsJson, AFullRecordReadsBackEqual)
{
    const AppSettings full = test::fullSettings();
    // Stops the test if the fixture equals the defaults, since a reader that ignored its input and
    // returned defaults would then pass the round trip.
    ASSERT_NE(full, defaultSettings());
    const Json json = settingsToJson(full);
    EXPECT_EQ(roundTrip(full), full);

    // Written forms that readers elsewhere rely on.
    EXPECT_EQ(json["aiSmart"]["effort"], "auto");
    // Asks contains() because json is const here, and operator[] on a const object needs the key
    // to exist.
    EXPECT_FALSE(json["aiConnections"][0].contains("ignoreUserConfig")) << "left out while false";
    EXPECT_EQ(json["aiConnections"][1]["ignoreUserConfig"], true);
    EXPECT_TRUE(json["aiConnections"][1]["keySavedAt"].is_null());
    EXPECT_EQ(json["modules"][0]["origin"]["installedAt"], "2025-01-02T03:04:05.000Z");
    EXPECT_TRUE(json["modules"][1]["origin"].is_null());
    EXPECT_EQ(json["leads"]["appStore"]["volume"], "formula:f1");
    EXPECT_EQ(json["leads"]["appStore"]["difficulty"], "source:m1|ours");
    EXPECT_TRUE(json["numberLayouts"][0]["country"].is_null()) << "the key is always written";
    EXPECT_EQ(json["sourceRoles"]["appStore"]["cards"]["source"], "m1");
    EXPECT_EQ(json["numbersShown"]["m1"]["difficulty"], false);
    // The order of the fixture's entries must survive writing; equality of the map ignores order,
    // so the round trip above can't show this.
    EXPECT_EQ(json["moduleSettings"].dump(), R"({"region:text":"eu","limit:number":2.5,"fast:bool":true})");
}

TEST(SettingsJson, ToleratedForms)
{
    // The same tree is changed step by step and never reset, so each read below also has to accept
    // the earlier changes.
    Json json = settingsToJson(test::fullSettings());

    // A null look and a missing one both mean the automatic style.
    json["look"] = nullptr;
    EXPECT_FALSE(settingsFromJson(json).look);
    json.erase("look");
    EXPECT_FALSE(settingsFromJson(json).look);

    // Only texts, numbers and truth values are module setting values.
    json["moduleSettings"] = Json::parse(R"({"a": "x", "b": 3, "c": false, "d": null, "e": [1], "f": {}})");
    // Values of other kinds are dropped without failing the read: of the six entries a to f, the
    // null, the list and the object disappear and three remain.
    const ModuleSettingsMap kept = settingsFromJson(json).moduleSettings;
    // The integer 3 comes back as the real number 3.0, as module settings keep numbers as doubles.
    EXPECT_EQ(kept,
              (ModuleSettingsMap{{QStringLiteral("a"), QStringLiteral("x")},
                                 {QStringLiteral("b"), 3.0},
                                 {QStringLiteral("c"), false}}));

    // Scale bounds written as integers read as real numbers.
    json["numberLayouts"][0]["volumeScale"]["from"] = 10;
    // The fixture's bound is already 10, but as a double; assigning the int changes the JSON
    // number type, and that is what the reader must accept.
    EXPECT_EQ(settingsFromJson(json).numberLayouts[0].volumeScale.from, 10.0);

    // A missing or null ignoreUserConfig reads as false.
    json["aiConnections"][1]["ignoreUserConfig"] = nullptr;
    EXPECT_FALSE(settingsFromJson(json).aiConnections[1].ignoreUserConfig);

    // Other keys of a module object are ignored.
    json["modules"][0]["extra"] = "whatever";
    EXPECT_EQ(settingsFromJson(json).modules[0].id, QStringLiteral("m1"));
}

// Starts from a record that reads well and breaks one thing at a time, so a refusal can only come
// from that one change. The message must also name the place, which shows that the intended check
// fired and not some other one.
TEST(SettingsJson, EachSingleViolationFailsTheWholeRead)
{
    struct Case
    {
        const char *name;
        // Changes the tree in place; it gets a fresh copy, so it may erase keys or replace the
        // whole document.
        std::function<void(Json &)> spoil;
        // A part of the message that must appear, either a full path such as "settings.look" or
        // just its telling end such as "origin.risk".
        const char *pathInMessage;
    };
    // Some cases need their reason. 1LL << 40 is 1099511627776, which doesn't fit a 32-bit
    // integer. The look "auto" is refused although null means automatic, so there is one way to
    // write it. "Comma" fails because names are matched with case. For leads, "formula:" and
    // "source:|ours" have a known prefix but no id, and their messages quote the lead text. An
    // unknown store fails even with an empty object as its value. A shown flag of 1 isn't taken
    // for true.
    const std::vector<Case> cases{
        {"missing required key", [](Json &j) { j.erase("numbersShown"); }, "settings.numbersShown"},
        {"null required key", [](Json &j) { j["autoScan"] = nullptr; }, "settings.autoScan"},
        {"truth value as text", [](Json &j) { j["autoScan"] = "true"; }, "settings.autoScan"},
        {"integer as real", [](Json &j) { j["autoScanHour"] = 9.5; }, "settings.autoScanHour"},
        {"integer as text", [](Json &j) { j["cardDays"] = "2"; }, "settings.cardDays"},
        {"integer out of range", [](Json &j) { j["renameMargin"] = 1LL << 40; }, "settings.renameMargin"},
        {"optional integer mistyped", [](Json &j) { j["notifyShift"] = "10"; }, "settings.notifyShift"},
        {"unknown theme", [](Json &j) { j["themeMode"] = "dusk"; }, "settings.themeMode"},
        {"look auto", [](Json &j) { j["look"] = "auto"; }, "settings.look"},
        {"member name in another case", [](Json &j) { j["copySeparator"] = "Comma"; }, "settings.copySeparator"},
        {"market that is not a text", [](Json &j) { j["starterMarkets"][1] = 5; }, "settings.starterMarkets[1]"},
        {"list that is an object", [](Json &j) { j["aiConnections"] = Json::object(); }, "settings.aiConnections"},
        {"bar missing", [](Json &j) { j["verdictBars"].erase("holdRank"); }, "settings.verdictBars.holdRank"},
        {"market language not a text", [](Json &j) { j["marketLanguages"]["us"] = 1; }, "settings.marketLanguages.us"},
        {"connection not an object", [](Json &j) { j["aiConnections"][0] = "c1"; }, "settings.aiConnections[0]"},
        {"unknown service", [](Json &j) { j["aiConnections"][0]["service"] = "gpt"; },
         "settings.aiConnections[0].service"},
        {"bad key time", [](Json &j) { j["aiConnections"][0]["keySavedAt"] = "yesterday"; }, "keySavedAt"},
        {"role without model", [](Json &j) { j["aiSmart"].erase("model"); }, "settings.aiSmart.model"},
        {"unknown effort", [](Json &j) { j["aiTranslation"]["effort"] = "huge"; }, "settings.aiTranslation.effort"},
        {"role that is a text", [](Json &j) { j["aiFallback"] = "c1"; }, "settings.aiFallback"},
        {"secret key not a text", [](Json &j) { j["modules"][0]["keys"][0] = 1; }, "settings.modules[0].keys[0]"},
        {"module without path", [](Json &j) { j["modules"][1].erase("path"); }, "settings.modules[1].path"},
        {"origin time", [](Json &j) { j["modules"][0]["origin"]["installedAt"] = "soon"; }, "origin.installedAt"},
        {"unknown risk", [](Json &j) { j["modules"][0]["origin"]["risk"] = "low"; }, "origin.risk"},
        {"unknown store of a route", [](Json &j) { j["sourceRoles"]["windowsStore"] = Json::object(); },
         "windowsStore"},
        {"unknown data kind",
         [](Json &j) { j["sourceRoles"]["appStore"]["reviews"] = j["sourceRoles"]["appStore"]["cards"]; }, "reviews"},
        {"route without since", [](Json &j) { j["sourceRoles"]["appStore"]["cards"].erase("since"); }, "cards.since"},
        {"module settings a list", [](Json &j) { j["moduleSettings"] = Json::array(); }, "settings.moduleSettings"},
        {"formula lead without id", [](Json &j) { j["leads"]["appStore"]["volume"] = "formula:"; }, "lead formula:"},
        {"source lead without id", [](Json &j) { j["leads"]["googlePlay"]["difficulty"] = "source:|ours"; },
         "lead source:|ours"},
        {"lead of no kind", [](Json &j) { j["leads"]["googlePlay"]["volume"] = "theirs"; }, "lead theirs"},
        {"lead pair half", [](Json &j) { j["leads"]["appStore"].erase("difficulty"); }, "appStore.difficulty"},
        {"formula script as text", [](Json &j) { j["formulas"][0]["script"] = "yes"; }, "settings.formulas[0].script"},
        {"unknown number source kind", [](Json &j) { j["numberFiles"][0]["kind"] = "web"; }, "numberFiles[0].kind"},
        {"scale bound as text", [](Json &j) { j["numberLayouts"][0]["volumeScale"]["from"] = "1"; },
         "volumeScale.from"},
        {"layout header not a text", [](Json &j) { j["numberLayouts"][0]["volume"] = 3; }, "numberLayouts[0].volume"},
        {"repo id real", [](Json &j) { j["trustedRepos"][0]["id"] = 1.5; }, "trustedRepos[0].id"},
        {"unknown number kind", [](Json &j) { j["numbersShown"]["m1"]["speed"] = true; }, "numbersShown.m1.speed"},
        {"shown flag not a truth value", [](Json &j) { j["numbersShown"]["m1"]["volume"] = 1; },
         "numbersShown.m1.volume"},
        {"not an object at all",
         [](Json &j) {
             // Replaces the root itself, so the path in the message is just "settings" with no key
             // after it.
             j = Json::array({1, 2});
         },
         "settings"},
    };
    const Json good = settingsToJson(test::fullSettings());
    for (const Case &c : cases) {
        // A new copy for each case keeps one violation from leaking into the next.
        Json spoiled = good;
        c.spoil(spoiled);
        const QString message = readFailure(spoiled);
        EXPECT_FALSE(message.isEmpty()) << c.name << " was read";
        // Checks for a part and not the whole message, so the wording around the path may change
        // freely.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.pathInMessage))) << c.name << ": " << message.toStdString();
    }
}

// Runs each lead text through the parser and, where it gives a lead, back through the writer. Both
// directions must agree, because the JSON stores leads as these texts.
TEST(SettingsRecord, LeadTexts)
{
    struct Case
    {
        const char *text;
        // Empty where the text must be refused.
        std::optional<NumberLead> lead;
    };
    // The "|ours" ending is split off before the id is judged: "source:abc|ours" gives the id
    // "abc" with the flag set, while "source:|ours" leaves no id and is refused. "source:a" has an
    // id shorter than that ending, and "Ours" shows that case matters.
    const std::vector<Case> cases{
        {"ours", NumberLead::ours()},
        {"formula:f", NumberLead::formula(QStringLiteral("f"))},
        {"formula:", std::nullopt},
        {"source:abc", NumberLead::source(QStringLiteral("abc"))},
        {"source:a", NumberLead::source(QStringLiteral("a"))},
        {"source:abc|ours", NumberLead::source(QStringLiteral("abc"), true)},
        {"source:|ours", std::nullopt},
        {"source:", std::nullopt},
        {"Ours", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto lead = numberLeadFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(lead, c.lead) << c.text;
        // Refused texts have no lead to write back, so only parsed ones are compared.
        if (lead)
            EXPECT_EQ(numberLeadText(*lead), QString::fromUtf8(c.text)) << "written back the same";
    }
}

// Equality goes by meaning, not by how the containers were filled.
TEST(SettingsRecord, EqualityOfLeadsAndModuleSettings)
{
    NumberLeads none;
    NumberLeads explicitOurs;
    // A default NumberLeadPair has ours for both volume and difficulty, the same as a store with
    // no entry at all.
    explicitOurs.byStore[EStore::ruStore] = NumberLeadPair{};
    EXPECT_EQ(none, explicitOurs) << "an explicit pair of ours is no entry";
    // One half that differs from ours is enough to make the entry count.
    explicitOurs.byStore[EStore::ruStore].volume = NumberLead::formula(QStringLiteral("f"));
    EXPECT_NE(none, explicitOurs);

    // Same entries in two insertion orders; they must compare equal although the order is kept for
    // writing.
    const ModuleSettingsMap ab{{QStringLiteral("a"), true}, {QStringLiteral("b"), 1.0}};
    const ModuleSettingsMap ba{{QStringLiteral("b"), 1.0}, {QStringLiteral("a"), true}};
    EXPECT_EQ(ab, ba);
    EXPECT_NE(ab, (ModuleSettingsMap{{QStringLiteral("a"), true}}));
    // The key and the look of the value match, but the text "true" isn't the truth value true.
    EXPECT_NE(ab, (ModuleSettingsMap{{QStringLiteral("a"), QStringLiteral("true")}, {QStringLiteral("b"), 1.0}}));
}

// A patch holds optional new values plus clear flags. An unset value means "keep", so a flag is
// the only way to make an optional field absent.
TEST(SettingsRecord, CopyReplacesGivenFieldsAndClearWins)
{
    const AppSettings full = test::fullSettings();
    SettingsPatch patch;
    patch.autoScanHour = 6;
    // The fixture has "ru", so the result tells the three outcomes apart: "ru" if the patch were
    // ignored, "en" if the value won, and absent when the flag wins.
    patch.language = QStringLiteral("en");
    patch.clearLanguage = true;
    patch.clearLook = true;
    // The fixture has no fallback, so this also shows a patch filling an absent field.
    patch.aiFallback = AiRoleChoice{QStringLiteral("c2"), QStringLiteral("m"), EAiEffort::low};
    const AppSettings copy = copySettings(full, patch);
    EXPECT_EQ(copy.autoScanHour, 6);
    EXPECT_FALSE(copy.language) << "the clear flag wins over a new language";
    EXPECT_FALSE(copy.look);
    EXPECT_EQ(copy.aiFallback->model, QStringLiteral("m"));
    EXPECT_EQ(copy.modules, full.modules) << "fields not given keep their value";
    // An empty patch must change nothing, which covers the fields not named above.
    EXPECT_EQ(copySettings(full, SettingsPatch{}), full);

    SettingsPatch clearAll;
    clearAll.clearNotifyShift = clearAll.clearDayStartUtcHour = clearAll.clearAiSmart = clearAll.clearAiTranslation =
        true;
    const AppSettings cleared = copySettings(full, clearAll);
    // The fixture sets dayStartUtcHour, aiSmart and aiTranslation, so their absence here comes
    // from the flags.
    EXPECT_FALSE(cleared.notifyShift || cleared.dayStartUtcHour || cleared.aiSmart || cleared.aiTranslation);
}

TEST(SettingsRecord, AiPartNamesAndSignatures)
{
    const AppSettings base = test::fullSettings();
    SettingsPatch theme;
    theme.themeMode = EThemeMode::dark;
    // The theme goes from light to dark, outside the AI part, so the two records still count as
    // equal there.
    EXPECT_TRUE(aiPartEqual(base, copySettings(base, theme)));
    SettingsPatch model;
    // Keeps the connection and effort and changes only the model, from "big-model" to "other".
    model.aiSmart = AiRoleChoice{QStringLiteral("c1"), QStringLiteral("other"), EAiEffort::auto_};
    EXPECT_FALSE(aiPartEqual(base, copySettings(base, model)));
    SettingsPatch fewer;
    // Drops the second of two connections; a comparison that looked only at the ones both records
    // share would miss it.
    fewer.aiConnections = std::vector<AiConnection>{base.aiConnections.front()};
    EXPECT_FALSE(aiPartEqual(base, copySettings(base, fewer)));

    // The module id is part of the name, so two modules can use the same key name without sharing
    // a secret.
    EXPECT_EQ(moduleSecretName(QStringLiteral("m1"), QStringLiteral("token")), QStringLiteral("module/m1/token"));

    // Each header is trimmed, lowercased and has inner runs of spaces reduced to one; then they
    // are sorted and joined with "|". The empty header is kept and sorts first, hence the leading
    // "|", and "kd score" comes before "keyword" because d precedes e.
    EXPECT_EQ(layoutSignature(
                  {QStringLiteral(" Volume "), QString(), QStringLiteral("Keyword"), QStringLiteral("KD  score")}),
              QStringLiteral("|kd score|keyword|volume"));
    // Column order, case and outer spaces don't matter, so both sides become "keyword|volume".
    EXPECT_EQ(layoutSignature({QStringLiteral("keyword"), QStringLiteral("VOLUME")}),
              layoutSignature({QStringLiteral("Volume"), QStringLiteral("Keyword ")}));
}
