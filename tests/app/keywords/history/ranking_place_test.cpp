/*
 * Checks placeInRanking, which works on the raw JSON bytes of a ranking, against a plain decode of
 * the same bytes into a string list. decodedPlace serves as the reference: a text that does not
 * decode gives an empty RankingPlace, a readable one the id's first place if it has one. A table
 * of written-out places pins both readers, and generated rankings then compare them where special
 * bytes and ids fall at shifting offsets.
 */
#include "app/keywords/history/ranking_place.h"

#include "app/core/records/domain_records.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// What decoding the ranking into texts tells: whether it reads, and the id's first place.
RankingPlace decodedPlace(const QByteArray &ranking, const QString &storeId)
{
    QStringList ids;
    try {
        ids = stringListFromJson(QString::fromUtf8(ranking));
    } catch (const std::exception &) {
        return {};
    }
    const qsizetype index = ids.indexOf(storeId);
    // indexOf counts from zero and places count from one: in ["a","b","own","own"] the first match
    // has index 2, so place 3. A missing id keeps true with no place, which differs from a text
    // that does not read.
    return {true, index < 0 ? std::nullopt : std::optional<int>(int(index) + 1)};
}

TEST(RankingPlace, AgreesWithTheDecodedList)
{
    struct Case
    {
        const char *ranking;
        const char *storeId;
        RankingPlace place;
    };
    const Case cases[] = {
        {R"([])", "own", {true, std::nullopt}},
        {R"(["own"])", "own", {true, 1}},
        {R"(["a","b","own","own"])", "own", {true, 3}},
        {R"( [ "a" ,	"own" ] )", "own", {true, 2}},
        {"[\"a\",\n\"own\"]\n", "own", {true, 2}},
        {R"(["owner","xown","ow"])", "own", {true, std::nullopt}},
        {R"(["a\"own","own\\","o\"n"])", "o\"n", {true, 3}},
        {R"(["a\"own","own\\","o\"n"])", "own\\", {true, 2}},
        {R"(["\u006fwn"])", "own", {true, 1}},
        {R"(["caf\u00e9","café"])", "café", {true, 1}},
        {R"(["1234567890"])", "1234567890", {true, 1}},
        {R"(["a,b","own"])", "own", {true, 2}},
        {"", "own", {}},
        {"oops", "own", {}},
        {R"({"own":1})", "own", {}},
        {R"(["own",2])", "own", {}},
        {R"([null])", "own", {}},
        {R"(["own")", "own", {}},
        {R"(["own)", "own", {}},
        {R"(["own",])", "own", {}},
        {R"([,"own"])", "own", {}},
        {R"(["own"] x)", "own", {}},
        {R"(["own"]])", "own", {}},
        {R"(["\q","own"])", "own", {}},
        {R"(["own","\u12"])", "own", {}},
        {"[\"a\tb\",\"own\"]", "own", {}},
        {R"("own")", "own", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ranking);
        const QByteArray ranking(c.ranking);
        const QByteArray id(c.storeId);
        const RankingPlace place = placeInRanking(ranking, id);
        EXPECT_EQ(place, c.place);
        // With the line above this also holds the reference to the written place, so the sweeps
        // below can rely on decodedPlace alone.
        EXPECT_EQ(place, decodedPlace(ranking, QString::fromUtf8(id)));
    }
}

// The reader looks eight bytes at a time: a quote, escape or control character on any
// byte of a long id, and the id at any place of a long list, read as the decoded list says.
TEST(RankingPlace, AgreesWithTheDecodedListAtEveryOffset)
{
    const QByteArray id = "com.example.tracker";
    // A lone backslash escapes whatever follows it: before "tracker" it reads as a tab, before
    // "example" it is no JSON escape, and at the end of the id it swallows the closing quote.
    for (const QByteArray &special : {QByteArray("\\\""), QByteArray("\\n"), QByteArray("\t"), QByteArray("\\"),
                                      QByteArray("\\u00e9"), QByteArray("\""), QByteArray("\x01")}) {
        // The id is 19 bytes long, so offset 19 appends, and at offset 20 QByteArray::insert first
        // pads the id with a space.
        for (int offset = 0; offset <= 20; ++offset) {
            QByteArray odd = id;
            odd.insert(offset, special);
            for (const QByteArray &ranking :
                 {"[\"" + odd + "\",\"" + id + "\"]", "[\"" + id + "\",\"" + odd + "\"]", "[\"" + odd + "\"]"}) {
                SCOPED_TRACE(ranking.toStdString());
                EXPECT_EQ(placeInRanking(ranking, id), decodedPlace(ranking, QString::fromUtf8(id)));
            }
        }
    }
    for (int place = 1; place <= 100; place += 11) {
        QStringList ids;
        // The other ids run from id7919 to id791900, so their lengths differ and the wanted id
        // does not start at a regular distance.
        for (int i = 1; i <= 100; ++i)
            ids << (i == place ? QString::fromUtf8(id) : QStringLiteral("id%1").arg(i * 7919));
        const QByteArray ranking = stringListToJson(ids).toUtf8();
        EXPECT_EQ(placeInRanking(ranking, id), (RankingPlace{true, place})) << place;
        // Without its last byte the list is unclosed. Even an id found at place 1 must then give
        // no result, so the reader has to go on to the end.
        EXPECT_EQ(placeInRanking(ranking.chopped(1), id), RankingPlace{}) << place;
    }
}

} // namespace
} // namespace quorvel
