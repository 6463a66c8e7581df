// The Russian plural rule and the Russian plural messages, from tables of counts.

#include "app/texts/plural_rules.h"
#include "russian_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel::texts;
using namespace Qt::StringLiterals;
using quorvel::test::byKey;
using quorvel::test::russianTable;

namespace {

// One row ties a count to its category and to the exact words of three messages, so the rule and
// the tables are checked against the same numbers.
struct CountCase
{
    double count;
    PluralCategory category;
    const char *daysAgo; // "common.daysAgo"
    const char *keywords; // "common.keywordsCount"
    const char *characters; // the count of "listing.issues.overLimit" and "errors.drafts.descriptionLong"
};

// The last two digits come first: 11 to 14 are many whatever precedes them, so 111 and 1012 are
// many while 101 and 1001 are one. Zero is a category of its own but reads with the same noun as
// many. A fraction is other and takes a different noun form: "1.5 ключа", not "1.5 ключей".
const CountCase countCases[] = {
    {0, PluralCategory::zero, "0 дней назад", "0 ключей", "0 символов"},
    {1, PluralCategory::one, "1 день назад", "1 ключ", "1 символ"},
    {2, PluralCategory::few, "2 дня назад", "2 ключа", "2 символа"},
    {4, PluralCategory::few, "4 дня назад", "4 ключа", "4 символа"},
    {5, PluralCategory::many, "5 дней назад", "5 ключей", "5 символов"},
    {11, PluralCategory::many, "11 дней назад", "11 ключей", "11 символов"},
    {12, PluralCategory::many, "12 дней назад", "12 ключей", "12 символов"},
    {14, PluralCategory::many, "14 дней назад", "14 ключей", "14 символов"},
    {21, PluralCategory::one, "21 день назад", "21 ключ", "21 символ"},
    {22, PluralCategory::few, "22 дня назад", "22 ключа", "22 символа"},
    {25, PluralCategory::many, "25 дней назад", "25 ключей", "25 символов"},
    {101, PluralCategory::one, "101 день назад", "101 ключ", "101 символ"},
    {111, PluralCategory::many, "111 дней назад", "111 ключей", "111 символов"},
    {1000, PluralCategory::many, "1000 дней назад", "1000 ключей", "1000 символов"},
    {1001, PluralCategory::one, "1001 день назад", "1001 ключ", "1001 символ"},
    {1012, PluralCategory::many, "1012 дней назад", "1012 ключей", "1012 символов"},
    {1.5, PluralCategory::other, "1.5 дня назад", "1.5 ключа", "1.5 символа"},
};

// Turns the table's doubles into the kind of value a caller would pass: 21.0 becomes the integer
// 21, while 1.5 differs from its truncated value 1 and stays a double.
MessageValue countValue(double count)
{
    // The cast is defined only for numbers that fit a long long, which the counts in the table do.
    if (count == static_cast<long long>(count))
        return MessageValue(static_cast<long long>(count));
    return MessageValue(count);
}

} // namespace

TEST(RussianPlural, RuleOverCounts)
{
    // Tests the rule alone, so a failure here points to the category and not to a text in the
    // table.
    for (const CountCase &c : countCases)
        EXPECT_EQ(pluralCategory(u"ru", c.count), c.category) << c.count;
}

// Each count goes through the key lookup and through the typed members. Both must land on the same
// form, or code that builds keys at run time would show a different noun from the rest of the
// interface.
TEST(RussianPlural, MessagesByKeyAndByMemberPickTheSameForm)
{
    const Translations &ru = russianTable();
    for (const CountCase &c : countCases) {
        const MessageValue n = countValue(c.count);
        EXPECT_EQ(byKey(ru, u"common.daysAgo"_s, {{u"count"_s, n}}), QString::fromUtf8(c.daysAgo)) << c.count;
        EXPECT_EQ(ru.common().daysAgo({.count = n}), QString::fromUtf8(c.daysAgo)) << c.count;
        EXPECT_EQ(ru.common().keywordsCount({.count = n}), QString::fromUtf8(c.keywords)) << c.count;
        // Number and noun together, such as "21 символ", set into the two longer messages below,
        // so that one column checks the noun in both.
        const QString characters = QString::fromUtf8(c.characters);
        // Only count governs the noun; max is also a number but has no say in the form. For 21 the
        // text is "Название: 21 символ при лимите 30".
        EXPECT_EQ(ru.listing().issues().overLimit({.field = u"Название"_s, .count = n, .max = 30}),
                  u"Название: "_s + characters + u" при лимите 30"_s)
            << c.count;
        // The same message by key, with another field name to show that the name is filled in and
        // not part of the text.
        EXPECT_EQ(byKey(ru, u"listing.issues.overLimit"_s,
                        {{u"field"_s, u"Подзаголовок"_s}, {u"count"_s, n}, {u"max"_s, 30}}),
                  u"Подзаголовок: "_s + characters + u" при лимите 30"_s)
            << c.count;
        // The caller gives just the count, because the accessor fills in the limit of 4000 itself.
        EXPECT_EQ(ru.errors().drafts().descriptionLong({.count = n}),
                  u"ИИ написал "_s + characters + u" при лимите 4000."_s)
            << c.count;
    }
}

// Guards against the Russian rule leaking into the English table.
TEST(RussianPlural, EnglishKeepsItsTwoForms)
{
    const auto en = makeTranslationTable(AppLocale::en);
    EXPECT_EQ(en->common().daysAgo({.count = 1}), u"1 day ago"_s);
    EXPECT_EQ(en->common().daysAgo({.count = 2}), u"2 days ago"_s);
    // 21 tells the two rules apart: it is one in Russian but takes the plural in English.
    EXPECT_EQ(en->common().daysAgo({.count = 21}), u"21 days ago"_s);
    // The count of 1 selects "character" even though the limit is 0, so the noun follows count and
    // not max.
    EXPECT_EQ(en->listing().issues().overLimit({.field = u"Name"_s, .count = 1, .max = 0}),
              u"Name is 1 character, the limit is 0"_s);
    EXPECT_EQ(en->listing().issues().overLimit({.field = u"Name"_s, .count = 31, .max = 30}),
              u"Name is 31 characters, the limit is 30"_s);
    EXPECT_EQ(en->errors().drafts().descriptionLong({.count = 4001}),
              u"The AI wrote 4001 characters, the limit is 4000."_s);
}

// Messages whose forms do not follow the usual one / few / many pattern.
TEST(RussianPlural, MessagesWithTheirOwnForms)
{
    const Translations &ru = russianTable();
    struct Case
    {
        // Looked up by key, so a misspelt name is reported by byKey as a missing entry.
        const char *key;
        MessageArguments arguments;
        const char *expected;
    };
    // Often the verb or adjective changes with the noun: "скрыт 1 ключ" but "скрыто 2 ключа".
    // After "из" or "для" 2 and 5 share one form: 21 gives "21 ключа", 22 gives "22 ключей". Some
    // texts ignore the number, such as "7 дн". In cardsPerRequest the words "по одной" are right
    // for 1 alone: 21 is also in the category one, yet it must read "до 21 за запрос", so the
    // category by itself does not settle that text.
    const Case cases[] = {
        {"keywords.empty.hiddenHere", {{u"count"_s, 1}}, "Здесь скрыт 1 ключ."},
        {"keywords.empty.hiddenHere", {{u"count"_s, 21}}, "Здесь скрыт 21 ключ."},
        {"keywords.empty.hiddenHere", {{u"count"_s, 2}}, "Здесь скрыто 2 ключа."},
        {"keywords.empty.hiddenHere", {{u"count"_s, 5}}, "Здесь скрыто 5 ключей."},
        {"sheet.goingFact", {{u"count"_s, 1}}, "На эту фразу целится 1 приложение из выдачи."},
        {"sheet.goingFact", {{u"count"_s, 5}}, "На эту фразу целятся 5 приложений из выдачи."},
        {"keywords.insights.quickWins", {{u"count"_s, 2}}, "2 быстрые победы"},
        {"keywords.insights.quickWins", {{u"count"_s, 1.5}}, "1.5 быстрой победы"},
        {"keywords.history.inDays", {{u"count"_s, 1}}, "1 дн"},
        {"keywords.history.inDays", {{u"count"_s, 7}}, "7 дн"},
        {"keywords.actions.picked", {{u"count"_s, 3}}, "Выбрано: 3"},
        {"drafts.heldNow", {{u"held"_s, 3}, {u"count"_s, 21}}, "В метаданных 3 из 21 ключа"},
        {"drafts.heldNow", {{u"held"_s, 3}, {u"count"_s, 22}}, "В метаданных 3 из 22 ключей"},
        {"drafts.heldNow", {{u"held"_s, 0}, {u"count"_s, 0}}, "В метаданных 0 из 0 ключей"},
        {"drafts.dropped", {{u"count"_s, 1}}, "Не прошёл проверку 1 вариант"},
        {"drafts.dropped", {{u"count"_s, 12}}, "Не прошли проверку: 12 вариантов"},
        {"tasks.outcome.numbersRead", {{u"count"_s, 21}}, "Числа 21 фразы"},
        {"tasks.outcome.numbersRead", {{u"count"_s, 22}}, "Числа 22 фраз"},
        {"tasks.outcome.numbersRead", {{u"count"_s, 1.5}}, "Числа 1.5 фразы"},
        {"tasks.running", {{u"count"_s, 1}}, "Идёт 1 задача"},
        {"tasks.running", {{u"count"_s, 2}}, "Идут 2 задачи"},
        {"tasks.running", {{u"count"_s, 11}}, "Идут 11 задач"},
        {"tasks.title.findKeywordsMany", {{u"count"_s, 21}}, "Ключи для 21 страны"},
        {"tasks.title.findKeywordsMany", {{u"count"_s, 2}}, "Ключи для 2 стран"},
        {"settings.connections.answers", {{u"count"_s, 0}}, "Работает · 0 моделей"},
        {"settings.connections.answers", {{u"count"_s, 3}}, "Работает · 3 модели"},
        {"settings.sources.depth", {{u"count"_s, 21}}, "выдача — до 21 приложения"},
        {"settings.sources.depth", {{u"count"_s, 2}}, "выдача — до 2 приложений"},
        {"settings.sources.cardsPerRequest", {{u"count"_s, 1}}, "карточки — по одной за запрос"},
        {"settings.sources.cardsPerRequest", {{u"count"_s, 21}}, "карточки — до 21 за запрос"},
        {"settings.sources.cardsPerRequest", {{u"count"_s, 0}}, "карточки — до 0 за запрос"},
        {"settings.numbers.checkSummary",
         {{u"count"_s, 1}, {u"withNumbers"_s, 1}},
         "Ключ с выдачей — 1, числа формулы — у 1."},
        {"settings.numbers.checkSummary",
         {{u"count"_s, 5}, {u"withNumbers"_s, 4}},
         "Ключей с выдачей — 5, числа формулы — у 4."},
        {"overview.days.lastDays", {{u"count"_s, 21}}, "Последний 21 день"},
        {"overview.days.lastDays", {{u"count"_s, 22}}, "Последние 22 дня"},
        {"overview.visibility.allScanned", {{u"count"_s, 1}}, "1 ключ, просканирован"},
        {"overview.visibility.allScanned", {{u"count"_s, 3}}, "3 ключа, все просканированы"},
        {"keywords.map.inSpotPhrases", {{u"inSpot"_s, 3}, {u"count"_s, 21}}, "В зоне роста 3 из 21 фразы"},
        {"keywords.map.inSpotPhrases", {{u"inSpot"_s, 3}, {u"count"_s, 25}}, "В зоне роста 3 из 25 фраз"},
        {"chat.outcome.added", {{u"count"_s, 21}}, "добавлен 21"},
        {"chat.outcome.added", {{u"count"_s, 11}}, "добавлено 11"},
        {"exchange.import.noNumber", {{u"count"_s, 21}}, "Нет числа — 21 строка, в числа не попадёт"},
        {"exchange.import.noNumber", {{u"count"_s, 3}}, "Нет числа — 3 строки, в числа не попадут"},
        {"hints.volume.apart",
         {{u"count"_s, 3}, {u"amount"_s, u"5 тыс."_s}},
         "Ещё у 3 приложений слова стоят врозь: это добавляет 5 тыс.."},
        {"listing.issues.roomLeft", {{u"count"_s, 1}}, "В поле ключей свободен 1 символ"},
        {"listing.issues.roomLeft", {{u"count"_s, 2}}, "В поле ключей свободно 2 символа"},
        {"menuBar.dailyIssues",
         {{u"count"_s, 21}, {u"failed"_s, 3}, {u"error"_s, u"нет сети"_s}},
         "21 фраза, не удалось 3: нет сети"},
        {"common.addCount", {{u"count"_s, 1234}}, "Добавить (1234)"},
    };
    // Rows that share a key differ only in their counts, so the expected text in the failure
    // output tells which row it was.
    for (const Case &c : cases)
        EXPECT_EQ(byKey(ru, QString::fromUtf8(c.key), c.arguments), QString::fromUtf8(c.expected)) << c.key;
}

// Every plural message reads 0 as it reads 5, as the interface shows counts of nothing.
TEST(RussianPlural, ZeroReadsLikeMany)
{
    const Translations &ru = russianTable();
    // Counts the messages checked, to be compared with the known total at the end.
    int plural = 0;
    // Walks all the keys by number instead of a written list, so a new plural message is checked
    // without being added here.
    for (int i = 0; i < textKeyCount; ++i) {
        const TextKey key = TextKey(i);
        // Plain texts and messages without a plural have no form to choose and are skipped.
        if (!ru.isPlural(key))
            continue;
        ++plural;
        const QString name = TranslationTable::keyName(key);
        // The other parameters are filled with their own names in angle brackets, the same in both
        // calls, so the two texts can differ only through the count.
        const QString zero = byKey(ru, name, quorvel::test::sampleArguments(key, 0));
        const QString many = byKey(ru, name, quorvel::test::sampleArguments(key, 5));
        QString expected = many;
        // Turns the text for 5 into the one wanted for 0: "5 ключей" becomes "0 ключей". It
        // replaces each 5 in the text, so a message with a 5 in its fixed wording would not fit
        // this comparison. A message lacking a zero form would fall back to other, and where that
        // differs from many, as in "1.5 ключа", it fails here.
        expected.replace(u'5', u'0');
        EXPECT_EQ(zero, expected) << name.toStdString();
    }
    // Shows that the loop did not skip messages which lost their plural mark. Adding or removing a
    // plural message means changing this number too.
    EXPECT_EQ(plural, 123);
}
