// The chat's short lines: action titles, arguments in words, summary and read lines, the
// running answer's text, what the AI sees, the mode note; and the outcome of an applied
// proposal read from its stored answer.
#include "app/texts/translation_settings.h"
#include "app/ui/chat/chat_texts.h"
#include "app/ui/chat/proposal_card.h"
#include "app/ui/chat/proposal_outcome.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// Nothing here picks a language, so the expected strings hold only while the current translations
// are the English ones.
const texts::Translations &english()
{
    return texts::currentTranslations();
}

// Each entry is keyed by its own app's id, and the names are chosen to collide: one equals another
// app's id, and two differ only in case. Changing an id or a name here changes what the lookups
// below prove.
ChatApps trackedApps()
{
    TrackedApp fitness;
    fitness.id = QStringLiteral("a1");
    fitness.storeId = QStringLiteral("com.fit");
    fitness.name = QStringLiteral("Fitness Pro");
    fitness.store = EStore::googlePlay;
    TrackedApp runner;
    runner.id = QStringLiteral("a2");
    runner.name = QStringLiteral("a1"); // a name equal to the other app's id
    TrackedApp twinA;
    twinA.id = QStringLiteral("t1");
    twinA.name = QStringLiteral("Twin");
    TrackedApp twinB;
    twinB.id = QStringLiteral("t2");
    // Lower case on purpose: since names match without regard to case, "twin" finds both this app
    // and "Twin", and an ambiguous name must stay as typed.
    twinB.name = QStringLiteral("twin");
    return {{fitness.id, fitness}, {runner.id, runner}, {twinA.id, twinA}, {twinB.id, twinB}};
}

// With nullopt the result is left as a new proposal has it, which keeps "no answer stored" apart
// from "an answer that does not parse".
ChatProposal withResult(std::optional<std::string> result)
{
    ChatProposal proposal;
    if (result)
        proposal.result = QString::fromStdString(*result);
    return proposal;
}

} // namespace

TEST(ChatTexts, ArgumentsReadAsWords)
{
    const ChatApps apps = trackedApps();
    // The key decides how a value is read. Under "app", "idea" and "to" it is looked up as an app
    // by id, store id or name, so " fitness pro " matches despite its spaces and case. "to" also
    // takes market codes, where "gp-de" becomes Germany and the unknown "zz-nowhere" stays as it
    // is. Unknown codes and enum values come back unchanged instead of vanishing.
    const struct
    {
        const char *key;
        Json value;
        // Null means the exact label is not pinned, only that the raw value must not come back.
        const char *shown;
    } cases[] = {
        {"app", "a1", "Fitness Pro"}, // by id before another app's name
        {"app", "com.fit", "Fitness Pro"},
        {"idea", " fitness pro ", "Fitness Pro"},
        {"app", "twin", "twin"}, // two apps of the name: neither
        {"to", "a1", "Fitness Pro"},
        {"to", Json::array({"gp-de", "zz-nowhere"}), "Germany, zz-nowhere"},
        {"market", "gp-de", "Germany"},
        {"from", "xx-unknown", "xx-unknown"},
        {"store", "appStore", "App Store"},
        {"store", "winStore", "winStore"},
        {"chart", "newFree", nullptr}, // the chart kind's label, checked below
        {"starred", true, "yes"},
        {"again", false, "no"},
        {"limit", 42, "42"},
        {"kind", "mine", "own apps"},
        {"state", "follow", "a competitor to follow"},
        {"note", "plain", "plain"},
        {"keywords", Json::array({{{"keyword", "run"}, {"market", "gp-de"}}, "loose"}), "“run” (Germany), loose"},
        {"phrases", Json::array({"a", "b"}), "“a”, “b”"},
        {"ids", Json::array({1, "x"}), "1, x"},
        {"meanings", Json{{"run", "laufen"}, {"walk", true}}, "run — laufen; walk — yes"},
    };
    for (const auto &c : cases) {
        const QString shown = describeActionArgument(QString::fromLatin1(c.key), c.value, apps, english());
        if (c.shown)
            EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.key << " " << c.value.dump();
        else
            EXPECT_NE(shown, QStringLiteral("newFree")) << c.key;
    }
}

TEST(ChatTexts, SummaryReadAndProgressLines)
{
    const ChatApps apps = trackedApps();
    const Json add = {
        {"app", "a1"}, {"market", "gp-de"}, {"keywords", Json::array({{{"keyword", "run"}, {"market", "gp-de"}}})}};
    // The keywords list is part of the arguments but not of the line: only the title, the app and
    // the market are shown.
    EXPECT_EQ(proposalSummaryLine("keywords_add", add, apps, english()),
              QStringLiteral("Add keywords · Fitness Pro · Germany"));
    EXPECT_EQ(agentToolTitle("no_such_action", english()), QStringLiteral("no_such_action"));
    // Of three arguments only "term" appears. A null "query" adds no empty part, and the key
    // "other" is not one the summary shows.
    EXPECT_EQ(
        proposalSummaryLine("no_such_action", Json{{"term", "x"}, {"other", 1}, {"query", nullptr}}, apps, english()),
        QStringLiteral("no_such_action · x"));

    // The last field of the call is its error; nullopt means the read succeeded, and the line is
    // then built like a summary.
    const ChatReadLine ok =
        chatReadLine(ToolCall{"store_hints", Json{{"market", "us"}, {"term", "run"}}, std::nullopt}, apps, english());
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.text, QStringLiteral("Search suggestions · United States · run"));
    // A set error marks the line failed and is appended after the title. Empty arguments leave the
    // title alone, with no trailing separator.
    const ChatReadLine failed =
        chatReadLine(ToolCall{"apps_list", Json::object(), QStringLiteral("offline")}, apps, english());
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.text, QStringLiteral("List of apps — not read: offline"));

    // The fields are the tool, its arguments, a step text and the round. The round shows only
    // while no tool is named and only past the first: round 3 is written out, round 1 is not, and
    // round 2 with a tool is left out. An empty step text must not leave empty brackets.
    const struct
    {
        std::optional<AnswerProgress> progress;
        const char *text;
    } progress[] = {
        {std::nullopt, "Thinking…"},
        {AnswerProgress{std::nullopt, Json::object(), std::nullopt, 1}, "Thinking…"},
        {AnswerProgress{std::nullopt, Json::object(), std::nullopt, 3}, "Thinking… round 3"},
        {AnswerProgress{"keywords_list", Json{{"app", "a1"}}, std::nullopt, 2}, "Reading: Keywords · Fitness Pro"},
        {AnswerProgress{"keywords_list", Json{{"app", "a1"}}, QStringLiteral("3/10"), 2},
         "Reading: Keywords · Fitness Pro (3/10)"},
        {AnswerProgress{"keywords_list", Json{{"app", "a1"}}, QString(), 2}, "Reading: Keywords · Fitness Pro"},
    };
    for (const auto &c : progress)
        EXPECT_EQ(answerProgressText(c.progress, apps, english()), QString::fromUtf8(c.text)) << c.text;
}

TEST(ChatTexts, WhatTheAiSeesAndTheModeNote)
{
    // Without an app the section and the picked count are ignored, so four picked keywords still
    // read as "all apps".
    ScreenContext none;
    none.section = QStringLiteral("keywords");
    none.pickedCount = 4;
    EXPECT_EQ(screenContextLine(none, english()), QStringLiteral("all apps"));

    // For an idea the section "drafts" is called "First listing", and with no market set the line
    // says "all countries".
    ScreenContext idea;
    idea.appId = QStringLiteral("i1");
    idea.appName = QStringLiteral("Dream");
    idea.kind = EAppKind::idea;
    idea.section = QStringLiteral("drafts");
    EXPECT_EQ(screenContextLine(idea, english()), QStringLiteral("Dream · First listing · all countries"));

    ScreenContext keywords;
    keywords.appId = QStringLiteral("a1");
    keywords.appName = QStringLiteral("Fitness Pro");
    keywords.kind = EAppKind::mine;
    keywords.section = QStringLiteral("keywords");
    keywords.marketCode = QStringLiteral("us");
    keywords.keyword = QStringLiteral("step counter");
    keywords.pickedCount = 250;
    EXPECT_EQ(screenContextLine(keywords, english()),
              QStringLiteral("Fitness Pro · Keywords · United States · “step counter” · picked: 250"));
    // The flag is false here, so "drafts" gets the label "Optimize" instead of the one an idea
    // gets above.
    EXPECT_EQ(workspaceSectionLabel("drafts", false, english()), QStringLiteral("Optimize"));
    EXPECT_EQ(workspaceSectionLabel("elsewhere", false, english()), QStringLiteral("elsewhere"));

    // The stored form of a user message's context reads back to the same line.
    const Json stored = {{"appId", "a1"},     {"appName", "Fitness Pro"},
                         {"kind", "mine"},    {"section", "keywords"},
                         {"market", "us"},    {"keyword", {{"keyword", "step counter"}, {"market", "us"}}},
                         {"pickedCount", 250}};
    // The stored keyword is an object with its own market, while the context holds plain text, so
    // reading it back has to take out the inner "keyword".
    EXPECT_EQ(screenContextLine(screenContextFromJson(stored), english()), screenContextLine(keywords, english()));
    // JSON that is not an object gives an empty context instead of an error.
    EXPECT_EQ(screenContextLine(screenContextFromJson(Json::array()), english()), QStringLiteral("all apps"));

    const struct
    {
        // The first flag stands for the rules and the second for the data, so {true, false} drops
        // only the data.
        ChatMode mode;
        const char *note;
    } notes[] = {
        {{true, true}, nullptr},
        {{true, false}, "without the data of Quorvel"},
        {{false, true}, "without the QV rules"},
        {{false, false}, "without the data of Quorvel and the QV rules"},
    };
    for (const auto &c : notes) {
        const auto note = chatModeNote(c.mode, english());
        // Comparing the optional itself makes a missing note fail the check without dereferencing
        // it.
        if (c.note)
            EXPECT_EQ(note, QString::fromUtf8(c.note));
        else
            EXPECT_FALSE(note.has_value());
    }
}

TEST(ChatTexts, TheOutcomeOfAnAppliedProposal)
{
    // The order of choice matters: a task's text beats the counts, and a path beats "added". A
    // task without text falls through, so {"id": "t1"} with "changed": 2 reads "2 changed". Null
    // values are skipped, an array counts by its length, and 1.5 is not taken as a count. When
    // nothing fits, the outcome is "done".
    const struct
    {
        std::optional<std::string> result;
        const char *outcome;
        // Only objects with an id contribute; the entry without one and the bare 5 are passed
        // over.
        QStringList taskIds;
        // Separate from the outcome: {"checked": null} reads "done" yet is a map, while "[1,2]"
        // parses but is not.
        bool isMap;
    } cases[] = {
        {std::nullopt, "done", {}, false},
        {"not json", "done", {}, false},
        {"[1,2]", "done", {}, false},
        {R"({"added": 3, "tasks": []})", "3 added", {}, true},
        {R"({"added": 3, "tasks": [{"id": "t1", "text": "Scan of 3 keywords"}, {"text": "no id"}, 5]})",
         "Scan of 3 keywords",
         {"t1"},
         true},
        {R"({"tasks": [{"id": "t1"}], "changed": 2})", "2 changed", {"t1"}, true},
        {R"({"tooLong": [{"field": "name"}, 7, {"field": 3}]})", "longer than the store allows: name, 3", {}, true},
        {R"({"path": "/tmp/k.csv", "added": 1})", "file /tmp/k.csv", {}, true},
        {R"({"checked": null, "removed": 1})", "1 removed", {}, true},
        {R"({"checked": null})", "done", {}, true},
        {R"({"checked": [1, 2]})", "2 checked", {}, true},
        {R"({"keyword": "step app"})", "now “step app”", {}, true},
        {R"({"added": 1.5})", "done", {}, true},
    };
    for (const auto &c : cases) {
        const ChatProposal proposal = withResult(c.result);
        EXPECT_EQ(chatProposalOutcome(proposal, english()), QString::fromUtf8(c.outcome)) << c.outcome;
        EXPECT_EQ(chatProposalTaskIds(proposal), c.taskIds) << c.outcome;
        EXPECT_EQ(chatProposalResultMap(proposal).has_value(), c.isMap) << c.outcome;
    }
}

// The keywords limit is 0 for two of the three stores, so callers must expect zero as a normal
// answer.
TEST(ChatTexts, ListingLimitsByStore)
{
    const struct
    {
        EStore store;
        int name, subtitle, keywords, description;
    } cases[] = {
        {EStore::appStore, 30, 30, 100, 4000},
        {EStore::googlePlay, 30, 80, 0, 4000},
        {EStore::ruStore, 50, 80, 0, 4000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(listingFieldLimit(c.store, EListingField::name), c.name);
        EXPECT_EQ(listingFieldLimit(c.store, EListingField::subtitle), c.subtitle);
        EXPECT_EQ(listingFieldLimit(c.store, EListingField::keywords), c.keywords);
        EXPECT_EQ(listingFieldLimit(c.store, EListingField::description), c.description);
    }
}
