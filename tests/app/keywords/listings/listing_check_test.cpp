// The listing rules check: one table of listings per store and what each must
// give, written as "kind@field!(words,text,length/limit or count)", "!" for a
// violation.
#include "app/core/util/enum_names.h"
#include "app/keywords/listings/listing_check.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Flattens a finding into one string so that a table row can state it in a few characters. An
// overLimit violation of the name with length 31 and limit 30 becomes "overLimit@name!(31/30)"; a
// splitPhrase finding with no field and the text "delta one" becomes "splitPhrase(delta one)".
QString describe(const ListingFinding &finding)
{
    QString code = enumName(finding.kind);
    // The field is optional: a split phrase belongs to the name and the subtitle together, so its
    // code has no "@" part.
    if (finding.field)
        code += QLatin1Char('@') + enumName(*finding.field);
    // The mark is what tells the same kind apart by weight: "best" in a name gives
    // "claim@name!(best)", in a description "claim@description(best)".
    if (finding.severity == EListingSeverity::violation)
        code += QLatin1Char('!');
    // The words come first and the text after them, so a finding that had both would show both, in
    // that order.
    QStringList parts = finding.words;
    if (!finding.text.isEmpty())
        parts.append(finding.text);
    // A limit above zero wins over a count, and when both are zero no number is added. That is why
    // "emoji@name" ends without brackets while "roomLeft@keywords(16)" carries its count.
    if (finding.limit > 0)
        parts.append(QStringLiteral("%1/%2").arg(finding.length).arg(finding.limit));
    else if (finding.count > 0)
        parts.append(QString::number(finding.count));
    if (!parts.isEmpty())
        code += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return code;
}

// Adds no separator of its own, so pieces that are to be words bring their trailing space, as in
// "photo ". Zero or fewer times gives an empty text.
QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// "word1 word2 …": distinct words that no rule looks at.
QString distinctWords(int count, const QString &stem = QStringLiteral("word"))
{
    // The numbers start at 0, so distinctWords(59) runs from word0 to word58. There is no space at
    // the end or the start, so text put in front must end with one or two words would merge and
    // the word count would be one short.
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(stem + QString::number(i));
    return words.join(QLatin1Char(' '));
}

// The rows fill this by position, so the order of the fields is part of the table: moving one
// would shift texts of the same type into each other without a compile error.
struct Case
{
    const char *what;
    // Decides which store's rules apply: "us" stands for the App Store, "gp-us" for Google Play
    // and "rs-ru" for RuStore.
    QString market;
    QString name;
    QString subtitle;
    QString keywords;
    QString description;
    // What the check knows beside the listing: brand words, the name to compare the brand with,
    // measured phrases and the listing as it stands now. Rows that test none of these leave it
    // empty.
    ListingCheckInput input;
    // Compared whole and in order, so a row has to list side findings too. A short keyword field,
    // for instance, also gives its roomLeft.
    QStringList expected;
};

// Reads the literal's bytes as UTF-8, which the Cyrillic and emoji rows need to compare equal to
// the check's words.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The app's own words excuse a claim, capitals or a name on the other list, and are left out of
// the most repeated word. The second list holds names that must not appear, the third the store
// categories whose words are wasted in the keyword field.
DraftBrandWords brand(QStringList own, QStringList others = {}, QStringList category = {})
{
    return {std::move(own), std::move(others), std::move(category)};
}

// The reference name is what the brand is looked for in beside the new name: with the brand "Snap"
// and the reference "Snap Photo", the name "Photo Editor" gives brandLost, with the word folded to
// "snap".
ListingCheckInput withBrand(DraftBrandWords words, QString referenceName = {})
{
    ListingCheckInput input;
    input.brandWords = std::move(words);
    input.referenceName = std::move(referenceName);
    return input;
}

// A phrase's volume may be empty. Such a phrase still covers its keyword words and is still
// counted for overuse, but its absence from the name gives no noPhraseInName.
ListingCheckInput measured(QList<MeasuredPhrase> phrases)
{
    ListingCheckInput input;
    input.measuredPhrases = std::move(phrases);
    return input;
}

// Stands for the listing already in the store, for the rename rule. Market and name are enough, as
// that rule compares names; "photo editor " against "Photo Editor" is no rename, so case and outer
// blanks do not matter.
ListingCheckInput current(const QString &market, const QString &name)
{
    ListingCheckInput input;
    input.currentListing = StoreListing{QStringLiteral("a1"), market, name, {}, {}, {}, {}, {}};
    return input;
}

// One code point but two UTF-16 units, which is what separates a length in characters from
// QString::size(). Fifteen pairs are 60 units and 30 code points, and so still fit a name of 30.
const QString emoji = s("\U0001F600");
// Two emoji, so that no symbol stands twice in a row.
const QString emojiPair = s("\U0001F600\U0001F601");

// The rows keep the fields they do not test short and plain, such as the name "Snap" or "Photo",
// so that a row's findings come from the rule it names. To add a row, give all eight values and
// write down every finding the listing raises.
std::vector<Case> cases()
{
    // The markets of the three stores. The same text under another one may weigh differently: ":)"
    // is a violation in a Google Play title and a plain warning in a RuStore name.
    const QString as = QStringLiteral("us");
    const QString gp = QStringLiteral("gp-us");
    const QString rs = QStringLiteral("rs-ru");
    // A description of 100 words: aaa 10, bbb 9, ccc 8, ddd 7, eee 7 times, and 59 others.
    const QString frequentText = repeated(QStringLiteral("aaa "), 10) + repeated(QStringLiteral("bbb "), 9) +
        repeated(QStringLiteral("ccc "), 8) + repeated(QStringLiteral("ddd "), 7) +
        repeated(QStringLiteral("eee "), 7) + distinctWords(59);
    // Listed from the rarest to the most frequent, the reverse of the expected order, so the
    // result shows sorting by count. Only three phrases are reported, and the word "aaa" is not
    // reported again by the most repeated word rule, being a reported phrase already.
    const QList<MeasuredPhrase> five = {{"eee", {}}, {"ddd", {}}, {"ccc", {}}, {"bbb", {}}, {"aaa", {}}};
    // Here "aaa" is not measured, so it comes after the three phrases as the most repeated word,
    // despite its higher count of 10. "ddd" and "eee" both stand 7 times; "ddd", the earlier of
    // the two in this list, takes the third place.
    const QList<MeasuredPhrase> fourNotTop = {{"ddd", {}}, {"eee", {}}, {"ccc", {}}, {"bbb", {}}};
    // Each phrase has its first word in the row's name and its second in the subtitle, so all
    // eight are split. The volumes rise from 10 to 80, and the three reported are those of 80, 70
    // and 60, from the end of the list.
    const QList<MeasuredPhrase> eightSplit = {{"alpha one", 10},  {"beta two", 20},  {"gamma three", 30},
                                              {"delta four", 40}, {"alpha two", 50}, {"beta three", 60},
                                              {"gamma four", 70}, {"delta one", 80}};
    // Many rows stand in pairs on both sides of a threshold, so a shifted comparison fails one of
    // them. In the keyword field 84 used characters report 16 free and 85 report nothing; a phrase
    // is overused at 7 places and not at 6. The most repeated word is looked for from 100 words on
    // (4 + 96, not 4 + 95) and must be above 3 in 100. Places may overlap: eight "go" in a row
    // hold "go go" 7 times.
    return {
        // Lengths, counted in code points.
        {"30 letters fit the App Store name", as, repeated("a", 30), {}, {}, {}, {}, {}},
        {"31 letters do not", as, repeated("a", 31), {}, {}, {}, {}, {"overLimit@name!(31/30)"}},
        {"30 emoji are 30 long", as, repeated(emojiPair, 15), {}, {}, {}, {}, {"emoji@name!"}},
        {"RuStore names take 50", rs, repeated("a", 50), {}, {}, {}, {}, {}},
        {"RuStore name of 51", rs, repeated("a", 51), {}, {}, {}, {}, {"overLimit@name!(51/50)"}},
        {"Google Play short description of 81",
         gp,
         "Photo",
         repeated("b", 81),
         {},
         {},
         {},
         {"overLimit@subtitle!(81/80)"}},
        {"App Store keyword field of 101",
         as,
         "Photo",
         {},
         repeated("k", 101),
         {},
         {},
         {"overLimit@keywords!(101/100)"}},
        {"descriptions take 4000 everywhere",
         gp,
         "Photo",
         {},
         {},
         repeated("d", 4001),
         {},
         {"overLimit@description!(4001/4000)"}},
        {"a keyword field outside the App Store is not looked at", gp, "Photo", {}, repeated("k", 101), {}, {}, {}},
        // Empty names.
        {"empty App Store listing", as, {}, {}, {}, {}, {}, {"emptyName@name!"}},
        {"empty Google Play listing", gp, {}, {}, {}, {}, measured({{"photo", 10}}), {"emptyName@name!"}},
        {"empty RuStore listing", rs, {}, {}, {}, {}, {}, {"emptyName@name!"}},
        {"a blank name gets no word check", as, "  ", {}, {}, {}, {}, {"emptyName@name!"}},
        // Claims and other words of the name and subtitle.
        {"claim", as, "Best Photo Editor", {}, {}, {}, {}, {"claim@name!(best)"}},
        {"a claim that is the brand", as, "Best Photo Editor", {}, {}, {}, withBrand(brand({"Best"})), {}},
        {"Russian claim", as, s("Лучший редактор"), {}, {}, {}, {}, {s("claim@name!(лучший)")}},
        {"No. 1", as, "No. 1 app", {}, {}, {}, {}, {"claim@name!(No. 1)"}},
        {"#1", as, "#1 app", {}, {}, {}, {}, {"claim@name!(#1)"}},
        {"#10 is no claim", as, "#10 app", {}, {}, {}, {}, {}},
        {"editor's choice", gp, "Photo", "Editor's Choice", {}, {}, {}, {"claim@subtitle!(editor s choice)"}},
        {"maybe a claim", as, "New Photo", {}, {}, {}, {}, {"maybeClaim@name(new)"}},
        {"a word by its beginning", rs, s("Популярные фото"), {}, {}, {}, {}, {s("maybeClaim@name(популярные)")}},
        {"price words", as, "Discounts today", {}, {}, {}, {}, {"price@name!(discounts)"}},
        {"a price in a Google Play short description", gp, "Photo", "Only $5", {}, {}, {}, {"price@subtitle($5)"}},
        {"a price in an App Store subtitle", as, "Photo", "50% off", {}, {}, {}, {"price@subtitle!(50% off)"}},
        {"free", rs, "Photo", s("Бесплатный редактор"), {}, {}, {}, {s("free@subtitle(бесплатный)")}},
        {"another platform on the App Store", as, "Photo for Android", {}, {}, {}, {}, {"platform@name!(android)"}},
        {"Apple products on the App Store", as, "Photo for iPhone", {}, {}, {}, {}, {"appleProduct@name!(iphone)"}},
        {"Apple on Google Play", gp, "Photo for iPhone", {}, {}, {}, {}, {"platform@name(iphone)"}},
        {"for kids", as, "Games for kids", {}, {}, {}, {}, {"forKids@name(for kids)"}},
        {"an emoticon on RuStore", rs, "Great app :)", {}, {}, {}, {}, {"emoji@name"}},
        {"an emoticon as Google Play title", gp, "Great app :)", {}, {}, {}, {}, {"emoji@name!"}},
        {"an emoticon in a Google Play short description", gp, "Photo", "Great app :)", {}, {}, {}, {"emoji@subtitle"}},
        {"doubled symbols in a Google Play title", gp, "Photo!!", {}, {}, {}, {}, {"symbols@name!(!!)"}},
        {"doubled symbols in an App Store name", as, "Photo!!", {}, {}, {}, {}, {"symbols@name(!!)"}},
        {"an emoji twice is a doubled symbol too",
         rs,
         "Photo" + repeated(emoji, 2),
         {},
         {},
         {},
         {},
         {"emoji@name", "symbols@name(" + repeated(emoji, 2) + ")"}},
        {"capitals", as, "PHOTO Editor", {}, {}, {}, {}, {"caps@name(PHOTO)"}},
        {"three capitals are fine", as, "PRO Editor", {}, {}, {}, {}, {}},
        {"a short Cyrillic run is fine", rs, s("ПРО100"), {}, {}, {}, {}, {}},
        {"capitals of the brand are fine", as, "SNAP Editor", {}, {}, {}, withBrand(brand({"snap"})), {}},
        {"capitals are looked for in the name only", as, "Photo", "PHOTO EDITOR", {}, {}, {}, {}},
        {"a claim in the description is a warning",
         gp,
         "Photo",
         {},
         {},
         "The best editor",
         {},
         {"claim@description(best)"}},
        {"the description gets no other word check", as, "Photo", {}, {}, "Free for Android :)", {}, {}},
        // The App Store keyword field.
        {"comma and space", as, "Snap", {}, "photo, editor", {}, {}, {"spaces@keywords", "roomLeft@keywords(87)"}},
        {"the same word twice",
         as,
         "Snap",
         {},
         "editor,editor",
         {},
         {},
         {"doubled@keywords(editor)", "roomLeft@keywords(87)"}},
        {"a plural after its singular",
         as,
         "Snap",
         {},
         "photo,photos",
         {},
         {},
         {"doubled@keywords(photos)", "roomLeft@keywords(88)"}},
        {"words the name has",
         as,
         "Photo Editor",
         {},
         "photos,filter",
         {},
         {},
         {"repeated@keywords(photos)", "roomLeft@keywords(87)"}},
        {"filler words", as, "Snap", {}, "app,photo,x", {}, {}, {"filler@keywords(app,x)", "roomLeft@keywords(89)"}},
        {"another platform in the keyword field",
         as,
         "Snap",
         {},
         "android,photo",
         {},
         {},
         {"platform@keywords!(android)", "roomLeft@keywords(87)"}},
        {"words of the category",
         as,
         "Snap",
         {},
         "photo,editor",
         {},
         withBrand(brand({"snap"}, {}, {"Photo & Video"})),
         {"categoryWords@keywords(photo)", "roomLeft@keywords(88)"}},
        {"84 of 100 used", as, "Snap", {}, repeated("k", 84), {}, {}, {"roomLeft@keywords(16)"}},
        {"85 of 100 used", as, "Snap", {}, repeated("k", 85), {}, {}, {}},
        {"idle words",
         as,
         "Snap",
         {},
         "photo,editor,filter",
         {},
         measured({{"photo editor", 100}}),
         {"noPhraseInName@name", "idleWords@keywords(filter)", "roomLeft@keywords(81)"}},
        {"a phrase without volume covers but does not pay",
         as,
         "Snap",
         {},
         "photo,editor",
         {},
         measured({{"photo editor", {}}}),
         {"roomLeft@keywords(88)"}},
        {"an empty keyword field has no room finding",
         as,
         "Snap",
         {},
         "  ",
         {},
         measured({{"photo", 5}}),
         {"noPhraseInName@name"}},
        // Other names and the brand.
        {"another app's name",
         as,
         "Snap like Instagram",
         {},
         {},
         {},
         withBrand(brand({"Snap"}, {"Instagram", "Snap"})),
         {"otherName@name!(Instagram)"}},
        {"another name in the keyword field by its words",
         as,
         "Snap",
         {},
         "gram,insta",
         {},
         withBrand(brand({"Snap"}, {"insta gram"})),
         {"otherName@keywords!(insta gram)", "roomLeft@keywords(90)"}},
        {"the brand lost from the name",
         as,
         "Photo Editor",
         {},
         {},
         {},
         withBrand(brand({"Snap"}), "Snap Photo"),
         {"brandLost@name!(snap)"}},
        {"the brand kept", as, "Snap Editor", {}, {}, {}, withBrand(brand({"Snap"}), "Snap Photo"), {}},
        // RuStore renames.
        {"the same name in other case", rs, "photo editor ", {}, {}, {}, current(rs, "Photo Editor"), {}},
        {"a new name", rs, "Photo Editor Pro", {}, {}, {}, current(rs, "Photo Editor"), {"renamed@name"}},
        {"renames matter on RuStore only", gp, "Photo Editor Pro", {}, {}, {}, current(gp, "Photo Editor"), {}},
        // Phrases in the name.
        {"a paying phrase in the name", gp, "Photo Editor", {}, {}, {}, measured({{"photo editor", 50}}), {}},
        {"three of eight split phrases, highest volume first",
         as,
         "alpha beta gamma delta",
         "one two three four",
         {},
         {},
         measured(eightSplit),
         {"noPhraseInName@name", "splitPhrase(delta one)", "splitPhrase(gamma four)", "splitPhrase(beta three)"}},
        // Overuse in the description.
        {"a phrase 7 times",
         gp,
         "Photo",
         {},
         {},
         repeated("snap ", 7),
         measured({{"snap", {}}}),
         {"overused@description(snap,7)"}},
        {"a phrase 6 times", gp, "Photo", {}, {}, repeated("snap ", 6), measured({{"snap", {}}}), {}},
        {"overlapping places count",
         gp,
         "Photo",
         {},
         {},
         repeated("go ", 8),
         measured({{"go go", {}}}),
         {"overused@description(go go,7)"}},
        {"99 words have no most repeated word", gp, "Photo", {}, {}, repeated("photo ", 4) + distinctWords(95), {}, {}},
        {"100 words have one",
         gp,
         "Photo",
         {},
         {},
         repeated("photo ", 4) + distinctWords(96),
         {},
         {"overused@description(photo,4)"}},
        {"3 in 100 is not above the share", gp, "Photo", {}, {}, repeated("photo ", 3) + distinctWords(97), {}, {}},
        {"brand words are not counted",
         gp,
         "Photo",
         {},
         {},
         repeated("photo ", 4) + distinctWords(96),
         withBrand(brand({"photo"})),
         {}},
        {"five frequent phrases give three, and keep their word out",
         gp,
         "Photo",
         {},
         {},
         frequentText,
         measured(five),
         {"overused@description(aaa,10)", "overused@description(bbb,9)", "overused@description(ccc,8)"}},
        {"the most repeated word that is no frequent phrase",
         gp,
         "Photo",
         {},
         {},
         frequentText,
         measured(fourNotTop),
         {"overused@description(bbb,9)", "overused@description(ccc,8)", "overused@description(ddd,7)",
          "overused@description(aaa,10)"}},
    };
}

// Runs each row through checkListing and compares the codes of its findings as one list, so a
// missing, an extra and a misplaced finding all fail.
TEST(ListingCheck, GivesEachStoresFindingsInOrder)
{
    for (const Case &c : cases()) {
        // The two empty values are where the keywords came from and when the listing was read; no
        // row sets them.
        const StoreListing listing{QStringLiteral("a1"), c.market, c.name,        c.subtitle,
                                   c.keywords,           {},       c.description, {}};
        // Collecting strings first lets a failure print both lists in the table's own notation.
        QStringList found;
        for (const ListingFinding &finding : checkListing(listing, c.input))
            found.append(describe(finding));
        // EXPECT rather than ASSERT, so that one failing row does not hide those after it.
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

// The expected order is: the length, the words of the name, then of the subtitle and the
// description, the words of the keyword field, the phrase missing from the name, and last the idle
// words and the room. Reordering the steps of the check fails here even if the findings themselves
// stay the same.
TEST(ListingCheck, OrdersFindingsAcrossRules)
{
    // One listing that breaks a rule of every step, so that the steps' order shows.
    const StoreListing listing{QStringLiteral("a1"),
                               QStringLiteral("us"),
                               "Best Snap Photo Editor for Android!!",
                               "Free",
                               "photo,app",
                               {},
                               "The best",
                               {}};
    // The brand stands both in the name and in the reference name, and the other app's name stands
    // nowhere, so neither brandLost nor otherName is expected.
    ListingCheckInput input = withBrand(brand({"snap"}, {"Instagram"}), "Snap");
    // A phrase with a volume that the name does not hold: it brings noPhraseInName and leaves
    // "photo" idle. "app" is reported as filler and is not named again among the idle words.
    input.measuredPhrases = {{"selfie camera", 9}};
    QStringList found;
    for (const ListingFinding &finding : checkListing(listing, input))
        found.append(describe(finding));
    // The numbers can be counted by hand: the name has 36 characters against 30, and "photo,app"
    // uses 9 of 100, which leaves 91.
    EXPECT_EQ(found,
              (QStringList{"overLimit@name!(36/30)", "claim@name!(best)", "platform@name!(android)", "symbols@name(!!)",
                           "free@subtitle(free)", "claim@description(best)", "repeated@keywords(photo)",
                           "filler@keywords(app)", "noPhraseInName@name", "idleWords@keywords(photo)",
                           "roomLeft@keywords(91)"}));
}

// Checks the two measuring helpers by themselves, without the rules around them.
TEST(ListingCheck, MeasuresFieldsInCodePoints)
{
    // Three emoji are six UTF-16 units, so a helper that returned size() would give 6.
    EXPECT_EQ(codePointLength(repeated(emoji, 3)), 3);
    EXPECT_EQ(codePointLength(QString(QChar(0xD83D))), 1); // a lone surrogate is one character
    StoreListing listing{QStringLiteral("a1"), QStringLiteral("us"), "x", {}, repeated("k", 95), {}, {}, {}};
    // Room is the limit less the used length: 100 - 95.
    EXPECT_EQ(keywordFieldRoom(listing), 5);
    listing.keywords = repeated("k", 120);
    // 120 characters would give -20; the room stops at 0 instead of going negative.
    EXPECT_EQ(keywordFieldRoom(listing), 0);
    listing.marketCode = QStringLiteral("gp-us");
    // Google Play has no keyword field, so there is no room to report.
    EXPECT_EQ(keywordFieldRoom(listing), 0);
}

} // namespace

namespace {

// The keyword field's room and the keyword-field words the name or subtitle already hold:
// the cases the rule table above does not reach.
TEST(ListingCheckHelpers, RoomAndRepeatedWordsAtTheirEdges)
{
    // One keyword field and the characters left in it; the market is there because the field
    // exists in the App Store alone.
    struct RoomCase
    {
        const char *what;
        QString market;
        QString keywords;
        int room;
    };
    // Length is taken in code points and without trimming: 99 emoji are 198 UTF-16 units and leave
    // 1, and three blanks leave 97. The rule check differs on blanks, giving no roomLeft for a
    // field that holds nothing else.
    const std::vector<RoomCase> rooms{
        {"an empty field is all room", "us", "", 100},
        {"astral characters count once", "us", repeated(emoji, 99), 1},
        {"blanks count", "us", "   ", 97},
        {"exactly full", "us", repeated("k", 100), 0},
        {"RuStore has no field", "rs-ru", "abc", 0},
    };
    for (const RoomCase &c : rooms) {
        // Adds the row's name to any failure below, since the values alone do not tell which row
        // it was.
        SCOPED_TRACE(c.what);
        const StoreListing listing{QStringLiteral("a1"), c.market, "x", {}, c.keywords, {}, {}, {}};
        EXPECT_EQ(keywordFieldRoom(listing), c.room);
    }

    // Name, subtitle and keyword field of one listing, and the field's words expected back.
    struct WordsCase
    {
        const char *what;
        QString name;
        QString subtitle;
        QString keywords;
        // Expected in folded form and in the keyword field's order, as the order is compared too.
        QStringList words;
    };
    // A word comes back as the field has it, not as the name does: "Photos" in the name and
    // "photo" in the field give "photo". Case and accents are folded, so "Menu" gives "menu" and
    // "CAFÉ" meets "cafe". Phrases are split into words and repeats dropped: "budget,Budget,budget
    // plan" against "Budget" gives one "budget", and "plan" stays out because the name lacks it.
    const std::vector<WordsCase> words{
        {"none typed", "Photo Editor", "", "", {}},
        {"singular and plural meet", "Photos Editor", "", "photo,filter", {"photo"}},
        {"from the subtitle too, in the field's order",
         "Snap",
         "Filters and frames",
         "frame,blur,filters",
         {"frame", "filters"}},
        {"folded: case and diacritics", "CAFÉ Menu", "", "cafe,Menu", {"cafe", "menu"}},
        {"each word once", "Budget", "", "budget,Budget,budget plan", {"budget"}},
        {"a phrase counts word by word", "Money", "Plan", "money plan", {"money", "plan"}},
        {"nothing shared", "Budget", "Track", "coin,wallet", {}},
    };
    for (const WordsCase &c : words) {
        SCOPED_TRACE(c.what);
        // An App Store market, the one store of the three that has a keyword field.
        const StoreListing listing{
            QStringLiteral("a1"), QStringLiteral("us"), c.name, c.subtitle, c.keywords, {}, {}, {}};
        EXPECT_EQ(keywordWordsInNameOrSubtitle(listing), c.words);
    }
}

} // namespace
