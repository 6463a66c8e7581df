/*
 * Checks the stores' search addresses by letting Python's urllib take them apart, so the expected
 * encoding comes from an independent implementation. The addresses of all cases are built first
 * and go to one python3 process as JSON. The answers come back in the same order, so case i is
 * compared with result i: first the parts and the decoded phrase, then the raw encoding.
 */
#include "app/keywords/ops/store_search_url.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorvel;

namespace {

// What python's urllib makes of the address: its parts, its query by key, and the
// phrase as quote_plus writes it.
nlohmann::json parsedByPython(const std::vector<std::pair<QString, QString>> &urlsAndPhrases)
{
    // Converting to UTF-8 here turns a lone surrogate into "?", which keeps the JSON valid, since
    // dump throws on broken UTF-8.
    nlohmann::json input = nlohmann::json::array();
    for (const auto &[url, phrase] : urlsAndPhrases)
        input.push_back({url.toStdString(), phrase.toStdString()});
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, urllib.parse as p\n"
                                 "out = []\n"
                                 "for url, phrase in json.loads(sys.stdin.read()):\n"
                                 "    s = p.urlsplit(url)\n"
                                 "    out.append({'scheme': s.scheme, 'host': s.netloc, 'path': s.path,\n"
                                 "                'fragment': s.fragment, 'keys': [k for k, _ in p.parse_qsl(s.query, "
                                 "keep_blank_values=True)],\n"
                                 "                'query': p.parse_qs(s.query, keep_blank_values=True),\n"
                                 "                'quoted': p.quote_plus(phrase, safe=''), 'raw': s.query})\n"
                                 "print(json.dumps(out))\n")});
    python.write(QByteArray::fromStdString(input.dump()));
    // The script reads its input to the end, so with the channel left open it would wait until the
    // timeout.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return nlohmann::json::array();
    }
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

} // namespace

TEST(StoreSearchUrl, EachStoreHasItsPageAndThePhraseComesBackWhole)
{
    struct Case
    {
        const char *market;
        QString phrase;
        const char *host;
        const char *path;
        // The query keys in the order they are written; the first one carries the phrase.
        std::vector<std::string> keys;
        std::map<std::string, std::string> fixed; // query values beside the phrase
    };
    // Each of these signs means something in a query: & parts the pairs, + reads as a space, #
    // starts the fragment, % an escape and = ends the key. Left bare, the phrase would come back
    // cut or changed.
    const QString tricky = QStringLiteral("budget & tax + #1 100% a=b");
    // The market code picks the store: "gp-" leads to Google Play, "rs-" to RuStore, a plain code
    // to the App Store. An unknown country stays in the App Store path ("zz"), while Google Play
    // falls back to gl=us and hl=en. A code with slashes and a question mark is escaped into a
    // single path segment, so it can't change the page or add a query. Google Play's language for
    // "il" is written "iw".
    const std::vector<Case> cases = {
        {"us", tricky, "apps.apple.com", "/us/search", {"term"}, {}},
        {"jp", QStringLiteral("家計簿 アプリ"), "apps.apple.com", "/jp/search", {"term"}, {}},
        {"zz", tricky, "apps.apple.com", "/zz/search", {"term"}, {}},
        {"x/../y?term=evil#f",
         QStringLiteral("safe"),
         "apps.apple.com",
         "/x%2F..%2Fy%3Fterm%3Devil%23f/search",
         {"term"},
         {}},
        {"gp-de",
         QStringLiteral("Haushalts  Buch"),
         "play.google.com",
         "/store/search",
         {"q", "c", "gl", "hl"},
         {{"c", "apps"}, {"gl", "de"}, {"hl", "de"}}},
        {"gp-zz",
         tricky,
         "play.google.com",
         "/store/search",
         {"q", "c", "gl", "hl"},
         {{"c", "apps"}, {"gl", "us"}, {"hl", "en"}}},
        {"rs-ru", QStringLiteral("налоги & «сборы»"), "www.rustore.ru", "/catalog/search", {"query"}, {}},
        {"us", QStringLiteral("chess ♟️ 👑 & co"), "apps.apple.com", "/us/search", {"term"}, {}},
        {"gp-il",
         QStringLiteral("שחמט\u200F & דמקה"),
         "play.google.com",
         "/store/search",
         {"q", "c", "gl", "hl"},
         {{"c", "apps"}, {"gl", "il"}, {"hl", "iw"}}},
        {"rs-ru", QStringLiteral("say \"hi\"\ttab\ntwo lines"), "www.rustore.ru", "/catalog/search", {"query"}, {}},
        // A lone surrogate goes out as UTF-8 writes it ("?"), encoded like any other.
        {"de",
         QStringLiteral("schach ") + QChar(char16_t(0xD83D)) + QStringLiteral(" uhr"),
         "apps.apple.com",
         "/de/search",
         {"term"},
         {}},
    };
    std::vector<std::pair<QString, QString>> input;
    for (const auto &c : cases)
        input.push_back({storeSearchUrl(QString::fromUtf8(c.market), c.phrase), c.phrase});
    const auto parsed = parsedByPython(input);
    // Must stop the test on a mismatch: after a Python failure the array is empty and the loop
    // below would index past its end.
    ASSERT_EQ(parsed.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto &c = cases[i];
        const auto &p = parsed[i];
        SCOPED_TRACE(input[i].first.toStdString());
        EXPECT_EQ(p["scheme"], "https");
        EXPECT_EQ(p["host"], c.host);
        EXPECT_EQ(p["path"], c.path);
        EXPECT_EQ(p["fragment"], "");
        EXPECT_EQ(p["keys"].get<std::vector<std::string>>(), c.keys);
        const std::string phraseKey = c.keys.front();
        // parse_qs gives a list of values for a key, so an array of exactly one also shows that
        // the key is not repeated.
        EXPECT_EQ(p["query"][phraseKey], nlohmann::json::array({c.phrase.toStdString()}));
        for (const auto &[key, value] : c.fixed)
            EXPECT_EQ(p["query"][key], nlohmann::json::array({value}));
        // The phrase is written exactly as quote_plus writes it.
        const std::string raw = p["raw"];
        // Takes the first pair off the raw query. The search for & starts behind "q=" and the
        // like, and an & within the phrase is written %26, so the first one found ends the pair.
        // With a single key nothing is found and substr takes the whole query. Two spaces must
        // come out as "++", not merged into one.
        EXPECT_EQ(raw.substr(0, raw.find('&', phraseKey.size() + 1)), phraseKey + "=" + p["quoted"].get<std::string>());
    }
}
