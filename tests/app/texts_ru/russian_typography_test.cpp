// The typography of every Russian text and message: guillemets, spaced em dashes, the
// ellipsis character, "ё" where it belongs.

#include "russian_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel::texts;
using namespace Qt::StringLiterals;
using quorvel::test::russianTable;
using quorvel::test::sampleArguments;

namespace {

// Every Russian text: the plain ones, and each message filled for a few counts.
std::vector<std::pair<QString, QString>> allRussianTexts()
{
    const Translations &ru = russianTable();
    std::vector<std::pair<QString, QString>> out;
    // The keys are walked by number, so they have to run from 0 to textKeyCount - 1 without gaps.
    // A key added inside that range is checked with no change here.
    for (int i = 0; i < textKeyCount; ++i) {
        const TextKey key = TextKey(i);
        const QString name = TranslationTable::keyName(key);
        const TranslationEntry entry = ru.translationByKey(name);
        if (entry.isText()) {
            out.emplace_back(name, entry.text());
            continue;
        }
        // Russian picks one of three plural forms by the number, and 1, 2 and 5 give one of each,
        // as in "1 день, 2 дня, 5 дней". A bad mark in a single form is reached this way.
        for (int count : {1, 2, 5})
            out.emplace_back(name, entry.message()(sampleArguments(key, count)));
    }
    return out;
}

} // namespace

TEST(RussianTypography, QuotesDashesAndEllipses)
{
    // A dash is bad without a space before it, or with neither a space nor a line break after it.
    // So "а — б" passes, "а—б" fails, and so does a dash that begins or ends the whole text.
    const QRegularExpression badDash(u"(?<! )—|—(?![ \\n])"_s);
    const QRegularExpression hyphenAsDash(u" - "_s);
    for (const auto &[key, text] : allRussianTexts()) {
        const std::string k = key.toStdString();
        EXPECT_FALSE(text.contains(u"..."_s)) << k;
        EXPECT_FALSE(text.contains(u'“') || text.contains(u'”') || text.contains(u'„')) << k;
        // Straight double quotes only around the code values of two number helps.
        if (key != u"settings.numbers.helpListing"_s && key != u"settings.numbers.helpPhrase"_s)
            EXPECT_FALSE(text.contains(u'"')) << k;
        EXPECT_FALSE(text.contains(u'\'')) << k;
        EXPECT_FALSE(badDash.match(text).hasMatch()) << k << ": " << text.toStdString();
        EXPECT_FALSE(hyphenAsDash.match(text).hasMatch()) << k;
        EXPECT_EQ(text.count(u'«'), text.count(u'»')) << k;
        EXPECT_FALSE(text.trimmed().isEmpty()) << k;
        EXPECT_FALSE(text.contains(u"  "_s)) << k;
    }
}

TEST(RussianTypography, YoIsWritten)
{
    // The letter classes on both sides stand for word borders, so the "ее" inside "более" is no
    // match. Ё and ё are listed apart because they lie outside the А-Я and а-я ranges.
    const QRegularExpression withoutYo(u"(^|[^А-Яа-яЁё])(еще|Еще|все равно|ее|Ее)($|[^А-Яа-яЁё])"_s);
    for (const auto &[key, text] : allRussianTexts())
        EXPECT_FALSE(withoutYo.match(text).hasMatch()) << key.toStdString() << ": " << text.toStdString();
    const Translations &ru = russianTable();
    EXPECT_EQ(ru.menuBar().more({.count = 4}), u"и ещё 4"_s);
    EXPECT_EQ(ru.tasks().outcome().nothingToScan(), u"Сегодня всё уже искали"_s);
}

TEST(RussianTypography, SignsOfPlacesLossesAndRanges)
{
    const Translations &ru = russianTable();
    EXPECT_EQ(ru.drafts().review().losesWinnable({.value = 3}), u"по силам −3"_s);
    // The code point is spelled out because a minus sign, a hyphen and an en dash are hard to tell
    // apart in the source.
    EXPECT_TRUE(ru.drafts().review().losesWinnable({.value = 3}).contains(QChar(0x2212)));
    EXPECT_EQ(ru.keywords().history().before({.date = u"5 мая"_s, .rank = 4}), u"Прошлый скан: 5 мая, #4"_s);
    EXPECT_EQ(ru.settings().keywords().places({.limit = 10}), u"места 1–10"_s);
    EXPECT_EQ(ru.shell().rivalLine({.store = u"App Store"_s}), u"Конкурент · App Store"_s);
    EXPECT_EQ(ru.settings().numbers().helpOurs(), u"встроенные спрос и сложность, 0–100"_s);
}
