// The Russian table against the English one, key for key, and the texts and messages that
// the screens and the data rely on word for word.

#include "russian_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace quorvel::texts;
using namespace Qt::StringLiterals;
using quorvel::test::byKey;
using quorvel::test::englishTable;
using quorvel::test::russianTable;
using quorvel::test::sampleArguments;

// Walks every key once, fetches the entry of both tables by the key's name and compares what kind
// it is, whether it is plural and which parameters it takes. Wording is left to the tests further
// down; here a message with a renamed or dropped parameter is what fails.
TEST(RussianTable, SameKeysKindsAndParametersAsEnglish)
{
    const Translations &ru = russianTable();
    const Translations &en = englishTable();
    EXPECT_EQ(ru.locale(), AppLocale::ru);
    EXPECT_EQ(ru.languageCode(), u"ru"_s);
    int texts = 0, messages = 0, plural = 0;
    // Keys are numbered from 0 without gaps, so casting each index below textKeyCount to TextKey
    // reaches all of them.
    for (int i = 0; i < textKeyCount; ++i) {
        const TextKey key = TextKey(i);
        const QString name = TranslationTable::keyName(key);
        const TranslationEntry r = ru.translationByKey(name);
        const TranslationEntry e = en.translationByKey(name);
        // This check and the next one are ASSERTs because the lines below read text() or message()
        // from both entries, which makes sense only when both exist and are of the same kind. The
        // first bad key therefore ends the test, while the EXPECTs let it go on and name each key
        // that differs.
        ASSERT_FALSE(r.isNull()) << name.toStdString();
        ASSERT_EQ(r.isText(), e.isText()) << name.toStdString();
        EXPECT_EQ(ru.isPlural(key), en.isPlural(key)) << name.toStdString();
        if (r.isText()) {
            ++texts;
            // A value of spaces alone counts as empty, so a blank placeholder in the Russian table
            // fails here.
            EXPECT_FALSE(r.text().trimmed().isEmpty()) << name.toStdString();
        } else {
            ++messages;
            EXPECT_EQ(r.message().parameters(), e.message().parameters()) << name.toStdString();
            plural += ru.isPlural(key) ? 1 : 0;
        }
    }
    // The totals are fixed on purpose: texts and messages add up to the keys, 2189 + 757 = 2946,
    // and the 123 plurals are counted among the messages. Adding or removing a key means changing
    // these numbers and also the row of its section in the next test.
    EXPECT_EQ(textKeyCount, 2946);
    EXPECT_EQ(texts, 2189);
    EXPECT_EQ(messages, 757);
    EXPECT_EQ(plural, 123);
}

// Compares the schema with a hand-written list, section by section. The totals of the test above
// would not notice a key that moved from one section to another; the rows here do, since one
// section's count falls and another's rises.
TEST(RussianTable, SectionsInTheirOrderWithTheirCounts)
{
    struct Row
    {
        const char *section;
        // In each row texts and messages add up to keys, as in "keywords" with 250 + 111 = 361.
        // The plural number is a part of the messages and is not added to them.
        int keys, texts, messages, plural;
    };
    // The rows are matched to sectionSchema by position and not by name, so a section that moves
    // in the schema needs its row moved here too. The keys of all rows together make the 2946 of
    // the test above, and the plurals make its 123.
    const Row rows[] = {
        {"common", 54, 44, 10, 4},    {"units", 9, 3, 6, 2},           {"fields", 7, 7, 0, 0},
        {"shell", 43, 35, 8, 0},      {"menuBar", 18, 7, 11, 3},       {"appMenu", 22, 20, 2, 0},
        {"notices", 6, 1, 5, 0},      {"agent", 46, 13, 33, 0},        {"console", 12, 12, 0, 0},
        {"tasks", 102, 46, 56, 21},   {"workspace", 43, 33, 10, 0},    {"markets", 9, 6, 3, 0},
        {"overview", 71, 50, 21, 10}, {"keywords", 361, 250, 111, 28}, {"sheet", 25, 15, 10, 1},
        {"verdicts", 29, 29, 0, 0},   {"spots", 11, 5, 6, 0},          {"reach", 3, 3, 0, 0},
        {"hints", 20, 7, 13, 3},      {"charts", 225, 208, 17, 1},     {"rivals", 26, 20, 6, 0},
        {"listing", 54, 21, 33, 3},   {"drafts", 182, 119, 63, 8},     {"apps", 18, 14, 4, 0},
        {"ideas", 67, 56, 11, 1},     {"onboarding", 107, 104, 3, 0},  {"settings", 496, 386, 110, 19},
        {"system", 5, 5, 0, 0},       {"errors", 109, 29, 80, 1},      {"countries", 177, 177, 0, 0},
        {"languages", 77, 77, 0, 0},  {"chat", 189, 162, 27, 6},       {"exchange", 146, 118, 28, 10},
        {"numbers", 40, 13, 27, 0},   {"formulas", 10, 9, 1, 0},       {"catalog", 127, 85, 42, 2},
    };
    // Stops before the loop when the list and the schema differ in length, because rows[s] would
    // otherwise be read past its end.
    ASSERT_EQ(int(std::size(rows)), textSectionCount);
    const Translations &ru = russianTable();
    for (int s = 0; s < textSectionCount; ++s) {
        const SectionSchema &section = sectionSchema[s];
        EXPECT_STREQ(section.name, rows[s].section);
        EXPECT_EQ(section.keyCount, rows[s].keys) << section.name;
        int texts = 0, messages = 0, plural = 0;
        // A section owns one unbroken run of keys that starts at firstKey. With firstKey 54 and
        // keyCount 9, for example, the loop reads keys 54 to 62.
        for (int i = section.firstKey; i < section.firstKey + section.keyCount; ++i) {
            const TextKey key = TextKey(i);
            if (ru.translationByKey(TranslationTable::keyName(key)).isText())
                ++texts;
            else
                ++messages;
            // The flag is asked for every key here, not just for messages, so a plain text marked
            // as plural would raise the count and break the row.
            plural += ru.isPlural(key) ? 1 : 0;
        }
        EXPECT_EQ(texts, rows[s].texts) << section.name;
        EXPECT_EQ(messages, rows[s].messages) << section.name;
        EXPECT_EQ(plural, rows[s].plural) << section.name;
    }
}

TEST(RussianTable, LookupIsExact)
{
    const Translations &ru = russianTable();
    EXPECT_EQ(byKey(ru, u"common.cancel"_s), u"Отмена"_s);
    // A near match must give a null entry: another case, a trailing space and a bare section name
    // are all wrong keys. If the lookup trimmed or folded its input, a mistyped key would go
    // unnoticed.
    for (const QString &wrong : {u"Common.cancel"_s, u"common.cancel "_s, u"common"_s, u""_s})
        EXPECT_TRUE(ru.translationByKey(wrong).isNull()) << wrong.toStdString();
    // Two keys may share one Russian word and both must still answer, so equal values are no sign
    // that one of the keys can go.
    EXPECT_EQ(byKey(ru, u"common.delete"_s), u"Удалить"_s);
    EXPECT_EQ(byKey(ru, u"common.remove"_s), u"Удалить"_s);
    // The table has no text for category 6022, and the lookup must say so with a null entry
    // instead of giving some default name.
    EXPECT_TRUE(ru.translationByKey(u"charts.categories.appStore.6022"_s).isNull());
    // The macOS menu is answered by key although the Windows screens never read it.
    EXPECT_EQ(byKey(ru, u"appMenu.file"_s), u"Файл"_s);
}

// No Russian value is left as the English one, but for names, formats and messages made of
// values and punctuation alone.
TEST(RussianTable, NothingLeftInEnglish)
{
    // Keys of plain texts that are allowed to read the same in both languages. The list is
    // compared as a whole at the end, so it has to be exact: a new untranslated text fails, and so
    // does a listed key whose Russian value has since become different.
    const std::set<std::string> sameTexts = {"charts.categories.googlePlay.ANDROID_WEAR",
                                             "drafts.exportDialog.xlsx",
                                             "exchange.export.xlsx",
                                             "drafts.exportDialog.csv",
                                             "exchange.export.csv",
                                             "exchange.export.json",
                                             "onboarding.sample.app",
                                             "settings.sources.kinds.dava",
                                             "settings.sources.kinds.mcp",
                                             "chat.args.id"};
    // The same kind of list for messages. A key belongs here only if both tables give equal
    // results for every count tried below, as happens when a message merely joins its values with
    // punctuation.
    const std::set<std::string> sameMessages = {
        "notices.line",          "tasks.appOf.mine",        "exchange.columns.ledBy", "keywords.add.labelLanguage",
        "keywords.order.column", "sheet.answerLine",        "drafts.changes.gained",  "drafts.changes.moved",
        "drafts.review.change",  "errors.modules.manifest", "errors.modules.failed",  "chat.card.confirmTitle",
        "numbers.saidOn",        "numbers.sourceValue",     "numbers.sourceValueOn",  "units.under"};
    const Translations &ru = russianTable();
    const Translations &en = englishTable();
    std::set<std::string> foundTexts, foundMessages;
    for (int i = 0; i < textKeyCount; ++i) {
        const TextKey key = TextKey(i);
        const QString name = TranslationTable::keyName(key);
        const std::string k = name.toStdString();
        const TranslationEntry r = ru.translationByKey(name);
        if (r.isText()) {
            if (r.text() == en.translationByKey(name).text())
                foundTexts.insert(k);
            continue;
        }
        // Stays true only while each count gives equal text in both tables, so a message that
        // differs in just one plural form counts as translated. The numbers 1, 3 and 5 cover the
        // three Russian forms for whole numbers: 1 ключ, 3 ключа, 5 ключей.
        bool same = true;
        for (int count : {1, 3, 5}) {
            // Both tables get the same arguments, so a difference in the results comes from the
            // wording and not from the values.
            const MessageArguments args = sampleArguments(key, count);
            same = same && r.message()(args) == en.translationByKey(name).message()(args);
        }
        if (same)
            foundMessages.insert(k);
    }
    // Comparing whole sets reports missing and surplus keys at once, and the order in which the
    // lists above are written does not matter.
    EXPECT_EQ(foundTexts, sameTexts);
    EXPECT_EQ(foundMessages, sameMessages);
}

TEST(RussianTable, QuotedTextsWordForWord)
{
    // The comparison is exact, down to spaces and punctuation. The unit texts begin with a space
    // that belongs to them, so trimming " тыс." would fail here and would glue the unit to its
    // number. The month keys count from 0, which makes "common.months.4" May, and it stands in the
    // form used after a day number, "мая". Errors and outcomes can differ by a full stop alone:
    // "Остановлено." against "Остановлено".
    const std::pair<const char *, const char *> cases[] = {
        {"common.cancel", "Отмена"},
        {"common.decimalPoint", ","},
        {"units.thousand", " тыс."},
        {"units.million", " млн"},
        {"units.billion", " млрд"},
        {"common.today", "сегодня"},
        {"common.months.4", "мая"},
        {"common.showLess", "Свернуть"},
        {"appMenu.minimize", "Свернуть"},
        {"fields.name", "Название"},
        {"fields.title", "Название"},
        {"notices.outside", "вне выдачи"},
        {"workspace.tabs.drafts", "Оптимизация"},
        {"shell.addAppMenu", "Добавить приложение…"},
        {"shell.filterStores", "Магазины в списке"},
        {"system.staysInTray",
         "Quorvel продолжает работать в области уведомлений. Чтобы завершить программу, щёлкните "
         "значок правой кнопкой и выберите «Завершить Quorvel»."},
        {"settings.close", "Закрыть (Esc)"},
        {"settings.look.styleNoteWindows", "«Авто» на Windows — обычный вид; стекло включается вручную"},
        {"settings.scans.afterQuitDeniedWindows",
         "Windows не запускает программу: задание «Quorvel daily scan» выключено в Планировщике заданий"},
        {"settings.keywords.separators.comma", "Запятая: a,b"},
        {"settings.numbers.helpPhrase", "фраза, число слов, страна (\"us\"), магазин, день выдачи"},
        {"settings.numbers.helpListing",
         "где фраза в метаданных: \"whole\", \"scattered\", \"absent\"; поле: \"name\", "
         "\"subtitle\", \"field\", \"spread\", \"none\""},
        {"numbers.oursVolume", "Встроенный"},
        {"numbers.oursDifficulty", "Встроенная"},
        {"numbers.ours", "Встроенные"},
        {"keywords.filters.rankUpToOwn", "До #…"},
        {"keywords.empty.lookingTitle", "Ищем ключи…"},
        {"keywords.history.periodHint",
         "Как изменилось место за период: с прошлого скана, за 7 или 30 дней — те же числа, что в "
         "«Упали и выросли» в Overview. Нажатие на столбец упорядочивает по нему"},
        {"verdicts.noData.label", "Нет данных"},
        {"verdicts.unchecked.label", "Нет скана"},
        {"verdicts.noData.hint",
         "У источника, выбранного вести спрос или сложность, нет числа по этой фразе. Получите его "
         "числа или выберите другой в Настройках → Числа → Спрос и сложность."},
        {"errors.ai.off", "ИИ выключен. Выберите подключение для «Умной»: Настройки → ИИ."},
        {"errors.ai.stopped", "Остановлено."},
        {"tasks.outcome.stopped", "Остановлено"},
        {"countries.us", "США"},
        {"countries.ci", "Кот-д’Ивуар"},
        {"countries.pg", "Папуа — Новая Гвинея"},
        {"languages.es-419", "Испанский (Латинская Америка)"},
        {"languages.he", "Иврит"},
        {"languages.iw", "Иврит"},
        {"charts.categories.appStore.6015", "Финансы"},
        {"charts.categories.googlePlay.PRODUCTIVITY", "Работа"},
        {"charts.categories.ruStoreGames.quiz", "Викторины"},
        {"exchange.export.fileKeywords", "ключи"},
        {"exchange.columns.titleLength", "Длина названия"},
        {"exchange.yes", "Да"},
        {"catalog.errors.limited",
         "GitHub ограничил запросы без входа: 10 поисков в минуту и 60 других запросов в час. "
         "Попробуйте позже."},
        {"chat.hint", "Спросите о ваших приложениях…"},
        {"keywords.ai.brandsInfo",
         "Бренд — название приложения, компании или продукта. Обычные слова вроде «трекер» или "
         "«таймер» — не бренд.\nВаш бренд — запросы с названием вашего приложения: видно, находят ли "
         "вас по имени.\nБренды конкурентов — запросы с названиями других приложений и "
         "компаний.\nВписывать бренды конкурентов в название, подзаголовок и ключевые слова нельзя "
         "(App Store, правило 2.3.7): по ним можно только следить за своим местом."},
        {"chat.welcomeTitle", "Спросите о ваших приложениях"},
        {"onboarding.sample.clock", "Вт 09:12"},
        {"onboarding.guide.steps.daily", "Ежедневный скан"},
        {"onboarding.guide.daily.title", "Ежедневный скан"},
        {"formulas.builtIn.difficulty",
         "Сложность, 0–100: насколько велико среднее приложение топа —\nот zeroAt (0) до fullAt "
         "(100) по логарифмической шкале."},
    };
    const Translations &ru = russianTable();
    // The literals are UTF-8 bytes, so both the key and the expected text go through fromUtf8
    // before they are compared. The key is printed on failure, since the loop would otherwise not
    // show which pair broke.
    for (const auto &[key, expected] : cases)
        EXPECT_EQ(byKey(ru, QString::fromUtf8(key)), QString::fromUtf8(expected)) << key;
}

// Fills messages through the lookup by key, which writes the values it is handed. Limits that the
// text tree fixes are therefore free here: "tasks.queueFull" is given 3 and reads 3, although the
// tree's own member reads 10.
TEST(RussianTable, QuotedMessagesWordForWord)
{
    struct Case
    {
        const char *key;
        // Named values for the message. Text such as "1,2 тыс." arrives already formatted and is
        // put in as it stands, while plain numbers are written by the message itself.
        MessageArguments arguments;
        const char *expected;
    };
    // Numbers passed as values come out without digit grouping: 2000000 stays "2000000", while the
    // spaced 1 048 576 in the same sentence is part of the wording. Plural forms follow the last
    // digits, so 22 gives "22 файла" and 2 gives "2 цели". Messages with the number after a colon
    // keep one wording, as in "Упали: 1" and "Выросли: 4". An error put in the middle brings its
    // own full stop: "Сбой." followed by the rest of the sentence.
    const Case cases[] = {
        {"common.quoted", {{u"text"_s, u"шагомер"_s}}, "«шагомер»"},
        {"units.installsLarge", {{u"number"_s, u"1,2 тыс."_s}}, "1,2 тыс. установок"},
        {"units.installsBelow", {{u"number"_s, u"10 тыс."_s}}, "до 10 тыс. установок"},
        {"menuBar.more", {{u"count"_s, 4}}, "и ещё 4"},
        {"workspace.scan.running", {{u"done"_s, 3}, {u"total"_s, 12}}, "Скан 3/12"},
        {"shell.alreadyTracked", {{u"name"_s, u"Шаги"_s}}, "«Шаги» уже есть в списке"},
        {"markets.countryHint", {{u"country"_s, u"Германия"_s}, {u"language"_s, u"Немецкий"_s}}, "Германия · Немецкий"},
        {"tasks.aiFallback",
         {{u"fallback"_s, u"B"_s}, {u"main"_s, u"A"_s}, {u"error"_s, u"нет сети"_s}},
         "Вместо «A» отвечает «B»: нет сети"},
        {"drafts.changes.lost", {{u"phrase"_s, u"шаги"_s}, {u"before"_s, u"#4"_s}}, "− шаги (было: #4)"},
        {"drafts.review.losesReach", {{u"value"_s, 12}}, "общий охват −12"},
        {"drafts.columns.chanceValue", {{u"percent"_s, 40}}, "40 %"},
        {"settings.keywords.renameMarginValue", {{u"percent"_s, 15}}, "15 %"},
        {"keywords.filters.rankUpTo", {{u"value"_s, 3}}, "До #3"},
        {"keywords.map.reachRangeShort", {{u"low"_s, 20}, {u"high"_s, 45}}, "досягаемость 20–45"},
        {"errors.ai.ollamaPull",
         {{u"model"_s, u"qwen3"_s}},
         "У Ollama на этом компьютере нет модели «qwen3». Скачайте её в терминале: ollama pull qwen3"},
        {"errors.ai.fallbackFailed",
         {{u"error"_s, u"Сбой."_s}, {u"fallbackError"_s, u"тайм-аут"_s}},
         "Сбой. Запасное подключение тоже не ответило: тайм-аут"},
        {"errors.modules.missing",
         {{u"name"_s, u"Astro"_s}, {u"settings"_s, u"ключ"_s}},
         "Astro: нужно задать — ключ. Настройки → Источники данных → Astro"},
        {"exchange.export.tooLong",
         {{u"count"_s, 2000000}},
         "На листе вышло бы 2000000 строк — больше, чем открывает Excel (1 048 576). Выберите CSV "
         "или JSON либо период короче."},
        {"charts.days.elsewhereWasIn",
         {{u"chart"_s, u"Бесплатные"_s}, {u"rank"_s, 7}, {u"market"_s, u"США"_s}},
         "Было в топе «Бесплатные»: лучшее место #7 в США"},
        {"catalog.filesCount", {{u"count"_s, 22}}, "22 файла"},
        {"catalog.megabytes", {{u"size"_s, u"1,5"_s}}, "1,5 МБ"},
        {"numbers.mainVolumeValue", {{u"label"_s, u"Astro"_s}, {u"value"_s, 40}}, "Astro — основной: 40"},
        {"numbers.mainDifficultyValue", {{u"label"_s, u"Astro"_s}, {u"value"_s, 40}}, "Astro — основная: 40"},
        {"overview.visibility.moved",
         {{u"up"_s, 3}, {u"down"_s, 1}, {u"period"_s, u"с прошлого скана"_s}},
         "Выросло: 3 · упало: 1 с прошлого скана"},
        {"ideas.mergeBody",
         {{u"app"_s, u"Шаги"_s}, {u"idea"_s, u"Трекер воды"_s}},
         "Шаги уже в списке. Перенести фразы идеи «Трекер воды» в него — в страны, которые есть у "
         "обоих, — и удалить идею?"},
        {"onboarding.counter", {{u"step"_s, 2}, {u"total"_s, 7}}, "2 из 7"},
        {"keywords.insights.down", {{u"count"_s, 1}}, "Упали: 1"},
        {"keywords.insights.up", {{u"count"_s, 4}}, "Выросли: 4"},
        {"keywords.insights.targets", {{u"count"_s, 2}}, "2 цели"},
        {"keywords.insights.hold", {{u"count"_s, 1}}, "Удерживать: 1"},
        {"rivals.foldKeywords", {{u"count"_s, 7}}, "Свернуть до 7"},
        {"tasks.queueFull",
         {{u"limit"_s, 3}},
         "Очередь заполнена: не больше 3 задач одновременно. Дождитесь, пока одна из них завершится."},
        {"errors.drafts.descriptionLong",
         {{u"count"_s, 4100}, {u"max"_s, 2000}},
         "ИИ написал 4100 символов при лимите 2000."},
        {"errors.modules.notJson",
         {{u"path"_s, u"a.json"_s}, {u"error"_s, u"строка 3"_s}},
         "a.json — не JSON: строка 3"},
    };
    const Translations &ru = russianTable();
    for (const Case &c : cases)
        EXPECT_EQ(byKey(ru, QString::fromUtf8(c.key), c.arguments), QString::fromUtf8(c.expected)) << c.key;
}

// Keys that end in "Windows" hold the Windows wording of their macOS twin.
TEST(RussianTable, WindowsTwinsDiffer)
{
    const Translations &ru = russianTable();
    int twins = 0;
    for (int i = 0; i < textKeyCount; ++i) {
        const QString name = TranslationTable::keyName(TextKey(i));
        if (!name.endsWith(u"Windows"_s))
            continue;
        // "Windows" is 7 characters long, so cutting 7 turns "settings.scans.afterQuitNoteWindows"
        // into "settings.scans.afterQuitNote".
        const QString mac = name.chopped(7);
        const TranslationEntry twin = ru.translationByKey(mac);
        // A name can end in "Windows" without a shorter key beside it; such a key has nothing to
        // be compared with and is not counted.
        if (twin.isNull())
            continue;
        ++twins;
        // The samples are made for the Windows key and used for both halves of the pair, so the
        // two results can differ only by their wording.
        const MessageArguments args = sampleArguments(TextKey(i), 1);
        EXPECT_NE(byKey(ru, name, args), byKey(ru, mac, args)) << name.toStdString();
    }
    // Without this floor the test would pass with nothing compared if the suffix changed and the
    // loop found no pairs.
    EXPECT_GE(twins, 10);
    // One argument serves both halves of the pair, so the two expected sentences differ in the
    // name of the system alone.
    const MessageArguments at = {{u"time"_s, u"03:00"_s}};
    EXPECT_EQ(byKey(ru, u"settings.scans.afterQuitNoteWindows"_s, at),
              u"В 03:00 Windows запустит программу без окна, она просканирует и закроется"_s);
    EXPECT_EQ(byKey(ru, u"settings.scans.afterQuitNote"_s, at),
              u"В 03:00 macOS запустит программу без окна, она просканирует и закроется"_s);
}

TEST(RussianTable, TheKeysPlaceIsTheSystemKeyring)
{
    // The text carries its own preposition and case ending, so a sentence that takes it in must
    // not add another "в".
    EXPECT_EQ(byKey(russianTable(), u"system.credentialsIn"_s, {}), u"в системной связке ключей"_s);
}

TEST(RussianTable, KeyringErrorsNameTheSystemKeyringInBothTables)
{
    // The keyring code shows these on Linux: no Windows store may be named in them.
    const MessageArguments failure = {{u"code"_s, u"2"_s}, {u"error"_s, u"No such secret collection."_s}};
    struct Case
    {
        // Points at a table that the fixture returns by reference; the case does not own it. It
        // lets one list hold cases for both languages.
        const Translations *table;
        QString key;
        QString expected;
    };
    const std::vector<Case> cases = {
        {&englishTable(), u"errors.credentials.broken"_s,
         u"The secret in the system keyring is not whole. Type it again."_s},
        {&englishTable(), u"errors.credentials.failed"_s, u"System keyring error 2. No such secret collection."_s},
        {&russianTable(), u"errors.credentials.broken"_s,
         u"Секрет в системной связке ключей сохранён не полностью. Введите его заново."_s},
        {&russianTable(), u"errors.credentials.failed"_s,
         u"Ошибка системной связки ключей 2. No such secret collection."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(byKey(*c.table, c.key, failure), c.expected) << c.key.toStdString();
}
