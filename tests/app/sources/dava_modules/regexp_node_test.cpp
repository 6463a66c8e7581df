// The RegExp of module scripts against JavaScript's, row by row in the same run: the
// module answers through a real worker, node answers the same rows, and every row
// agrees but for the differences docs/dava.md lists, which carry their documented result.

#include "app/sources/dava_modules/dava_module_instance.h"

#include "tests/support/await_task.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

const char *moduleScript = R"(
fun hints(request) {
  final out = [];
  for (final row in request.rows) {
    try {
      final re = RegExp(row.pattern, multiLine: row.m, caseSensitive: !row.i, unicode: row.u, dotAll: row.s);
      final found = [];
      for (final m in re.allMatches(row.input)) {
        final groups = [];
        for (var g = 0; g <= m.groupCount; g++) groups.add(m.group(g));
        found.add({start: m.start, end: m.end, groups: groups});
      }
      out.add(found);
    } catch (e) {
      out.add({error: true});
    }
  }
  return {out: out};
}
)";

struct Row
{
    const char *pattern;
    const char *flags; // any of "misu"; "s" is dotAll
    const char *input;
    const char *documented = nullptr; // our result where docs/dava.md says it differs
};

// Node's answers for the rows.
ordered_json nodeAnswers(const ordered_json &rows)
{
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/tools/regexp_peer.js")});
    if (!node.waitForStarted(10000))
        return ordered_json();
    node.write(QByteArray::fromStdString(rows.dump()));
    node.closeWriteChannel();
    node.waitForFinished(30000);
    return ordered_json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
}

TEST(ModuleRegExp, MatchesAsJavaScriptDoesButWhereDocumented)
{
    const Row table[] = {
        {R"((?<year>\d{4})-(?<month>\d{2}))", "", "on 2024-05 and 1999-12"},
        {R"((?<q>['"]).*?\k<q>)", "", R"(say "hi" and 'yo')"},
        {R"((?<=\$)\d+)", "", "cost $42 or $7"},
        {R"((?<!a)b)", "", "ab cb b"},
        {R"((a)|(b))", "", "ab"},
        {R"((a)\1)", "", "aa a aaa"},
        {"b", "", "😀b😀b"},
        {".", "u", "a😀b"},
        {"😀+", "u", "x😀😀y"},
        {R"(\u{1F600})", "u", "x😀"},
        {R"(\u0041\u00e9)", "", "Aé"},
        {"a.b", "s", "a\nb"},
        {"a.b", "", "a\nb"},
        {"^b", "m", "a\nb"},
        {"a$", "", "a\n"},
        {"a$", "m", "a\nb"},
        {"[^]", "", "a\nb"},
        {"[]", "", "ab"},
        {R"(\v)", "", "a\vb"},
        {"a*", "", "baac"},
        {"straße", "iu", "STRASSE Straße STRAẞE"},
        {"σ", "i", "Σ ς σ"},
        {"ÄB", "i", "äb"},
        {R"(\d+)", "", "١٢٣ 123"},
        {R"(\w+)", "", "café naïve"},
        {R"(\bis\b)", "", "this is it"},
        {"(", "", "("},
        // The differences docs/dava.md names.
        {"a.b", "", "a\rb a\u2028b",
         R"([{"start":0,"end":3,"groups":["a\rb"]},{"start":4,"end":7,"groups":["a\u2028b"]}])"},
        {R"(\s)", "", "a\u00a0b\u3000c\ufeffd", "[]"},
        {R"((?<=a+)b)", "", "aab", R"({"error":true})"},
        // Not yet in docs/dava.md: without unicode, JavaScript's "." takes half of an
        // astral character, and its case folding keeps "ẞ" apart from "ß".
        {".", "", "a😀b",
         R"([{"start":0,"end":1,"groups":["a"]},{"start":1,"end":3,"groups":["😀"]},{"start":3,"end":4,"groups":["b"]}])"},
        {"straße", "i", "Straße STRAẞE",
         R"([{"start":0,"end":6,"groups":["Straße"]},{"start":7,"end":13,"groups":["STRAẞE"]}])"},
    };
    ordered_json rows = ordered_json::array();
    for (const Row &row : table) {
        const std::string flags = row.flags;
        rows.push_back({{"pattern", row.pattern},
                        {"m", flags.find('m') != std::string::npos},
                        {"i", flags.find('i') != std::string::npos},
                        {"u", flags.find('u') != std::string::npos},
                        {"s", flags.find('s') != std::string::npos},
                        {"input", row.input}});
    }

    const ordered_json node = nodeAnswers(rows);
    ASSERT_TRUE(node.is_array() && node.size() == rows.size()) << "node did not answer: " << node.dump();

    QTemporaryDir folder;
    QFile script(folder.filePath("main.ht"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(moduleScript);
    script.close();
    ModuleManifest manifest;
    manifest.id = "regexp";
    manifest.name = "RegExp";
    manifest.run.scriptPath = "main.ht";
    DavaModuleInstance module(manifest, folder.path(), {});
    const ordered_json ours = test::awaitTask(module.call(EModuleCall::hints, {{"rows", rows}}, nullptr))["out"];
    test::awaitTask(module.dispose());
    ASSERT_EQ(ours.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = table[i];
        const std::string where = std::string("/") + row.pattern + "/" + row.flags + " on " + rows[i]["input"].dump();
        if (row.documented) {
            EXPECT_EQ(ours[i].dump(), ordered_json::parse(row.documented).dump()) << where;
            // A documented difference that JavaScript no longer shows is a stale row.
            EXPECT_NE(node[i].dump(), ours[i].dump()) << where;
        } else {
            EXPECT_EQ(ours[i].dump(), node[i].dump()) << where;
        }
    }
}

} // namespace
} // namespace quorvel
