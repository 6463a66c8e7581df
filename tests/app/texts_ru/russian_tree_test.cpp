// The Russian text tree: every member gives what the lookup by key gives, except the
// members the screens always call with one value, which read with that value in place.

#include "app/texts/translation_probes.h"
#include "russian_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace quorvel::texts;
using namespace Qt::StringLiterals;
using quorvel::test::byKey;
using quorvel::test::russianTable;

namespace {

// Looks up the constant that the text tree puts in for one parameter of a key, where param is the
// parameter's position in the key's schema. An empty result means that the parameter is not fixed
// and the caller's own value applies.
std::optional<MessageValue> fixedValue(TextKey key, int param)
{
    for (int i = 0; i < fixedArgumentCount; ++i) {
        const FixedArgument &f = fixedArguments[i];
        // An entry holds either a text or a number, and a null text pointer marks it as a number.
        if (f.key == key && f.param == param)
            return f.text ? MessageValue(QString::fromUtf8(f.text)) : MessageValue(f.number);
    }
    return std::nullopt;
}

} // namespace

// Formats each message twice, through the typed member and through the lookup by key, and expects
// the same text. Fixed parameters are where the two paths are fed differently.
TEST(RussianTree, EveryMemberGivesTheLookupsText)
{
    const Translations &ru = russianTable();
    std::set<int> reached;
    // These counts reach the different plural forms: 21 takes the same form as 1, 2 takes the
    // next, 0 and 5 share a third, and 1.5 tests a fraction.
    const MessageValue counts[] = {0, 1, 2, 5, 21, 1.5};
    for (const TranslationProbe &probe : translationProbes()) {
        reached.insert(int(probe.key));
        const QString key = TranslationTable::keyName(probe.key);
        const TranslationEntry entry = ru.translationByKey(key);
        ASSERT_FALSE(entry.isNull()) << key.toStdString();
        if (entry.isText()) {
            // A plain text has no parameters, so one comparison without values is enough and the
            // counts are skipped.
            EXPECT_EQ(probe.typed(ru, {}), entry.text()) << key.toStdString();
            continue;
        }
        const KeySchema &schema = keySchema[int(probe.key)];
        for (const MessageValue &count : counts) {
            ProbeValues typed;
            MessageArguments flat;
            for (int i = 0; i < schema.paramCount; ++i) {
                const QString name = QString::fromUtf8(schema.params[i]);
                // Only a parameter named "count" gets the number. Any other gets its own name in
                // angle brackets, such as "<error>", so a value put in the wrong place shows up in
                // the text.
                const MessageValue v = name == u"count" ? count : MessageValue(u'<' + name + u'>');
                typed.push_back(v);
                // The member gets the bracketed value even for a fixed parameter, and only the
                // lookup gets the constant. For the limit of "tasks.queueFull" the member is
                // handed "<limit>" and the lookup 10. The texts agree only if the member ignores
                // what it was given and writes its constant.
                flat.emplace_back(name, fixedValue(probe.key, i).value_or(v));
            }
            const QString text = probe.typed(ru, typed);
            EXPECT_EQ(text, entry.message()(flat)) << key.toStdString();
            // A brace left in the result would mean a placeholder that was never filled.
            EXPECT_FALSE(text.contains(u'{')) << key.toStdString();
        }
    }
    // The set keeps each key once, so its size equals textKeyCount only if the probes reach every
    // key.
    EXPECT_EQ(int(reached.size()), textKeyCount);
}

TEST(RussianTree, ConstantsInPlace)
{
    const Translations &ru = russianTable();
    // Members whose values are all fixed take no arguments. Where some remain, only those are
    // passed: counter() takes the step and adds its own total, so step 2 reads "2 из 5".
    const std::pair<QString, QString> cases[] = {
        {ru.menuBar().open(), u"Открыть Quorvel"_s},
        {ru.menuBar().quit(), u"Завершить Quorvel"_s},
        {ru.menuBar().quitTitle(), u"Завершить Quorvel?"_s},
        {ru.shell().foldSidebar(), u"Скрыть панель (Ctrl+B)"_s},
        {ru.shell().openSidebar(), u"Показать панель (Ctrl+B)"_s},
        {ru.chat().toggle(), u"Чат с ИИ (Ctrl+J)"_s},
        {ru.chat().toggleNew(), u"Чат с ИИ: новый ответ (Ctrl+J)"_s},
        {ru.chat().toggleAnswering(), u"Чат с ИИ: ИИ отвечает (Ctrl+J)"_s},
        {ru.chat().close(), u"Закрыть чат (Ctrl+J)"_s},
        {ru.keywords().history().onChartHint(),
         u"Ключи, которые нарисованы на графике, не больше 8. Нажмите на метку, чтобы добавить или убрать ключ."_s},
        {ru.keywords().history().emptyChartNote(),
         u"Нажмите на метку ключа в списке ниже, чтобы нарисовать его линию. Можно до 8 сразу."_s},
        {ru.keywords().history().chartFull(), u"На графике помещается не больше 8 ключей. Сначала уберите один."_s},
        {ru.tasks().queueFull(),
         u"Очередь заполнена: не больше 10 задач одновременно. Дождитесь, пока одна из них завершится."_s},
        {ru.rivals().foldKeywords(), u"Свернуть до 12"_s},
        {ru.settings().connections().contextLeast(), u"Не меньше 4096"_s},
        {ru.settings().connections().contextNote(),
         u"Сколько текста модель обрабатывает за раз, в токенах. Обычно хватает 16384."_s},
        {ru.settings().agents().noCommand(), u"Команда claude не найдена"_s},
        {ru.errors().modules().noManifest(), u"в папке нет quorvel-module.json"_s},
        {ru.errors().modules().unreadable({.error = u"нет доступа"_s}),
         u"quorvel-module.json не читается: нет доступа"_s},
        {ru.errors().modules().notJson({.error = u"строка 2"_s}), u"quorvel-module.json — не JSON: строка 2"_s},
        {ru.errors().drafts().descriptionLong({.count = 4100}), u"ИИ написал 4100 символов при лимите 4000."_s},
        {ru.onboarding().counter({.step = 2}), u"2 из 5"_s},
    };
    for (const auto &[got, expected] : cases)
        EXPECT_EQ(got, expected);
    // The lookup by key keeps the message and writes what it is given.
    EXPECT_EQ(byKey(ru, u"menuBar.open"_s, {{u"appName"_s, u"X"_s}}), u"Открыть X"_s);
    // The limit given here wins: 6 is written, where the member chartFull() above writes 8.
    EXPECT_EQ(byKey(ru, u"keywords.history.chartFull"_s, {{u"limit"_s, 6}}),
              u"На графике помещается не больше 6 ключей. Сначала уберите один."_s);
}

TEST(RussianTree, GroupsAreMadeOnceAndOnlyWhenRead)
{
    // A table of its own is needed, because sections of the shared one may already have been built
    // by other tests and the count would not start at 0.
    const auto ru = makeTranslationTable(AppLocale::ru);
    EXPECT_EQ(ru->builtSectionCount(), 0);
    const auto *first = &ru->workspace().scan();
    // Equal addresses show that the second read returned the same group and did not build another.
    EXPECT_EQ(first, &ru->workspace().scan());
    EXPECT_EQ(ru->workspace().scan().queued(), u"В очереди"_s);
    // Only top-level sections are counted: three reads of the nested scan() group have built
    // "workspace" alone.
    EXPECT_EQ(ru->builtSectionCount(), 1);
}

TEST(RussianTree, NameTablesAndLists)
{
    const Translations &ru = russianTable();
    const OrderedTextMap countries = ru.countries();
    EXPECT_EQ(countries.size(), 177);
    // Entries keep the order of the table and are not sorted by code, so "us" comes first.
    EXPECT_EQ(countries.entries().front(), (OrderedTextMap::Entry{u"us"_s, u"США"_s}));
    EXPECT_EQ(countries.value(u"cd"_s), u"ДР Конго"_s);
    // Codes are matched with their case, so "US" is not found although "us" is.
    EXPECT_FALSE(countries.contains(u"US"_s));
    EXPECT_EQ(ru.countries().entries(), countries.entries());

    const OrderedTextMap languages = ru.languages();
    EXPECT_EQ(languages.size(), 77);
    EXPECT_EQ(languages.entries().front().second, u"Арабский"_s);
    // Both codes stand for Hebrew and must show the same name.
    EXPECT_EQ(languages.value(u"he"_s), languages.value(u"iw"_s));
    EXPECT_EQ(languages.value(u"zh-TW"_s), u"Китайский (традиционный)"_s);

    const QStringList months = ru.common().months();
    // Stops here on a wrong size, since the lines below index into the list. Positions count from
    // 0, so months[4] is May.
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front(), u"янв"_s);
    EXPECT_EQ(months[4], u"мая"_s);
    EXPECT_EQ(months.back(), u"дек"_s);

    const OrderedTextMap appStore = ru.charts().categories().appStore();
    // The size together with the first and last entries pins the order at both ends and shows a
    // category that was added or dropped.
    EXPECT_EQ(appStore.size(), 41);
    EXPECT_EQ(appStore.entries().front(), (OrderedTextMap::Entry{u"6000"_s, u"Бизнес"_s}));
    EXPECT_EQ(appStore.entries().back(), (OrderedTextMap::Entry{u"7019"_s, u"Словесные"_s}));
    EXPECT_FALSE(appStore.contains(u"6022"_s));
    EXPECT_EQ(ru.charts().categories().googlePlay().size(), 53);
    EXPECT_EQ(ru.charts().categories().ruStore().size(), 20);
    EXPECT_EQ(ru.charts().categories().ruStoreGames().value(u"quiz"_s), u"Викторины"_s);

    const QStringList examples = ru.chat().examples();
    ASSERT_EQ(examples.size(), 3);
    EXPECT_EQ(examples.front(), u"Как дела у открытого приложения?"_s);
    EXPECT_EQ(ru.chat().actions().size(), 52);
    EXPECT_EQ(ru.chat().actions().value(u"directions_run"_s), u"Написать «Направления»"_s);
    // An unknown action must be reported as absent, so that a caller can tell it from one that has
    // a name.
    EXPECT_FALSE(ru.chat().actions().contains(u"no_such_action"_s));
    EXPECT_EQ(ru.chat().args().size(), 51);
    EXPECT_EQ(ru.chat().args().value(u"market"_s), u"Страна"_s);
    EXPECT_EQ(ru.chat().words().value(u"forget"_s), u"ни то ни другое"_s);
}
