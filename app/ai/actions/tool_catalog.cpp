/*
 * Keeps the catalogue of tools as a table of literals and turns it, on first use, into one list of
 * entries that lives until the program ends. Each row passes through entryOf, which decodes its
 * texts, its flag string and its JSON schema. The read and change lists are filtered views of
 * pointers into that one list, and the lookups by name hand out the same pointers, so callers
 * borrow them and never free them. The remaining functions read the required names and the
 * properties out of a schema, or map effect and flags to MCP annotations.
 */
#include "app/ai/actions/tool_catalog.h"

#include <algorithm>

namespace quorvel {

namespace {

// One row of the catalogue as written below. Flags read "WITAS": open world,
// idempotent, starts a task, spends AI, asks sources; "-" where the flag is off.
struct CatalogRow
{
    // The key that findIn and findCatalogEntry compare exactly, case included. Keep it unique: a
    // lookup returns the first match, so a second row with the same name would be listed but never
    // found by name. Descriptions also mention other tools by name in plain text, as listing_check
    // points to listing_save, so a rename has to be carried through those texts too.
    const char *name;
    // Rows are filled by position, and name and title are neighbours of the same type, as are
    // flags and command below. Two of them swapped in a row still compile; the title would then
    // become the key of the lookups.
    const char *title;
    // Decides which view holds the tool: reads goes to readTools, the other two to changeTools,
    // and destroys also sets the destructive annotation. Hiding keywords is changes, removing them
    // is destroys. The effect only sorts and marks; the request to ask the user first is carried
    // by the description text of the row.
    EActionEffect effect;
    // Five characters, read by position and not by letter: entryOf looks for one given capital at
    // each place and takes anything else as off. In "W-T-S" the places 0, 2 and 4 are on, so the
    // tool is open world, starts a task and asks sources, while it is not idempotent and spends no
    // AI. A letter in the wrong place silently counts as off.
    const char *flags;
    // A second, shorter word for the tool, separate from its name: keywords_add has "add",
    // tasks_wait has "wait". The lookups below go by name, so passing them a command finds nothing
    // unless the two happen to be equal.
    const char *command;
    // Names of arguments that are given by position, in that order. The list is independent of the
    // schema's "required" and of the order of its properties: store_results takes market and then
    // phrase although its schema names phrase first, app_add requires a store that is not in this
    // list, and tasks_wait lists ids although its schema requires nothing.
    std::vector<const char *> words;
    // Pairs of an argument name, as the schema has it, and the option name that stands for it. The
    // export row holds one pair, path to "out"; its double braces are the list outside and the
    // pair inside. A row with nothing to rename leaves the list empty.
    std::vector<std::pair<const char *, const char *>> options;
    // Written as several adjacent literals, which the compiler joins with nothing in between. Each
    // piece therefore has to end in its own space, or two words run together at the seam.
    const char *description;
    // JSON text in a raw literal that ends only at the closing mark with the json delimiter, so
    // quotes and parentheses inside need no C++ escape. A backslash in it survives to the JSON
    // parser: the escaped quotes in the meanings example of keywords_add are undone by the parser,
    // not by the compiler. Limits such as a maximum of 500 are only passed on here; no argument is
    // checked against them in this code.
    const char *schema;
};

// Gives the table as a static of the function, so it is built at the first call and does not
// depend on the order in which globals of other source files are set up. The rows hold bare
// pointers to string literals, which live as long as the program, so nothing has to be copied or
// freed. The one reader is toolCatalog, while it builds its list.
const std::vector<CatalogRow> &catalogRows()
{
    // The order of the rows is the order of toolCatalog, of both views and of the MCP list, so
    // moving a row moves the tool in all of them. Defaults are told only in words, as "100 by
    // default" for the limit of keywords_list; the schemas have no default key. Such a number and
    // the code that applies it have to be changed together. The long description of the app
    // argument is repeated in many schemas, so a new wording has to be made in each of them.
    static const std::vector<CatalogRow> rows = {
        {"apps_list",
         "List apps",
         EActionEffect::reads,
         "-I---",
         "apps",
         {},
         {},
         "Lists the apps and ideas tracked in Quorvel with their store, store id, kind (mine, competitor, idea), "
         "markets and folder, the tasks that wait or run, and how the last daily scan went. Start here.",
         R"json({"type": "object", "properties": {}})json"},
        {"app_overview",
         "App overview",
         EActionEffect::reads,
         "-I---",
         "overview",
         {"app"},
         {},
         "How an app stands in search: visibility, keywords by place range, the biggest gains and drops, and the apps "
         "that overtake it most often — in all its markets or one, against the scan before or against some days ago. "
         "resultsSources names, by market, who answers the searches now — the module the user chose, since a day; null "
         "where none does. The places are one history, whoever answered: a source reads the same store.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "days": {"type": "integer", "minimum": 0, "description": "Days back to compare with or show; 0: against the scan before."}
}, "required": ["app"]})json"},
        {"keywords_list",
         "List keywords",
         EActionEffect::reads,
         "-I---",
         "keywords",
         {"app"},
         {},
         "The keywords of an app: place now and before, move, demand (volume 0-100), difficulty (0-100) and verdict, "
         "star and note. Hidden keywords are left out unless asked for. The most searched come first, as in the "
         "window; sort orders them otherwise. Results come in pages (limit, offset). The place has three states: rank "
         "set — found there; rank null and scanned set — not in the results; scanned null — never searched. fields "
         "\"all\" gives every field, as the JSON export does. The demand and the difficulty are the ones that lead: "
         "the app's own, or — as the user chose in the settings — another source's or a formula's, which volumeLead "
         "and difficultyLead then name; with fields \"all\", sources gives what each source of numbers says, with its "
         "day. resultsSources names, by market, who answers the searches now — the module the user chose, since a day; "
         "null where none does. The places are one history, whoever answered: a source reads the same store.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "verdict": {"type": "string", "enum": ["target", "push", "hold", "keep", "maybe", "hard", "swap", "review", "dead"], "description": "Only keywords with this verdict."},
  "rank_from": {"type": "integer", "minimum": 1, "description": "Only keywords ranked at this place or below it."},
  "rank_to": {"type": "integer", "minimum": 1, "description": "Only keywords ranked at this place or above it."},
  "move": {"type": "string", "enum": ["up", "down", "entered_top", "left_top"], "description": "Only keywords that moved so since the scan before (top: the top 10)."},
  "starred": {"type": "boolean", "description": "Only starred keywords (true) or only the others (false)."},
  "hidden": {"type": "boolean", "description": "Hidden keywords too."},
  "text": {"type": "string", "description": "Only keywords that contain this text, or whose meaning does."},
  "sort": {"type": "string", "enum": ["volume", "rank", "change", "difficulty", "keyword", "market"], "description": "volume (default): the most searched first; rank: the best place first, then not in the results, then never searched; change: the biggest gain first; difficulty: the easiest first; keyword: A to Z; market: in the order of the app's markets."},
  "fields": {"type": "string", "enum": ["short", "all"], "description": "short (the default) or all the fields of the JSON export."},
  "limit": {"type": "integer", "minimum": 1, "maximum": 500, "description": "Keywords in a page; 100 by default."},
  "offset": {"type": "integer", "minimum": 0, "description": "Keywords to skip."}
}, "required": ["app"]})json"},
        {"keyword_history",
         "Keyword history",
         EActionEffect::reads,
         "-I---",
         "history",
         {"app", "keyword"},
         {},
         "One keyword of an app day by day: place, demand and difficulty; and the apps at the top of its results now. "
         "resultsSource names who answers the searches in its market — the module the user chose, since a day; null "
         "when none does: the places are the answers of that source.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keyword": {"type": "string", "description": "A search phrase."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "days": {"type": "integer", "minimum": 0, "description": "Days back to compare with or show; 0: against the scan before."}
}, "required": ["app", "keyword", "market"]})json"},
        {"rivals_list",
         "List competitors",
         EActionEffect::reads,
         "-I---",
         "rivals",
         {"app"},
         {},
         "The competitors of an app: the apps followed, the ones marked as not a competitor, and the apps that rank "
         "above it most often in its keywords.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"}
}, "required": ["app"]})json"},
        {"listing_read",
         "Read listing",
         EActionEffect::reads,
         "-I---",
         "listing",
         {"app", "market"},
         {},
         "The listing of an app in a market as Quorvel keeps it — name, subtitle or short description, keyword field, "
         "description — with the limits of the store, and where each tracked keyword of that market stands in it.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"}
}, "required": ["app", "market"]})json"},
        {"listing_check",
         "Check a listing",
         EActionEffect::reads,
         "-I---",
         "check-listing",
         {"app", "market"},
         {},
         "Checks a listing of an app in a market by the rules of its store, as Quorvel checks the listings and the "
         "drafts in its window: what the store would refuse (violations) and what wastes room or weakens search "
         "(warnings); where each tracked keyword of the market would stand — whole in the name or the subtitle, its "
         "words in the keyword field or the description, apart, or not at all; the lengths of the fields against their "
         "limits. The fields given are checked as written, the others as saved; nothing is saved. Names of other apps "
         "and the words of the category are not checked here. Check a listing before listing_save.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "name": {"type": "string", "description": "The name to check; the saved one when left out."},
  "subtitle": {"type": "string", "description": "The subtitle (short description in Google Play and RuStore) to check; the saved one when left out."},
  "keywords": {"type": "string", "description": "The keyword field of the App Store to check, comma separated; the saved one when left out."},
  "description": {"type": "string", "description": "The full description to check; the saved one when left out."}
}, "required": ["app", "market"]})json"},
        {"charts_read",
         "Read chart places",
         EActionEffect::reads,
         "-I---",
         "charts",
         {"app"},
         {},
         "The places of an app in the charts of its categories, by market and chart, as they were read last, with the "
         "place the time before.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."}
}, "required": ["app"]})json"},
        {"chart_read",
         "Read a chart",
         EActionEffect::reads,
         "-I---",
         "chart",
         {"app", "market"},
         {},
         "One chart of a category in a market as Quorvel read it last, as the Tops tab shows it: every app with its "
         "place, its place at the reading before, whether it came in, the days it was in the chart and, in the free "
         "chart, its place by revenue; which ones are the app itself and its followed competitors; and the apps that "
         "fell out.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "category": {"type": "string", "description": "The store's id of a category of the app, as charts_read gives it; its first by default."},
  "chart": {"type": "string", "enum": ["free", "paid", "grossing", "trending", "newFree"], "description": "free by default; trending and newFree are Google Play's alone."},
  "limit": {"type": "integer", "minimum": 1, "maximum": 200, "description": "Apps of the chart to give; 50 by default."}
}, "required": ["app", "market"]})json"},
        {"directions_read",
         "Read idea directions",
         EActionEffect::reads,
         "-I---",
         "directions",
         {"idea", "market"},
         {},
         "The AI report \"Directions\" of an idea in a market: narrower ways to take the idea there, each with the "
         "keywords it stands on and what speaks for it.",
         R"json({"type": "object", "properties": {
  "idea": {"type": "string", "description": "The idea: its name as apps_list gives it, or its id there."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"}
}, "required": ["idea", "market"]})json"},
        {"tasks_list",
         "List tasks",
         EActionEffect::reads,
         "-I---",
         "tasks",
         {},
         {},
         "The background tasks of Quorvel: what waits, runs and ended lately, with progress and outcome.",
         R"json({"type": "object", "properties": {}})json"},
        {"settings_read",
         "Read settings",
         EActionEffect::reads,
         "-I---",
         "settings",
         {},
         {},
         "The settings of Quorvel: language, scans and the daily scan, countries of new apps, languages of markets, "
         "notifications, the AI mode and models — without the addresses and keys of AI connections. Settings are "
         "changed in the window.",
         R"json({"type": "object", "properties": {}})json"},
        {"app_add",
         "Track an app",
         EActionEffect::changes,
         "W---S",
         "add-app",
         {"query"},
         {},
         "Starts tracking an app of a store, found by its name, a link to it or its store id in a market. kind: mine "
         "(the user's own app, the default) or competitor. When several apps fit, the error lists them: call again "
         "with the store id.",
         R"json({"type": "object", "properties": {
  "query": {"type": "string", "description": "The name, a link or the store id of the app."},
  "store": {"type": "string", "enum": ["appStore", "googlePlay", "ruStore"], "description": "The store."},
  "market": {"type": "string", "description": "Where to look it up: a market code; the first country of new apps by default."},
  "kind": {"type": "string", "enum": ["mine", "competitor"], "description": "mine (default) or competitor."}
}, "required": ["query", "store"]})json"},
        {"app_update",
         "Change an app",
         EActionEffect::changes,
         "-I---",
         "update-app",
         {"app"},
         {},
         "Changes an app or idea: its markets (the first is the main one; keywords of a market taken away stay kept), "
         "what it does (about: the context of the AI), its group (mine or competitor) or its folder (\"\" for none).",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."},
  "about": {"type": "string", "description": "What the app does, in the owner's words."},
  "kind": {"type": "string", "enum": ["mine", "competitor"], "description": "The group of the app: mine or competitor."},
  "folder": {"type": "string", "description": "The name of a folder; \"\" takes the app out of its folder."}
}, "required": ["app"]})json"},
        {"app_remove",
         "Stop tracking an app",
         EActionEffect::destroys,
         "-----",
         "remove-app",
         {"app"},
         {},
         "Stops tracking an app or idea: its keywords, listings and competitors go with it. The stored search results "
         "stay. Ask the user first.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."}
}, "required": ["app"]})json"},
        {"idea_create",
         "Make an idea",
         EActionEffect::changes,
         "W-TAS",
         "add-idea",
         {},
         {},
         "Makes an idea: an app that is in no store yet, with its starting phrases tracked in its markets, and starts "
         "its set-up as the window does — tasks: the AI of Quorvel names it and picks its category where they are left "
         "out (when the AI is on), its keywords are looked for in all its markets and scanned. The call waits up to 45 "
         "seconds and answers with the idea and the tasks.",
         R"json({"type": "object", "properties": {
  "name": {"type": "string", "description": "What to call the idea; the AI of Quorvel names it when left out."},
  "about": {"type": "string", "description": "What the app would do: the context of the AI."},
  "store": {"type": "string", "enum": ["appStore", "googlePlay", "ruStore"], "description": "The store."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."},
  "category": {"type": "string", "description": "The store's id of the category whose charts the idea watches."},
  "phrases": {"type": "array", "items": {"type": "string"}, "description": "Search phrases, as people type them."}
}, "required": ["about", "store"]})json"},
        {"idea_link",
         "Link an idea",
         EActionEffect::changes,
         "W---S",
         "link-idea",
         {"idea", "query"},
         {},
         "The idea has become a released app: links it to the app of its store, found by name, link or store id. Its "
         "keywords, markets and competitors stay. When that app is tracked already, use idea_merge.",
         R"json({"type": "object", "properties": {
  "idea": {"type": "string", "description": "The idea: its name as apps_list gives it, or its id there."},
  "query": {"type": "string", "description": "The name, a link or the store id of the released app."},
  "market": {"type": "string", "description": "Where to look it up; the main market of the idea by default."},
  "kind": {"type": "string", "enum": ["mine", "competitor"], "description": "The group of the released app: mine (default) or competitor."}
}, "required": ["idea", "query"]})json"},
        {"idea_merge",
         "Merge an idea into an app",
         EActionEffect::destroys,
         "-----",
         "merge-idea",
         {"idea", "app"},
         {},
         "Copies the targeted keywords of an idea into the markets of an app tracked already, then removes the idea. "
         "Ask the user first.",
         R"json({"type": "object", "properties": {
  "idea": {"type": "string", "description": "The idea: its name as apps_list gives it, or its id there."},
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."}
}, "required": ["idea", "app"]})json"},
        {"folder_add",
         "Make a folder",
         EActionEffect::changes,
         "-----",
         "add-folder",
         {"name"},
         {},
         "Makes a folder in the list of apps.",
         R"json({"type": "object", "properties": {
  "name": {"type": "string", "description": "The name it gets."}
}, "required": ["name"]})json"},
        {"folder_rename",
         "Rename a folder",
         EActionEffect::changes,
         "-I---",
         "rename-folder",
         {"folder", "name"},
         {},
         "Renames a folder of the list of apps.",
         R"json({"type": "object", "properties": {
  "folder": {"type": "string", "description": "The name of the folder."},
  "name": {"type": "string", "description": "The name it gets."}
}, "required": ["folder", "name"]})json"},
        {"folder_remove",
         "Remove a folder",
         EActionEffect::destroys,
         "-----",
         "remove-folder",
         {"folder"},
         {},
         "Removes a folder; its apps go back to their groups. Ask the user first.",
         R"json({"type": "object", "properties": {
  "folder": {"type": "string", "description": "The name of the folder."}
}, "required": ["folder"]})json"},
        {"keywords_add",
         "Add keywords",
         EActionEffect::changes,
         "-I---",
         "add",
         {"app"},
         {},
         "Adds phrases as keywords of an app in markets — all its markets when none are given. A phrase a market "
         "tracks already is skipped. meanings: what foreign phrases mean, shown under them in the list, so the AI of "
         "Quorvel need not write it. Scan afterwards to get places.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "phrases": {"type": "array", "items": {"type": "string"}, "description": "Search phrases, as people type them."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."},
  "meanings": {"type": "object", "additionalProperties": {"type": "string"}, "description": "What phrases mean, by phrase: {\"家計簿 アプリ\": \"budget app\"}. In the language of the meanings of the settings (settings_read: meaningLanguage), unless meaning_language says another."},
  "meaning_language": {"type": "string", "description": "The language of meanings: a code as settings_read gives meaningLanguage."}
}, "required": ["app", "phrases"]})json"},
        {"keywords_copy",
         "Copy keywords",
         EActionEffect::changes,
         "-I---",
         "copy",
         {"app"},
         {},
         "Copies keywords of an app into another app or idea, into its markets (all of them when none are given), with "
         "their brand mark and meaning.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."},
  "to": {"type": "string", "description": "The app or idea to copy into."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."}
}, "required": ["app", "keywords", "to"]})json"},
        {"keyword_rephrase",
         "Change a phrase",
         EActionEffect::changes,
         "-----",
         "rephrase",
         {"app", "keyword"},
         {},
         "Changes the phrase of a keyword; it fails when the market tracks that phrase already.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keyword": {"type": "string", "description": "A search phrase."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "phrase": {"type": "string", "description": "A search phrase."}
}, "required": ["app", "keyword", "market", "phrase"]})json"},
        {"keywords_hide",
         "Hide keywords",
         EActionEffect::changes,
         "-I---",
         "hide",
         {"app"},
         {},
         "Hides keywords from the lists and the scans (hidden: false shows them again); a note may say why. Hidden "
         "keywords are told to the AI not to suggest again.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."},
  "hidden": {"type": "boolean", "description": "true (default) hides, false shows again."},
  "note": {"type": "string", "description": "Why they are hidden: kept as the note of each of them."}
}, "required": ["app", "keywords"]})json"},
        {"keywords_star",
         "Star keywords",
         EActionEffect::changes,
         "-I---",
         "star",
         {"app"},
         {},
         "Stars keywords, or takes the star away (starred: false).",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."},
  "starred": {"type": "boolean", "description": "true (default) stars, false takes the star away."}
}, "required": ["app", "keywords"]})json"},
        {"keywords_remove",
         "Remove keywords",
         EActionEffect::destroys,
         "-----",
         "remove",
         {"app"},
         {},
         "Removes keywords of an app. Hiding keeps them for later; ask the user before removing.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."}
}, "required": ["app", "keywords"]})json"},
        {"keywords_check",
         "Check keywords with store hints",
         EActionEffect::changes,
         "WIT-S",
         "check",
         {"app"},
         {},
         "Asks the search box of the store whether it suggests each phrase: proof confirmed or unconfirmed. People "
         "type what it suggests. A task, one question to the store a phrase: the call waits up to 45 seconds; once the "
         "task has ended, the answer has the proof of each keyword.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."}
}, "required": ["app", "keywords"]})json"},
        {"rival_set",
         "Follow a competitor",
         EActionEffect::changes,
         "WI--S",
         "rival",
         {"app", "rival", "state"},
         {},
         "For an app: follows another app as its competitor (follow: by its store id), marks it as not a competitor "
         "(ignore), or forgets what was set (forget).",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "rival": {"type": "string", "description": "The store id of the other app, as keywords and rivals_list give it."},
  "state": {"type": "string", "enum": ["follow", "ignore", "forget"], "description": "follow: a competitor; ignore: not a competitor; forget: neither, as at first."}
}, "required": ["app", "rival", "state"]})json"},
        {"listing_save",
         "Save listing",
         EActionEffect::changes,
         "-I---",
         "save-listing",
         {"app", "market"},
         {},
         "Saves fields of the listing of an app in a market as the user has them: name, subtitle (short description in "
         "Google Play and RuStore), keyword field (App Store), description. Fields left out stay as they are. Nothing "
         "goes to the store.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"},
  "name": {"type": "string", "description": "The name of the app in the store."},
  "subtitle": {"type": "string", "description": "The subtitle; the short description in Google Play and RuStore."},
  "keywords": {"type": "string", "description": "The keyword field of the App Store, comma separated."},
  "description": {"type": "string", "description": "The full description."}
}, "required": ["app", "market"]})json"},
        {"listing_fetch",
         "Read listing from the store",
         EActionEffect::changes,
         "WI--S",
         "fetch-listing",
         {"app", "market"},
         {},
         "Reads the listing of an app in a market from the store and saves it. The App Store does not show the keyword "
         "field: the one saved stays.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"}
}, "required": ["app", "market"]})json"},
        {"store_find_apps",
         "Find apps in a store",
         EActionEffect::reads,
         "WI--S",
         "store-apps",
         {"query"},
         {},
         "Apps of a store found by a name, a link or a store id in a market, as when an app is added: store id, name, "
         "developer, ratings, and whether Quorvel tracks it. Nothing is added. source names who answered: the module "
         "the user chose for this in Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "query": {"type": "string", "description": "A name, a link to the app or its store id."},
  "store": {"type": "string", "enum": ["appStore", "googlePlay", "ruStore"], "description": "The store."},
  "market": {"type": "string", "description": "Where to look: a market code; the first country of new apps by default."},
  "limit": {"type": "integer", "minimum": 1, "maximum": 50, "description": "Apps to give; 10 by default."}
}, "required": ["query", "store"]})json"},
        {"store_cards",
         "App cards",
         EActionEffect::reads,
         "WI--S",
         "cards",
         {"market", "ids"},
         {},
         "What the store says of apps given by their store ids, in a market, now: name, developer, ratings, average "
         "rating, installs, the categories whose charts rank the app, the day it came out and its price. source names "
         "who answered: the module the user chose for this in Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "market": {"type": "string", "description": "A market of a store: us, de for the App Store; gp-us for Google Play; rs-ru for RuStore."},
  "ids": {"type": "array", "items": {"type": "string"}, "minItems": 1, "maxItems": 50, "description": "Store ids of apps, as the other tools give them."}
}, "required": ["market", "ids"]})json"},
        {"store_results",
         "Search results",
         EActionEffect::reads,
         "WI--S",
         "results",
         {"market", "phrase"},
         {},
         "What the store's search answers to any phrase in a market today: the apps in order with their places, and "
         "for the first of them name, developer, ratings, average rating, installs. Searched now unless it was "
         "searched today; kept like any search, nothing is added to tracking. source names who answered: the module "
         "the user chose for this in Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "phrase": {"type": "string", "description": "A search phrase."},
  "market": {"type": "string", "description": "A market of a store: us, de for the App Store; gp-us for Google Play; rs-ru for RuStore."},
  "limit": {"type": "integer", "minimum": 1, "maximum": 200, "description": "Places to give; 20 by default."}
}, "required": ["phrase", "market"]})json"},
        {"store_chart",
         "A chart of the store",
         EActionEffect::reads,
         "WI--S",
         "store-chart",
         {"market", "category"},
         {},
         "A chart of any category in a market as the store has it now: the apps in order, with name, developer and "
         "ratings as far as the store tells them. Nothing is kept: chart_read gives the charts Quorvel keeps for the "
         "categories of an app, with the days before. source names who answered: the module the user chose for this in "
         "Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "market": {"type": "string", "description": "A market of a store: us, de for the App Store; gp-us for Google Play; rs-ru for RuStore."},
  "category": {"type": "string", "description": "The store's id of the category, as charts_read and store_cards give it."},
  "chart": {"type": "string", "enum": ["free", "paid", "grossing", "trending", "newFree"], "description": "free by default; trending and newFree are Google Play's alone."},
  "limit": {"type": "integer", "minimum": 1, "maximum": 200, "description": "Apps to give; 50 by default."}
}, "required": ["market", "category"]})json"},
        {"store_hints",
         "Search suggestions",
         EActionEffect::reads,
         "WI--S",
         "hints",
         {"market", "term"},
         {},
         "What the store's search box suggests for what is typed, in a market, in the store's order. source names who "
         "answered: the module the user chose for this in Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "market": {"type": "string", "description": "A market of a store: us, de for the App Store; gp-us for Google Play; rs-ru for RuStore."},
  "term": {"type": "string", "description": "What is typed into the search box."}
}, "required": ["market", "term"]})json"},
        {"store_listing",
         "An app's listing in a store",
         EActionEffect::reads,
         "WI--S",
         "page",
         {"market", "id"},
         {},
         "The listing of any app in a market as the store shows it: name, subtitle (the short description in Google "
         "Play and RuStore) and description. Nothing is kept: listing_fetch reads the listing of a tracked app into "
         "Quorvel. source names who answered: the module the user chose for this in Quorvel, or a mode of it.",
         R"json({"type": "object", "properties": {
  "market": {"type": "string", "description": "A market of a store: us, de for the App Store; gp-us for Google Play; rs-ru for RuStore."},
  "id": {"type": "string", "description": "The store id of the app, as the other tools give it."}
}, "required": ["market", "id"]})json"},
        {"source_info",
         "Sources of data",
         EActionEffect::reads,
         "WI--S",
         "sources",
         {"store"},
         {},
         "The modules Quorvel reads the stores from, and what each does: its operations (the store_* tools), how deep "
         "its answer to a search goes, how far its answers tell about apps; its modes, each a source of its own with "
         "the operations it does and how often it may be asked. A module of a paid service is marked spends, one that "
         "cannot be asked says why. roles: which module does each operation of each store now, since a day; null where "
         "none does — that tool fails until the user chooses one in Quorvel. check: ask each operation of each module, "
         "or of the one given as source, once with a sample and tell how it went — a few requests each.",
         R"json({"type": "object", "properties": {
  "store": {"type": "string", "enum": ["appStore", "googlePlay", "ruStore"], "description": "Only the sources of this store, and the check of it alone; every store when left out."},
  "source": {"type": "string", "description": "The id of a module, as sources gives it: only it, and the check of it; every module when left out."},
  "check": {"type": "boolean", "description": "Ask each operation once and tell how it went."}
}})json"},
        {"scan_run",
         "Scan an app",
         EActionEffect::changes,
         "W-T-S",
         "scan",
         {"app"},
         {},
         "Searches the store for the keywords of an app in its markets — what was not searched today; again: all of it "
         "once more. A task: the call waits up to 45 seconds and answers with how the task stands; call tasks_wait to "
         "wait more. The same scan asked for again is the same task.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."},
  "again": {"type": "boolean", "description": "Search what was searched today once more too."}
}, "required": ["app"]})json"},
        {"keywords_scan",
         "Scan keywords",
         EActionEffect::changes,
         "W-T-S",
         "scan-keywords",
         {"app"},
         {},
         "Searches the store for some keywords of an app alone — hidden ones too — for an answer of each newer than "
         "the call, even when it was searched today; what another scan finds while this one waits is not searched "
         "again. The keywords a scan of keywords already goes over are left to it. A task: the call waits up to 45 "
         "seconds and answers with how the task stands; call tasks_wait to wait more.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "minItems": 1, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."}
}, "required": ["app", "keywords"]})json"},
        {"charts_run",
         "Read charts",
         EActionEffect::changes,
         "W-T-S",
         "update-charts",
         {"app"},
         {},
         "Reads the charts of the categories of an app from its store in its markets, as a task.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."}
}, "required": ["app"]})json"},
        {"keywords_find",
         "Find keywords",
         EActionEffect::changes,
         "W-TAS",
         "find",
         {"app"},
         {},
         "Looks for new keywords of an app in markets, as a task: what the search box of the store suggests and, when "
         "the AI of Quorvel is on, what it proposes and picks. Brand phrases come only as allowed. scan: search what "
         "is found right away.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."},
  "own_brand": {"type": "boolean", "description": "Phrases with the app's own brand too; true by default for an app, false for an idea."},
  "other_brands": {"type": "boolean", "description": "Phrases with brands of other apps too; false by default."},
  "hint": {"type": "string", "description": "What to look for, for the AI."},
  "scan": {"type": "boolean", "description": "Scan what is found as it comes; true by default."}
}, "required": ["app"]})json"},
        {"keywords_bring",
         "Bring keywords to markets",
         EActionEffect::changes,
         "W-TAS",
         "bring",
         {"app"},
         {},
         "Brings keywords of an app to its other markets, as a task: the AI of Quorvel translates the phrases, keeping "
         "brand names; without the AI, phrases go only to markets of the same language. From a market (its targeted "
         "keywords), or the given keywords.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "from": {"type": "string", "description": "A market whose targeted keywords go."},
  "keywords": {"type": "array", "items": {"type": "object", "properties": {"keyword": {"type": "string"}, "market": {"type": "string"}}, "required": ["keyword", "market"]}, "description": "Keywords of the app: each a phrase in a market, as keywords_list gives them."},
  "to": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."}
}, "required": ["app", "to"]})json"},
        {"meanings_run",
         "Translate meanings",
         EActionEffect::changes,
         "W-TA-",
         "meanings",
         {"app"},
         {},
         "The AI of Quorvel writes what the foreign keywords of an app mean, in the language of the settings, as a "
         "task.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."}
}, "required": ["app"]})json"},
        {"directions_run",
         "Write idea directions",
         EActionEffect::changes,
         "W-TA-",
         "write-directions",
         {"idea", "market"},
         {},
         "The AI of Quorvel writes the \"Directions\" report of an idea in a market, as a task; phrases not measured "
         "yet are searched first.",
         R"json({"type": "object", "properties": {
  "idea": {"type": "string", "description": "The idea: its name as apps_list gives it, or its id there."},
  "market": {"type": "string", "description": "A market of the app as apps_list gives it: us, de, gp-us, rs-ru…"}
}, "required": ["idea", "market"]})json"},
        {"tasks_wait",
         "Wait for tasks",
         EActionEffect::reads,
         "-I---",
         "wait",
         {"ids"},
         {},
         "Waits up to 45 seconds for tasks to end — the given ones, or all that wait or run — and answers how they "
         "stand.",
         R"json({"type": "object", "properties": {
  "ids": {"type": "array", "items": {"type": "string"}, "description": "Task ids as the tools gave them."},
  "seconds": {"type": "integer", "minimum": 1, "maximum": 45, "description": "45 by default."}
}})json"},
        {"task_stop",
         "Stop a task",
         EActionEffect::changes,
         "-I---",
         "stop",
         {"id"},
         {},
         "Stops a task: one that waits leaves the queue, one that runs ends as soon as it can. What it found stays.",
         R"json({"type": "object", "properties": {
  "id": {"type": "string", "description": "The task id as the tools gave it."}
}, "required": ["id"]})json"},
        {"keywords_export",
         "Export keywords",
         EActionEffect::changes,
         "-----",
         "export",
         {"app"},
         {{"path", "out"}},
         "Writes the keywords of an app — their numbers now and their history day by day — to a file: xlsx (Excel), "
         "csv, or json (the objects keywords_list gives).",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "path": {"type": "string", "description": "A full path of a file on this computer; ~ stands for the home folder."},
  "format": {"type": "string", "enum": ["xlsx", "csv", "json"], "description": "By the extension of the path when left out."},
  "history": {"type": "boolean", "description": "The history day by day too; true by default."},
  "days": {"type": "integer", "minimum": 1, "description": "How far back the history goes; all of it by default."}
}, "required": ["app", "path"]})json"},
        {"import_preview",
         "Preview an import",
         EActionEffect::reads,
         "-I---",
         "import-preview",
         {"app", "path"},
         {},
         "Reads a file of keywords (CSV, TSV, TXT or a JSON export) and tells where its phrases would go in an app and "
         "what would be skipped. Nothing is added.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "path": {"type": "string", "description": "A full path of a file on this computer; ~ stands for the home folder."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."}
}, "required": ["app", "path"]})json"},
        {"keywords_import",
         "Import keywords",
         EActionEffect::changes,
         "-----",
         "import",
         {"app", "path"},
         {},
         "Adds the phrases of a file of keywords to an app: into the countries of the file the app tracks, or into the "
         "given markets. Numbers of the file are not taken: a scan works them out.",
         R"json({"type": "object", "properties": {
  "app": {"type": "string", "description": "The app or idea: its name as apps_list gives it, its id there, or its store id."},
  "path": {"type": "string", "description": "A full path of a file on this computer; ~ stands for the home folder."},
  "markets": {"type": "array", "items": {"type": "string"}, "description": "Markets of the app as apps_list gives them; all of them when left out."}
}, "required": ["app", "path"]})json"},
        {"backup_save",
         "Save a backup",
         EActionEffect::changes,
         "-----",
         "backup",
         {"path"},
         {},
         "Saves all the data and the settings of Quorvel to a backup file (.quorvel-backup).",
         R"json({"type": "object", "properties": {
  "path": {"type": "string", "description": "A full path of a file on this computer; ~ stands for the home folder."}
}, "required": ["path"]})json"},
        {"backup_restore",
         "Restore a backup",
         EActionEffect::destroys,
         "-----",
         "restore",
         {"path"},
         {},
         "Replaces all the data of Quorvel with a backup — and the settings, when settings is true. What there was is "
         "saved first to the folder of copies. Quorvel is built anew around it and its tasks stop. Ask the user first.",
         R"json({"type": "object", "properties": {
  "path": {"type": "string", "description": "A full path of a file on this computer; ~ stands for the home folder."},
  "settings": {"type": "boolean", "description": "The settings of the backup too; false by default."}
}, "required": ["path"]})json"},
    };
    return rows;
}

// Turns one row of bare pointers into an entry with its own strings and a parsed schema, so the
// work is done once and readers of an entry never parse again. Traced for keywords_check with
// "WIT-S": openWorld, idempotent and startsTask become true, spendsAi stays false because place 3
// holds a dash, and asksSources becomes true. It expects a well-formed row and lets an exception
// from the parser pass to the caller.
ToolCatalogEntry entryOf(const CatalogRow &row)
{
    ToolCatalogEntry entry;
    // The texts are decoded as UTF-8 throughout, even where a name is plain ASCII, for which the
    // result is the same. One way of decoding means a later row may use any letter without a
    // change here.
    entry.name = QString::fromUtf8(row.name);
    entry.title = QString::fromUtf8(row.title);
    // Descriptions contain characters outside ASCII, such as the long dash, which takes three
    // bytes in UTF-8. Read as Latin-1 it would come out as three wrong characters. This relies on
    // the compiler storing narrow literals as UTF-8.
    entry.description = QString::fromUtf8(row.description);
    // Parsed into ordered_json, which keeps the keys as they were written, while the plain json
    // type would sort them by name. Malformed text makes parse throw. Since this runs while
    // toolCatalog builds its static list, one misplaced comma in a single row keeps the whole
    // catalogue from being built, and the next call tries again and fails in the same way.
    entry.inputSchema = nlohmann::ordered_json::parse(row.schema);
    entry.effect = row.effect;
    // Latin-1 gives exactly one character for each byte, so the index into the string is the place
    // in the flag pattern.
    const QString flags = QString::fromLatin1(row.flags);
    // QString::at does no bounds handling that a caller could rely on, so the string must really
    // have all five characters; a dash is needed for a flag that is off, not an empty place. Open
    // world is wider than asking the sources: meanings_run has "W-TA-", with the first flag on and
    // the last one off.
    entry.openWorld = flags.at(0) == QLatin1Char('W');
    // Says whether the same call made twice leaves things as one call does. It cannot be derived
    // from the effect: keywords_add changes data yet has the flag, since a phrase the market
    // tracks already is skipped, while folder_add goes without it. The rows whose effect is reads
    // all carry it.
    entry.idempotent = flags.at(1) == QLatin1Char('I');
    // Marks a tool whose work goes on in a background task and may outlast the call. The text of
    // scan_run sends the caller on to tasks_wait for that reason. tasks_wait itself has the flag
    // off, as it only watches tasks that other tools have started.
    entry.startsTask = flags.at(2) == QLatin1Char('T');
    // Independent of the sources flag next to it: meanings_run spends AI without asking sources,
    // scan_run asks sources without spending AI, and keywords_find does both. In the present rows
    // a tool that spends AI also starts a task and is open world.
    entry.spendsAi = flags.at(3) == QLatin1Char('A');
    // The last place, index 4, so this is the line that needs the full five characters. The flag
    // is set on reading tools as well: store_hints is reads with "WI--S". A tool that changes
    // nothing can thus still cost something at a source, which is why the effect alone does not
    // tell a caller whether a call is free.
    entry.asksSources = flags.at(4) == QLatin1Char('S');
    entry.command = QString::fromUtf8(row.command);
    // Appends in the order of the row, which has to be kept: a value given by position is told
    // apart by nothing but its place. For store_chart the first value is the market and the second
    // the category.
    for (const char *word : row.words)
        entry.positionalArguments.append(QString::fromUtf8(word));
    // Keeps the pairs as a list in row order, argument first and option second. For
    // keywords_export this adds one pair, path and out; for a row with an empty list the loop does
    // nothing and optionNames stays empty.
    for (const auto &[argument, option] : row.options)
        entry.optionNames.emplace_back(QString::fromUtf8(argument), QString::fromUtf8(option));
    return entry;
}

// Shared by the two lookups that search a view. It walks the list from the front and gives the
// first entry with exactly this name, or null. The pointer it returns is the one stored in the
// view, so it points into the catalogue and stays valid when the view's own storage is out of
// sight.
const ToolCatalogEntry *findIn(const std::vector<const ToolCatalogEntry *> &entries, const QString &name)
{
    // The elements are pointers, so the test has to go through each of them. That needs no null
    // check, because entriesWhere fills the views with addresses of existing entries.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ToolCatalogEntry *entry) { return entry->name == name; });
    // The iterator stands on a pointer, so one dereference gives the entry's address. The
    // comparison with the end comes first because the end must not be dereferenced. An empty name
    // ends here as null too, since no row has one.
    return found == entries.end() ? nullptr : *found;
}

// Builds a view: the entries the test accepts, in catalogue order. The test is a plain function
// pointer, so only a lambda without captures fits; a filter that needs outside values would need
// another parameter type. Each view calls it once and keeps the result.
std::vector<const ToolCatalogEntry *> entriesWhere(bool (*keep)(const ToolCatalogEntry &))
{
    // Holds addresses instead of copies, so a tool has a single object however it is reached.
    // findReadTool("apps_list") and findCatalogEntry("apps_list") give the same pointer, and the
    // schema and texts exist once.
    std::vector<const ToolCatalogEntry *> kept;
    // The loop variable must stay a reference. With a copy, the address taken in the body would be
    // that of a local object, gone at the end of each round, and the view would be full of
    // dangling pointers.
    for (const auto &entry : toolCatalog())
        if (keep(entry))
            kept.push_back(&entry);
    return kept;
}

} // namespace

// The single owner of all entries. It builds them at the first call and gives the same list
// afterwards. The list is const and never grows once built, and that is what keeps the addresses
// in the views, in the lookups and in the MCP list valid for the rest of the run. Making it
// changeable at run time would break all of them, as a growing vector moves its elements.
const std::vector<ToolCatalogEntry> &toolCatalog()
{
    // A lambda called on the spot lets the list be filled step by step and still end up const. The
    // language guarantees that a static local is set up once: other threads that arrive meanwhile
    // wait for it. If the lambda throws, the list counts as not built and the next call starts
    // afresh.
    static const std::vector<ToolCatalogEntry> catalog = [] {
        std::vector<ToolCatalogEntry> entries;
        // Growing the vector may move entries already added. That does no harm here, because no
        // address is handed out before the finished list has been returned.
        for (const auto &row : catalogRows())
            entries.push_back(entryOf(row));
        return entries;
    }();
    // Callers should bind the result by reference. A copy would be a second set of entries, whose
    // addresses differ from those in the views and die with the copy.
    return catalog;
}

// The tools whose effect is reads, in catalogue order. The effect does not say where the answer
// comes from: apps_list is in this view with "-I---" and store_results with "WI--S". A caller that
// wants to avoid questions to a store has to look at asksSources as well.
const std::vector<const ToolCatalogEntry *> &readTools()
{
    // The first call builds the catalogue too, if nothing has done so yet, since entriesWhere asks
    // for it. The catalogue is therefore finished before this view, and as statics are destroyed
    // in reverse order, the view goes first and never outlives the entries it points to.
    static const auto reads =
        entriesWhere([](const ToolCatalogEntry &entry) { return entry.effect == EActionEffect::reads; });
    return reads;
}

// The tools whose effect is changes or destroys, less one that is left out by name. Together with
// readTools this does not make up the whole catalogue: backup_restore is in neither view. Code
// that has to see every tool must walk toolCatalog instead of joining the two.
const std::vector<const ToolCatalogEntry *> &changeTools()
{
    // A restore is asked by the console and agents, never proposed by the chat.
    static const auto changes = entriesWhere([](const ToolCatalogEntry &entry) {
        // backup_restore has the effect destroys and would pass the first test, so only the second
        // one keeps it out. The name is compared as text: if that row is ever renamed, this line
        // has to follow, or the restore appears in the list, and then in findTool, without any
        // error. Another tool to be kept out needs its own condition here.
        return entry.effect != EActionEffect::reads && entry.name != QLatin1String("backup_restore");
    });
    return changes;
}

// Finds a tool among those that read. Null means either that the name is unknown or that the tool
// changes something: findReadTool("keywords_list") gives an entry, findReadTool("keywords_add")
// gives null. A caller can thus use the lookup itself as the test that a name stands for a reading
// tool.
const ToolCatalogEntry *findReadTool(const QString &name)
{
    return findIn(readTools(), name);
}

// Searches the change list and nothing else, so it is the counterpart of findReadTool and not a
// search of the whole catalogue. findTool("keywords_add") gives an entry, while "keywords_list"
// and "backup_restore" both give null. Searching toolCatalog here instead would let the restore
// through to callers that count on its absence.
const ToolCatalogEntry *findTool(const QString &name)
{
    return findIn(changeTools(), name);
}

// Finds any tool, whatever its effect, and is the one lookup that also gives backup_restore.
// Nothing is filtered on the way, so a caller that should treat a destroying tool differently has
// to look at the effect of the entry it gets.
const ToolCatalogEntry *findCatalogEntry(const QString &name)
{
    // Walks the entries themselves, not a list of pointers, so findIn does not fit. The reference
    // matters here as it does in entriesWhere: the address returned has to be that of the entry in
    // the catalogue.
    for (const auto &entry : toolCatalog())
        if (entry.name == name)
            return &entry;
    // Null is the ordinary answer for an unknown name, so test the result before use; names that
    // come from outside may hold anything, and a difference in case is enough to miss.
    return nullptr;
}

// The argument names that the tool's schema requires, in the order written there. For
// keyword_history they are app, keyword and market, although only the first two of them are
// positional. An empty result means that nothing is required; it is not a sign of failure.
QStringList toolRequired(const ToolCatalogEntry &entry)
{
    QStringList names;
    // Uses find, because the square brackets of a const JSON object must not be asked for a key
    // that is not there. A missing key is normal: the schemas of apps_list, source_info and
    // tasks_wait have no "required".
    const auto found = entry.inputSchema.find("required");
    // The end is tested first, since the second test looks through the iterator. A value that is
    // present but not a list is treated like an absent one.
    if (found == entry.inputSchema.end() || !found->is_array())
        return names;
    // An element that is not a text is passed over. Without that test, get would throw a type
    // error for it and the caller would lose the good names as well.
    for (const auto &name : *found)
        if (name.is_string())
            names.append(QString::fromStdString(name.get<std::string>()));
    return names;
}

// The arguments a tool knows, each with its name and its own part of the schema: type, enum,
// limits and description. They come as a list of pairs and not as a map, which keeps the order in
// which the schema holds them. The parts are copies, so a caller may change or keep them without
// touching the catalogue.
std::vector<std::pair<QString, nlohmann::ordered_json>> toolProperties(const ToolCatalogEntry &entry)
{
    std::vector<std::pair<QString, nlohmann::ordered_json>> properties;
    // The same way of looking as in toolRequired: absent and wrongly typed are both answered with
    // an empty list, so the caller needs no error path.
    const auto found = entry.inputSchema.find("properties");
    // A tool without arguments does not stop here. apps_list has "properties" as an empty object,
    // which passes both tests, and the loop below then finds nothing to add. The result is the
    // same empty list either way.
    if (found == entry.inputSchema.end() || !found->is_object())
        return properties;
    // For keyword_rephrase this gives app, keyword, market and phrase. JSON Schema also allows a
    // bare true or false in place of a property's schema; such a property is left out, so callers
    // can count on an object with keys to look up.
    for (const auto &[name, schema] : found->items())
        if (schema.is_object())
            properties.emplace_back(QString::fromStdString(name), schema);
    return properties;
}

// Pairs each entry of the catalogue with its annotations for MCP, backup_restore included, since
// it walks the whole list and not the views. Unlike the views, the result is built anew at each
// call and belongs to the caller, while the entry pointers in it are still borrowed from the
// catalogue. A caller that asks often may want to keep the result.
std::vector<std::pair<ToolAnnotations, const ToolCatalogEntry *>> toolCatalogToMcpTools()
{
    std::vector<std::pair<ToolAnnotations, const ToolCatalogEntry *>> tools;
    // By reference once more, because the address of the entry goes into the result and has to
    // outlive the loop.
    for (const auto &entry : toolCatalog()) {
        // Made fresh in each round, so no value is carried over from the tool before. The title
        // and the four hints are all set from the entry below.
        ToolAnnotations annotations;
        annotations.title = entry.title;
        // The three effects are spread over two booleans: reads gives true and false, destroys
        // gives false and true, changes gives false for both. The two can never be true together.
        // A fourth effect would come out like changes until it is handled here.
        annotations.readOnly = entry.effect == EActionEffect::reads;
        annotations.destructive = entry.effect == EActionEffect::destroys;
        annotations.idempotent = entry.idempotent;
        // Taken straight from the flags, like the hint above it. With keywords_remove and its
        // "-----" the tool comes out destructive, not idempotent and not open world; store_hints
        // with "WI--S" comes out read-only, idempotent and open world.
        annotations.openWorld = entry.openWorld;
        // The entry goes along with its annotations because they do not carry everything: that a
        // tool starts a task, spends AI or asks sources has no field set here and can be learned
        // only through the pointer, as can the schema and the description.
        tools.emplace_back(annotations, &entry);
    }
    return tools;
}

// One wording of the warning about cost for tools that ask sources. entryOf does not join it to
// the descriptions, so the rows need not repeat it, and a description read from an entry does not
// contain it.
QString asksSourcesNote()
{
    // The text names the tool source_info and the word spends, which the description of that tool
    // uses for modules of a paid service. If either changes in the table, this sentence has to
    // change with it, or it sends the reader to something that is not there.
    return QStringLiteral("Asks the sources of data chosen in Quorvel: a module of a paid service among them "
                          "(source_info marks it spends) uses up the money or the limits of its account.");
}

// The counterpart for tools that spend AI, kept apart from the note on sources because the two
// flags are independent. For keywords_find, which has "W-TAS", both notes apply; for meanings_run,
// with "W-TA-", only this one does.
QString spendsAiNote()
{
    // The dash is written as an escape, so it does not depend on how the source file is encoded.
    // QStringLiteral lays the text out as UTF-16 at compile time, with no decoding when the
    // function is called, and the two pieces are joined without a separator, so the space before
    // the break belongs to the text.
    return QStringLiteral("Spends the AI of the user \u2014 their money or the limits of their plan: ask before "
                          "running it for many apps or markets.");
}

} // namespace quorvel
