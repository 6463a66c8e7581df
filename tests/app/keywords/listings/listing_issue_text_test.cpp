// The tips' wording: each kind of finding spelled out whole, as the user reads it, in
// English and in Russian, with its words and phrases in the language's quotes.
#include "app/keywords/listings/listing_issue_text.h"
#include "app/texts/translation_settings.h"
#include "tests/support/qstring_printer.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using K = EListingIssueKind;
using F = EListingField;

// One finding with the sentence expected for it in both languages. The texts are UTF-8 bytes and
// are decoded at the comparison.
struct Case
{
    ListingFinding finding;
    // The wording depends on the store as well as on the finding. The same field is "Name" in the
    // App Store and "Title" in Google Play, "Subtitle" in one and "Short description" in the
    // other, and the platform sentence cites a guideline for the App Store but not for RuStore.
    EStore store;
    const char *english;
    const char *russian;
};

// Makes a finding by hand, so the wording is tested without running the check. Severity, length
// and limit keep their starting values; a row that needs them goes through overLimit. The count
// serves roomLeft and overused, the text a single phrase.
ListingFinding finding(K kind, std::optional<F> field, QStringList words = {}, QString text = {}, int count = 0)
{
    ListingFinding made;
    made.kind = kind;
    made.field = field;
    made.words = std::move(words);
    made.text = std::move(text);
    made.count = count;
    return made;
}

// Adds to a plain finding the two numbers its sentence quotes, as in "31 characters, the limit is
// 30", and marks it as a violation.
ListingFinding overLimit(F field, int length, int limit)
{
    ListingFinding made = finding(K::overLimit, field);
    made.severity = EListingSeverity::violation;
    made.length = length;
    made.limit = limit;
    return made;
}

// Both tests walk this table, the first one once per language. It is built on the first call and
// handed out by reference, so the later walks copy nothing.
const std::vector<Case> &cases()
{
    // The counts are picked for the Russian plural forms: 31 символ, 102 символа and 85 символов;
    // 1, 22 and 16 free characters; 7 раз and 23 раза. A count ending in 1 and one ending in 2 to
    // 4 take forms of their own, so replacing 22 by 25 would leave a form untested. English needs
    // just 1 against the rest. Rows with two words also show that each word gets its own quotes,
    // with a comma between.
    static const std::vector<Case> table{
        {overLimit(F::name, 31, 30), EStore::appStore, "Name is 31 characters, the limit is 30",
         "Название: 31 символ при лимите 30"},
        {overLimit(F::keywords, 102, 100), EStore::appStore, "Keywords is 102 characters, the limit is 100",
         "Ключевые слова: 102 символа при лимите 100"},
        {overLimit(F::subtitle, 85, 80), EStore::googlePlay, "Short description is 85 characters, the limit is 80",
         "Краткое описание: 85 символов при лимите 80"},
        {finding(K::emptyName, F::name), EStore::googlePlay, "Title is empty", "Название: пусто"},
        {finding(K::claim, F::subtitle, {"best", "#1"}), EStore::appStore,
         "Subtitle claims a rank or being the best: “best”, “#1”. The stores refuse it",
         "Подзаголовок: заявление о превосходстве или месте — «best», «#1». Магазины такое отклоняют"},
        {finding(K::maybeClaim, F::name, {"top"}), EStore::googlePlay,
         "Title: “top” may read as a claim. Google Play refuses “Top”, “New” and “Popular” in a title",
         "Название: «top» может читаться как заявление. Google Play не пускает «Top», «New» и «Popular» в название"},
        {finding(K::price, F::subtitle, {"discounts", "$5"}), EStore::appStore,
         "Subtitle has a price or a promotion: “discounts”, “$5”", "Подзаголовок: цена или акция — «discounts», «$5»"},
        {finding(K::free, F::subtitle, {"free"}), EStore::googlePlay,
         "Short description says “free”: a store may take it for a price. Fine when it is part of a phrase, as in "
         "“gluten free”",
         "Краткое описание: «free» — магазин может принять это за цену. Если это часть фразы, как «gluten free», — "
         "нормально"},
        {finding(K::platform, F::name, {"android", "google play"}), EStore::appStore,
         "Name names another platform or store: “android”, “google play”. The App Store refuses it (guideline 2.3.10)",
         "Название: другая платформа или магазин — «android», «google play». App Store такое отклоняет (правило "
         "2.3.10)"},
        {finding(K::platform, F::subtitle, {"iphone"}), EStore::ruStore,
         "Short description names another platform: “iphone”", "Краткое описание: другая платформа — «iphone»"},
        {finding(K::appleProduct, F::name, {"siri"}), EStore::appStore,
         "Name names an Apple product: “siri”. App Store Connect does not take it here",
         "Название: продукт Apple — «siri». App Store Connect здесь такое не принимает"},
        {finding(K::forKids, F::subtitle, {"for kids"}), EStore::appStore,
         "“For kids” is only for apps of the Kids category (App Store guideline 2.3.8)",
         "«Для детей» — только для приложений раздела «Дети» (правило App Store 2.3.8)"},
        {finding(K::emoji, F::name), EStore::ruStore, "Name has emoji or emoticons", "Название: эмодзи или смайлики"},
        {finding(K::symbols, F::name, {"!!", "**"}), EStore::googlePlay, "Title repeats special characters: “!!”, “**”",
         "Название: повтор спецсимволов — «!!», «**»"},
        {finding(K::caps, F::name, {"PHOTO"}), EStore::appStore,
         "Name has words in capitals: “PHOTO”. Fine for an acronym or a brand",
         "Название: слова капсом — «PHOTO». Для аббревиатуры или бренда — нормально"},
        {finding(K::otherName, F::description, {"Notion"}), EStore::googlePlay,
         "Full description names another app, company or product: “Notion”",
         "Полное описание: название другого приложения, компании или продукта — «Notion»"},
        {finding(K::brandLost, F::name, {"buddy"}), EStore::appStore, "The name lost the app’s own brand: “buddy”",
         "Из названия пропал бренд приложения: «buddy»"},
        {finding(K::renamed, F::name), EStore::ruStore,
         "In RuStore the name must match the name on the phone: change it in the build too",
         "В RuStore название должно совпадать с названием на телефоне: измените его и в сборке"},
        {finding(K::spaces, F::keywords), EStore::appStore, "Spaces after commas waste keyword characters",
         "Пробелы после запятых тратят символы поля ключевых слов"},
        {finding(K::repeated, F::keywords, {"budget", "planner"}), EStore::appStore,
         "Words repeated from the name or the subtitle: “budget”, “planner”",
         "Уже есть в названии или подзаголовке: «budget», «planner»"},
        {finding(K::doubled, F::keywords, {"photos"}), EStore::appStore,
         "A word stands twice, plural or singular aside: “photos”",
         "Слово стоит дважды (единственное и множественное число — одно слово): «photos»"},
        {finding(K::filler, F::keywords, {"app", "a"}), EStore::appStore, "Words that only take room: “app”, “a”",
         "Слова, которые только занимают место: «app», «a»"},
        {finding(K::categoryWords, F::keywords, {"finance"}), EStore::appStore,
         "The store searches the category by itself: “finance”", "Категорию магазин ищет и так: «finance»"},
        {finding(K::splitPhrase, std::nullopt, {}, "habit tracker"), EStore::appStore,
         "“habit tracker” is split between the name and the subtitle: whole in one field it ranks better",
         "«habit tracker» разорвана между названием и подзаголовком: целиком в одном поле она сильнее"},
        {finding(K::noPhraseInName, F::name), EStore::googlePlay,
         "Title holds no measured phrase whole, and it weighs most in search",
         "Название не содержит целиком ни одной замеренной фразы, а в поиске это поле весит больше всего"},
        {finding(K::idleWords, F::keywords, {"zebra", "ёлка"}), EStore::appStore,
         "Make none of the measured phrases: “zebra”, “ёлка”", "Не входят ни в одну замеренную фразу: «zebra», «ёлка»"},
        {finding(K::roomLeft, F::keywords, {}, {}, 1), EStore::appStore, "1 character free in the keyword field",
         "В поле ключей свободен 1 символ"},
        {finding(K::roomLeft, F::keywords, {}, {}, 22), EStore::appStore, "22 characters free in the keyword field",
         "В поле ключей свободно 22 символа"},
        {finding(K::roomLeft, F::keywords, {}, {}, 16), EStore::appStore, "16 characters free in the keyword field",
         "В поле ключей свободно 16 символов"},
        {finding(K::overused, F::description, {}, "budget app", 7), EStore::googlePlay,
         "“budget app” comes up 7 times: it reads as stuffing", "«budget app» встречается 7 раз: похоже на переспам"},
        {finding(K::overused, F::description, {}, "coin", 23), EStore::ruStore,
         "“coin” comes up 23 times: it reads as stuffing", "«coin» встречается 23 раза: похоже на переспам"},
    };
    return table;
}

// The app language belongs to one instance shared by the whole test program, so a test that
// changes it has to put it back.
class ListingIssueText : public ::testing::Test
{
protected:
    // Runs after a failed test body too, so a failure during the Russian pass does not leave
    // Russian behind for the tests that follow.
    void TearDown() override
    {
        // Setting the language is a coroutine task; waitFor runs it to its end here, as TearDown
        // itself cannot co_await.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    }
};

// Compares full sentences, so a changed quote mark, dash or plural ending fails as clearly as a
// wrong word.
TEST_F(ListingIssueText, SpellsEveryKindWholeInEnglishAndRussian)
{
    // The flag picks the column of the table that belongs to the language.
    for (const auto &[locale, russian] :
         {std::pair{texts::AppLocale::en, false}, std::pair{texts::AppLocale::ru, true}}) {
        // listingIssueText takes no language and reads the current one, so the switch must be
        // finished before the first row is worded.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(locale));
        for (const Case &c : cases()) {
            const char *expected = russian ? c.russian : c.english;
            // The expected sentence names the row: it shows the kind, the store's field name and
            // the language at once.
            SCOPED_TRACE(expected);
            EXPECT_EQ(listingIssueText(c.finding, c.store), QString::fromUtf8(expected));
        }
    }
}

// Guards the table itself: a kind added without a row would otherwise go unnoticed by the wording
// test. It changes no language and so does without the fixture.
TEST(ListingIssueTextTable, NamesEveryKind)
{
    // A set, because several kinds have more than one row: overLimit and roomLeft have three each,
    // platform and overused two.
    QSet<int> kinds;
    for (const Case &c : cases())
        kinds.insert(int(c.finding.kind));
    // Counts on the kinds being numbered from 0 without gaps and on overused being the last: the
    // table's 25 kinds match the value 24 plus 1. A kind put before overused raises the expected
    // number until it gets a row; one put after it has to take its place here.
    EXPECT_EQ(kinds.size(), int(K::overused) + 1) << "a kind of finding has no row";
}

} // namespace
