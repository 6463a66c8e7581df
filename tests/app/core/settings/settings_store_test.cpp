/*
 * Exercises a SettingsStore against real files in a temporary home folder, from loading and saving
 * to failure, language switching and per-module settings. The fixture's open() plays the part of
 * an application start: it loads the preferences from disk, builds a new store on them and hooks
 * recorders to its outputs. Tests then save through awaitTask, which waits for the write, and call
 * settle() before they look at change events, because those arrive later through the event loop.
 * What happened is judged from four sides: the record in force, the bytes on disk, the recorded
 * events and notices, and the captured log lines.
 */
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/texts/translation_settings.h"
#include "tests/app/core/settings/log_capture.h"
#include "tests/app/core/settings/settings_fixture.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so tests that
// care about the difference ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, and
// the calling test goes on. The bytes are on disk for other readers once the local QFile closes at
// the end.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Keeps each applied map in call order, so size() tells how often the store applied languages and
// back() tells which are in force.
class RecordingMarkets : public MarketLanguageTarget
{
public:
    void applyMarketLanguages(const std::map<QString, QString> &languages) override { applied.push_back(languages); }
    std::vector<std::map<QString, QString>> applied;
};

// A settings store over real preferences in a fresh support folder.
class StoreFixture : public ::testing::Test
{
protected:
    QString settingsPath() const { return home.filePath(QStringLiteral("settings.json")); }
    QString prefsPath() const { return home.filePath(QStringLiteral("preferences.json")); }

    // Simulates a restart: the old store is destroyed before the preferences are loaded again, so
    // references from an earlier open() dangle afterwards. The recorder lists are not cleared and
    // carry on across calls.
    SettingsStore &open()
    {
        store.reset();
        preferences =
            std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(PreferenceStore::load(prefsPath())));
        store = std::make_unique<SettingsStore>(preferences, &notices, &markets,
                                                [this](std::optional<QString> language) -> QCoro::Task<void> {
                                                    // Stands in for the real language switch. It reads
                                                    // the store member when called, and that member is
                                                    // still null while the constructor runs, so it may
                                                    // run only after open() has assigned the store.
                                                    languages.push_back(language);
                                                    recordAtSwitch.push_back(store->current().language);
                                                    co_return;
                                                });
        // The store is its own context object, so this connection ends with it. The one on notices
        // below lasts as long as the fixture and is added anew by each open(), which is why tests
        // that count notices open the store once.
        QObject::connect(store.get(), &SettingsStore::settingsChanged, store.get(),
                         [this](const AppSettings &s) { events.push_back(s); });
        QObject::connect(&notices, &NoticeService::noticeRequested, &notices,
                         [this](const Notice &n) { shown.push_back(n); });
        return *store;
    }

    void settle()
    {
        // Change events come from the event loop.
        QCoreApplication::processEvents();
        // A second pass gives events queued by handlers during the first one their turn.
        QCoreApplication::processEvents();
    }

    // Builds on the record in force, so open() must come first and a second call includes an
    // earlier save. The hour serves as a simple marker that tells one record from another.
    AppSettings withHour(int hour) const
    {
        SettingsPatch patch;
        patch.autoScanHour = hour;
        return copySettings(store->current(), patch);
    }

    // Members are destroyed in reverse order: the store goes before the preferences, markets and
    // notices it was given, and the folder goes last. Keep the store below them.
    ScopedHome home;
    NoticeService notices;
    RecordingMarkets markets;
    std::shared_ptr<PreferencesAccess> preferences;
    std::unique_ptr<SettingsStore> store;
    std::vector<AppSettings> events;
    std::vector<Notice> shown;
    std::vector<std::optional<QString>> languages;
    // Runs parallel to languages: entry i is the language the record in force held when switch i
    // was called, which shows whether the switch came before the save.
    std::vector<std::optional<QString>> recordAtSwitch;
};

} // namespace

TEST_F(StoreFixture, NoFileGivesTheDefaultsAndWritesNothing)
{
    // Must exist before open(), since the load it listens to happens while the store is built.
    LogCapture log;
    SettingsStore &s = open();
    EXPECT_EQ(s.current(), defaultSettings());
    // A missing file is an ordinary first start; this flag is for a file that was there but could
    // not be used.
    EXPECT_FALSE(s.startedFromDefaults());
    EXPECT_EQ(s.aiChangedAt(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_TRUE(LogCapture::linesWith(QStringLiteral("Settings:")).isEmpty());
    ASSERT_EQ(markets.applied.size(), 1u) << "the market languages are applied at construction";
}

TEST_F(StoreFixture, ASavedRecordIsTheFileAndReadsBackAfterARestart)
{
    SettingsStore &s = open();
    const AppSettings full = fullSettings();
    awaitTask(s.saveSettings(full));
    EXPECT_EQ(s.current(), full);
    EXPECT_TRUE(events.empty()) << "listeners hear of it from the event loop, after the save";
    settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front(), full);
    EXPECT_EQ(markets.applied.back(), full.marketLanguages);

    const Json onDisk = Json::parse(readAll(settingsPath()).toStdString());
    EXPECT_EQ(onDisk, settingsToJson(full));
    EXPECT_FALSE(readAll(prefsPath()).contains("autoScanHour")) << "the record is not inside the small preferences";

    // Destroys the store that s refers to, so the rest of the test goes through the store member.
    open();
    EXPECT_EQ(store->current(), full);

    // The same record again writes and tells nothing.
    const QByteArray before = readAll(settingsPath());
    // Removing the file makes a write visible: had the equal record been saved again, the file
    // would be back. The one event counted below is still that of the first save, as open() keeps
    // the list.
    QFile::remove(settingsPath());
    awaitTask(store->saveSettings(full));
    settle();
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_TRUE(events.size() == 1u);
    writeAll(settingsPath(), before);
}

TEST_F(StoreFixture, AFaultyFileGivesTheDefaultsWholeAndIsKeptBesideIt)
{
    // dump() without arguments puts no spaces after colons, and the text replacements below rely
    // on that to find their targets.
    const QByteArray valid = QByteArray::fromStdString(settingsToJson(fullSettings()).dump());
    const Json fullJson = settingsToJson(fullSettings());
    Json allWrong = Json::object();
    for (const auto &item : fullJson.items())
        allWrong[item.key()] = Json::array({"wrong"});
    // Repeatable junk: the step 7919 is 239 modulo 256, so the bytes run 0, 239, 222 and so on. As
    // 239 is odd, all 256 values occur, 16 times each in 4096 bytes.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919) % 256));
    QByteArray unknownEnum = valid;
    unknownEnum.replace("\"light\"", "\"sepia\"");
    QByteArray wrongType = valid;
    wrongType.replace("\"cardDays\":5", "\"cardDays\":\"5\"");
    // Proves that the replacement found its target. Without a match the case would hand the store
    // a valid record.
    ASSERT_NE(wrongType, valid);

    struct Case
    {
        const char *name;
        QByteArray content;
    };
    // The last two cases differ from a valid record in one value only, yet the defaults are
    // expected whole: a record is taken completely or not at all, with no field rescued from it.
    const std::vector<Case> cases{
        {"empty file", QByteArray()},
        {"binary junk", junk},
        {"cut short", valid.left(valid.size() / 2)},
        {"a JSON list", "[1, 2, 3]"},
        {"every field wrong", QByteArray::fromStdString(allWrong.dump())},
        {"one unknown enum name", unknownEnum},
        {"one wrong type", wrongType},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file has to be in place before open(), because the store reads it at construction.
        writeAll(settingsPath(), c.content);
        LogCapture log;
        SettingsStore &s = open();
        EXPECT_EQ(s.current(), defaultSettings());
        EXPECT_TRUE(s.startedFromDefaults());
        const QStringList lines = LogCapture::linesWith(QStringLiteral("Settings:"));
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.front().contains(settingsPath()));
        EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing is written back";
        const QString kept = settingsPath() + QStringLiteral(".unreadable");
        EXPECT_EQ(readAll(kept), c.content) << "the original is kept whole";

        // The next save writes a new file and leaves the kept one alone.
        awaitTask(s.saveSettings(withHour(11)));
        EXPECT_EQ(settingsFromJson(Json::parse(readAll(settingsPath()).toStdString())).autoScanHour, 11);
        EXPECT_EQ(readAll(kept), c.content);
        // Frees the name for the next case, whose file would otherwise be kept under a numbered
        // one and fail the check above.
        QFile::remove(kept);
        QFile::remove(settingsPath());
    }

    // A second faulty file does not replace the first one kept.
    writeAll(settingsPath(), "first");
    // Opening the store is what moves the faulty file aside, so it has to happen between the two
    // writes; otherwise "second" would simply overwrite "first".
    open();
    writeAll(settingsPath(), "second");
    open();
    EXPECT_EQ(readAll(settingsPath() + QStringLiteral(".unreadable")), QByteArray("first"));
    EXPECT_EQ(readAll(settingsPath() + QStringLiteral(".unreadable-2")), QByteArray("second"));
}

TEST_F(StoreFixture, AHugeFileIsNotReadAndIsKept)
{
    {
        // The inner scope closes the file, so all 50 blocks of 1 MiB, 52428800 bytes, are on disk
        // before the store looks at it.
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    LogCapture log;
    SettingsStore &s = open();
    EXPECT_EQ(s.current(), defaultSettings());
    const QStringList lines = LogCapture::linesWith(QStringLiteral("Settings:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(settingsPath()));
    EXPECT_EQ(QFileInfo(settingsPath() + QStringLiteral(".unreadable")).size(), 50LL * 1024 * 1024);
}

TEST_F(StoreFixture, AFailedWriteLeavesTheRecordOnDiskInForceAndTellsNoOne)
{
    SettingsStore &s = open();
    // A successful save first, so that the state to fall back to is a record on disk and not just
    // the defaults.
    awaitTask(s.saveSettings(withHour(7)));
    settle();
    const AppSettings saved = s.current();
    const QByteArray onDisk = readAll(settingsPath());
    events.clear();

    // A writer reports failure by returning a text. The store turns it into a PreferenceError
    // here, and the same text must reach the user in the notice below. This writer stays in place
    // for the rest of the test.
    preferences->store().setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        return QStringLiteral("No space left on device");
    });
    EXPECT_THROW(awaitTask(s.saveSettings(withHour(8))), PreferenceError);
    settle();
    EXPECT_EQ(s.current(), saved) << "the store and its listeners agree";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(readAll(settingsPath()), onDisk);
    EXPECT_EQ(markets.applied.back(), saved.marketLanguages);

    // Through the screens' path the failure becomes an error notice.
    awaitTask(s.applySettingsChange([](const AppSettings &current) {
        SettingsPatch patch;
        // The change has to be a real one: an equal record is not written, so nothing would fail
        // and no notice would come.
        patch.cardDays = current.cardDays + 1;
        return copySettings(current, patch);
    }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("No space left on device")));
    EXPECT_EQ(s.current(), saved);
}

// Two overlapping saves, hours 1 and 2 over a saved hour 0, with each mix of success and failure.
// The last successful write decides: if only the second fails, the store falls back from 2 to 1
// and tells 1; if both fail, it returns to 0 and tells nothing.
TEST_F(StoreFixture, SavesInFlightEndWithTheNewerRecordAndTellOnlyIt)
{
    struct Case
    {
        const char *name;
        std::vector<bool> writeSucceeds; // of the first and the second save
        int expectedHour; // in force and on disk at the end
        std::vector<int> toldHours; // a record a later save replaced is never told
    };
    const std::vector<Case> cases{
        {"both written", {true, true}, 2, {2}},
        {"the first fails", {false, true}, 2, {2}},
        {"the second fails", {true, false}, 1, {1}},
        {"both fail", {false, false}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath());
        events.clear();
        SettingsStore &s = open();
        awaitTask(s.saveSettings(withHour(0)));
        settle();
        // Drops the event of the hour 0 save, so only what the two overlapping saves tell is
        // compared.
        events.clear();

        // The first write waits on the writer thread until the second save was asked for.
        auto gate = std::make_shared<QSemaphore>(0);
        auto calls = std::make_shared<std::atomic<int>>(0);
        const std::vector<bool> outcomes = c.writeSucceeds;
        preferences->store().setWriter([gate, calls, outcomes](const QString &path, const QByteArray &bytes) {
            const int call = (*calls)++;
            if (call == 0)
                gate->acquire();
            // The call number picks the outcome: 0 for the first save, 1 for the second. at()
            // would throw on a third write, so each save may write just once.
            if (!outcomes.at(call))
                return std::optional<QString>(QStringLiteral("The disk went away"));
            return PreferenceStore::writeWithSaveFile(path, bytes);
        });
        // A QCoro task starts running when it is called, so both saves are under way before either
        // is awaited, and withHour(2) already builds on the record with hour 1.
        QCoro::Task<void> first = s.saveSettings(withHour(1));
        QCoro::Task<void> second = s.saveSettings(withHour(2));
        EXPECT_EQ(s.current().autoScanHour, 2) << "both replace the record in the order asked";
        // Has to come before the first await: the first write is blocked on the gate, and waiting
        // for it with the gate closed would not end.
        gate->release();
        int failures = 0;
        // Each task is awaited in its own try block, so a failure of the first does not skip the
        // wait for the second.
        try {
            awaitTask(std::move(first));
        } catch (const PreferenceError &) {
            ++failures;
        }
        try {
            awaitTask(std::move(second));
        } catch (const PreferenceError &) {
            ++failures;
        }
        settle();
        EXPECT_EQ(failures, int(std::count(outcomes.begin(), outcomes.end(), false)));
        EXPECT_EQ(s.current().autoScanHour, c.expectedHour);
        EXPECT_EQ(settingsFromJson(Json::parse(readAll(settingsPath()).toStdString())).autoScanHour, c.expectedHour);
        std::vector<int> told;
        for (const AppSettings &event : events)
            told.push_back(event.autoScanHour);
        EXPECT_EQ(told, c.toldHours);
        preferences->store().setWriter(&PreferenceStore::writeWithSaveFile);
    }
}

TEST_F(StoreFixture, OnlyAChangeOfTheAiPartMovesItsStamp)
{
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC));
    // The clock is global to the process. It is replaced before the store is opened and the
    // previous one is put back at the end, so other tests keep their time.
    const auto previous = setAppClock(clock);
    SettingsStore &s = open();
    awaitTask(s.saveSettings(fullSettings()));
    const QDateTime first = s.aiChangedAt();
    EXPECT_EQ(first, clock->now());

    // Time has to move on, or a stamp wrongly taken again would equal the first and go unnoticed.
    clock->advance(60000);
    SettingsPatch theme;
    theme.themeMode = EThemeMode::system;
    awaitTask(s.saveSettings(copySettings(s.current(), theme)));
    EXPECT_EQ(s.aiChangedAt(), first);

    SettingsPatch model;
    // The smart role belongs to the AI part, so this save takes the new time, unlike the theme
    // change before it.
    model.aiSmart = AiRoleChoice{QStringLiteral("c1"), QStringLiteral("another"), EAiEffort::high};
    awaitTask(s.saveSettings(copySettings(s.current(), model)));
    EXPECT_EQ(s.aiChangedAt(), clock->now());
    setAppClock(previous);
}

TEST_F(StoreFixture, ALanguageChangeSwitchesTheTextsBeforeTheRecordIsSaved)
{
    SettingsStore &s = open();
    // The fixture's own switch function only records, so "de" is accepted here although the
    // default switch does not offer it.
    for (const char *language : {"ru", "de"}) {
        awaitTask(s.applySettingsChange([language](const AppSettings &current) {
            SettingsPatch patch;
            patch.language = QString::fromUtf8(language);
            return copySettings(current, patch);
        }));
    }
    awaitTask(s.applySettingsChange([](const AppSettings &current) {
        SettingsPatch patch;
        patch.autoScanHour = current.autoScanHour + 1;
        return copySettings(current, patch);
    }));
    // An assertion rather than an expectation, because the lines below index into the lists.
    ASSERT_EQ(languages.size(), 2u) << "a change that keeps the language does not switch";
    EXPECT_EQ(languages[0], QStringLiteral("ru"));
    EXPECT_EQ(languages[1], QStringLiteral("de"));
    // Nothing had been saved when the first switch ran, so the record still held no language; "ru"
    // here would mean the save came first.
    EXPECT_EQ(recordAtSwitch[0], std::nullopt) << "the switch runs before the save";
    EXPECT_EQ(s.current().language, QStringLiteral("de"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(StoreFixture, ModuleSettings)
{
    SettingsStore &s = open();
    const ModuleSetting region{
        QStringLiteral("region"), ModuleSetting::Type::choice, {QStringLiteral("us"), QStringLiteral("eu")}, false};
    const ModuleSetting limit{QStringLiteral("limit"), ModuleSetting::Type::number, {}, false};
    const ModuleSetting name{QStringLiteral("name"), ModuleSetting::Type::text, {}, false};
    const ModuleSetting token{QStringLiteral("token"), ModuleSetting::Type::text, {}, true};

    // The key joins name, type and options. The options are sorted, us and eu becoming "eu,us", so
    // the order in which a module lists them does not change where its value is stored.
    EXPECT_EQ(moduleSettingKey(region), QStringLiteral("region:choice:eu,us"));
    EXPECT_EQ(moduleSettingKey(limit), QStringLiteral("limit:number"));
    EXPECT_EQ(moduleSettingKey(ModuleSetting{QStringLiteral("on"), ModuleSetting::Type::boolean, {}, false}),
              QStringLiteral("on:bool"));

    // Written out instead of using EXPECT_THROW because the message is checked too. The refusal
    // comes before any write, so no settings file exists afterwards.
    try {
        awaitTask(s.setModuleSetting(token, ModuleSettingValue(QStringLiteral("sk-123"))));
        ADD_FAILURE() << "a secret setting is refused";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "A secret setting is a key of its module: token");
    }
    EXPECT_FALSE(QFile::exists(settingsPath()));

    awaitTask(s.setModuleSetting(region, ModuleSettingValue(QStringLiteral("eu"))));
    awaitTask(s.setModuleSetting(name, ModuleSettingValue(QStringLiteral("  shop  "))));
    // Typed text is parsed: a decimal comma counts, so "2,5" is stored as the number 2.5. The
    // result tells whether the text was accepted; "abc" below gives false and leaves 2.5 in place.
    EXPECT_TRUE(awaitTask(s.enterModuleSettingText(limit, QStringLiteral("2,5"))));
    EXPECT_EQ(*s.current().moduleSettings.find(QStringLiteral("limit:number")), ModuleSettingValue(2.5));
    EXPECT_EQ(*s.current().moduleSettings.find(QStringLiteral("name:text")),
              ModuleSettingValue(QStringLiteral("shop")));
    EXPECT_FALSE(awaitTask(s.enterModuleSettingText(limit, QStringLiteral("abc"))));
    EXPECT_EQ(*s.current().moduleSettings.find(QStringLiteral("limit:number")), ModuleSettingValue(2.5));

    // Changing one setting moves it to the end of the written map.
    awaitTask(s.setModuleSetting(region, ModuleSettingValue(QStringLiteral("us"))));
    const Json written = Json::parse(readAll(settingsPath()).toStdString());
    std::vector<std::string> order;
    // Order can be checked because Json is the ordered variant, which keeps keys as they stand in
    // the file. The settings were entered as region, name, limit; changing region again puts it
    // last.
    for (const auto &item : written["moduleSettings"].items())
        order.push_back(item.key());
    EXPECT_EQ(order, (std::vector<std::string>{"name:text", "limit:number", "region:choice:eu,us"}));

    // The same value again writes nothing; a value outside the options removes it.
    QFile::remove(settingsPath());
    awaitTask(s.setModuleSetting(region, ModuleSettingValue(QStringLiteral("us"))));
    EXPECT_FALSE(QFile::exists(settingsPath()));
    awaitTask(s.setModuleSetting(region, ModuleSettingValue(QStringLiteral("asia"))));
    EXPECT_EQ(s.current().moduleSettings.find(QStringLiteral("region:choice:eu,us")), nullptr);
    EXPECT_TRUE(awaitTask(s.enterModuleSettingText(name, QString())));
    EXPECT_EQ(s.current().moduleSettings.find(QStringLiteral("name:text")), nullptr) << "an empty text removes it";
    // The removals above wrote the file anew, so this searches a real record for the refused
    // secret and not a missing file.
    EXPECT_FALSE(readAll(settingsPath()).contains("sk-123"));
}

// Builds its own store without a switch function, so the built-in switch acts on the translation
// settings. Those are one object for the whole process, hence the reset at both ends.
TEST_F(StoreFixture, TheDefaultLanguageSwitchTakesOnlyTheOfferedLanguages)
{
    auto &texts = texts::TranslationSettings::instance();
    texts.reset();
    auto access = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(prefsPath()));
    SettingsStore s(access, &notices);
    awaitTask(s.applyUiLanguage(QStringLiteral("ru")));
    EXPECT_EQ(texts.currentLanguage(), texts::AppLocale::ru);
    EXPECT_FALSE(texts.followsDevice());
    // Comes after "ru" on purpose: the texts no longer follow the device at that point, so the
    // flag turning true again is the work of this call.
    awaitTask(s.applyUiLanguage(QStringLiteral("de")));
    EXPECT_TRUE(texts.followsDevice()) << "a language that is not offered follows the system";
    awaitTask(s.applyUiLanguage(std::nullopt));
    EXPECT_TRUE(texts.followsDevice());
    texts.reset();
}
