// The current language: applying the setting, following the platform, switching while
// the app runs, and the screens under a provider rebuilding with the new texts.

#include "app/ui/shared/translation_provider.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "pseudo_table.h"
#include "tests/support/test_support.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel::texts;

namespace {

// Opens the door for a table that is being loaded.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // Emitting this resumes a makeTable call that is waiting on the gate, which lets a test decide
    // when a load ends.
    void opened();
};

// The tests share one settings singleton, so the fixture resets it before and after each of them.
// The device language and the table loader are replaced, and the result does not depend on the
// machine's own language.
class LanguageSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings().reset();
        // Both lambdas capture the fixture, so they must not be called once it is gone.
        settings().setTableFactory([this](AppLocale locale) { return makeTable(locale); });
        // The member is read at the time of the call, so a test can change the device language
        // after set-up.
        settings().setDeviceLocale([this] { return m_device; });
    }
    void TearDown() override { settings().reset(); }

    static TranslationSettings &settings() { return TranslationSettings::instance(); }

    // Stands in for the loading of a table. Russian comes from pseudo data whose texts carry a
    // "[ru]" mark, which makes a switch visible, and other languages get their normal table.
    QCoro::Task<std::unique_ptr<Translations>> makeTable(AppLocale locale)
    {
        // Counted before the wait, so a load still held at the gate is already included.
        ++m_made;
        // Without a gate the coroutine does not suspend here and the table is made at once.
        if (m_gate)
            co_await qCoro(m_gate, &Gate::opened);
        if (locale == AppLocale::ru)
            co_return std::make_unique<Translations>(AppLocale::ru, quorvel::test::pseudoRussianTableData());
        co_return makeTranslationTable(locale);
    }

    QLocale m_device = QLocale(QLocale::English, QLocale::UnitedStates);
    // Not owned. It points to a gate that lives in the test's own body.
    Gate *m_gate = nullptr;
    int m_made = 0;
};

// A label that takes its text from the provider above it and keeps it current.
class LiveLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Asking for the texts also has an effect: it puts the label among the widgets that are told
    // about a language change.
    void refresh() { setText(uiTextsOf(this).common().cancel()); }
    int changes = 0;

protected:
    // Counts the event and fetches the texts again, then passes the event on so that QLabel still
    // handles it.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            refresh();
        }
        QLabel::changeEvent(event);
    }
};

} // namespace

TEST_F(LanguageSwitch, EnglishBeforeAnyLanguageIsApplied)
{
    EXPECT_FALSE(settings().isLanguageApplied());
    EXPECT_EQ(currentAppLanguage(), AppLocale::en);
    // Compares addresses: the current table must be the English table itself, not an equal one.
    EXPECT_EQ(&currentTranslations(), &settings().englishTable());
    EXPECT_EQ(currentTranslations().common().cancel(), QStringLiteral("Cancel"));
}

// Only the exact codes "ru" and "en" fix the language. No setting, an empty one, an unsupported
// "de" or a capital "RU" all follow the device.
TEST_F(LanguageSwitch, AppliesTheLanguageSetting)
{
    struct Case
    {
        std::optional<QString> setting;
        QLocale device;
        AppLocale language;
        bool followsDevice;
    };
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // In the last row the device is English, so a lookup that ignored case would give Russian and
    // fail.
    const Case cases[] = {
        {std::nullopt, russian, AppLocale::ru, true},          {std::nullopt, english, AppLocale::en, true},
        {QStringLiteral("de"), russian, AppLocale::ru, true},  {QString(), russian, AppLocale::ru, true},
        {QStringLiteral("ru"), english, AppLocale::ru, false}, {QStringLiteral("en"), russian, AppLocale::en, false},
        {QStringLiteral("RU"), english, AppLocale::en, true},
    };
    for (const Case &c : cases) {
        // Set before the setting is applied, since following the device reads it then. The
        // settings are not reset between rows, so each row also switches away from the state the
        // row before it left.
        m_device = c.device;
        const AppLocale got = QCoro::waitFor(settings().applyLanguageSetting(c.setting));
        EXPECT_EQ(got, c.language) << c.setting.value_or("<none>").toStdString();
        EXPECT_EQ(currentAppLanguage(), c.language);
        EXPECT_EQ(currentTranslations().locale(), c.language);
        EXPECT_EQ(settings().followsDevice(), c.followsDevice);
    }
}

// A language chosen outright stays when the platform changes, and only an absent setting makes the
// application follow.
TEST_F(LanguageSwitch, FollowsThePlatformOnlyWhenAsked)
{
    const QList<QLocale> russian = {QLocale(QLocale::Russian, QLocale::Russia)};
    QCoro::waitFor(settings().setAppLanguage(AppLocale::en));
    QCoro::waitFor(settings().platformLocalesChanged(russian));
    EXPECT_EQ(currentAppLanguage(), AppLocale::en);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    QCoro::waitFor(settings().platformLocalesChanged({QLocale(QLocale::German)}));
    EXPECT_EQ(currentAppLanguage(), AppLocale::ru);

    // The device is still English here, so this both leaves Russian and starts following.
    QCoro::waitFor(settings().applyLanguageSetting(std::nullopt));
    EXPECT_EQ(currentAppLanguage(), AppLocale::en);
    // The language comes from the list passed in, because the fixture's device is still English.
    QCoro::waitFor(settings().platformLocalesChanged(russian));
    EXPECT_EQ(currentAppLanguage(), AppLocale::ru);
    EXPECT_TRUE(settings().followsDevice());
    // An empty list leads to English but does not end the following.
    QCoro::waitFor(settings().platformLocalesChanged({}));
    EXPECT_EQ(currentAppLanguage(), AppLocale::en);
    EXPECT_TRUE(settings().followsDevice());
}

// Holds the Russian table at the gate to look at the time in between: the language has already
// changed while the texts are still English.
TEST_F(LanguageSwitch, EnglishWhileTheNewTableLoadsAndLoadsItOnce)
{
    Gate gate;
    m_gate = &gate;
    bool firstDone = false, secondDone = false;
    // The lambda needs a name and must live until its coroutine ends, because the coroutine reads
    // its captures through the lambda object.
    auto first = [&]() -> QCoro::Task<> {
        co_await settings().setAppLanguage(AppLocale::ru);
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<> {
        co_await settings().setAppLanguage(AppLocale::ru);
        secondDone = true;
    };
    // The task runs at once up to the gate, so the loading state can be checked on the next line
    // without an event loop.
    auto a = first();
    EXPECT_TRUE(settings().isLoading(AppLocale::ru));
    auto b = second();
    // The second request finds the language loading and goes on without waiting.
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(currentAppLanguage(), AppLocale::ru);
    EXPECT_EQ(&currentTranslations(), &settings().englishTable());
    EXPECT_FALSE(firstDone);
    emit gate.opened();
    // Runs the event loop until the waiting coroutine has resumed and finished.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return firstDone; }));
    // Two requests were made, but the loader was called once.
    EXPECT_EQ(m_made, 1);
    EXPECT_FALSE(settings().isLoading(AppLocale::ru));
    EXPECT_EQ(currentTranslations().locale(), AppLocale::ru);
    EXPECT_EQ(currentTranslations().common().cancel(), QStringLiteral("[ru] Cancel"));
    // Russian plural forms of the Russian table.
    EXPECT_EQ(currentTranslations().common().keywordsCount({.count = 22}), QStringLiteral("[ru few] 22 keywords"));
    // In Russian 21 takes the singular form because it ends in 1 and not in 11, where English
    // would use the plural.
    EXPECT_EQ(currentTranslations().common().keywordsCount({.count = 21}), QStringLiteral("[ru one] 21 keyword"));
    EXPECT_EQ(currentTranslations().common().keywordsCount({.count = 0}), QStringLiteral("[ru other] 0 keywords"));
}

// A provider with a content builder makes its screen anew on each real change of language, so the
// widgets need not update themselves.
TEST_F(LanguageSwitch, RebuildsTheScreensUnderTheProvider)
{
    TranslationProvider provider;
    int builds = 0;
    // Becomes null when the label is deleted, so the checks after a switch prove that a live label
    // is there.
    QPointer<LiveLabel> label;
    provider.setContentBuilder([&](const Translations &texts) {
        ++builds;
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        label = new LiveLabel(texts.common().cancel());
        layout->addWidget(label);
        return screen;
    });
    provider.show();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(uiTextsOf(label).locale(), AppLocale::en);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    ASSERT_TRUE(label);
    // One build came from the first showing and one from the switch.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(label->text(), QStringLiteral("[ru] Cancel"));
    EXPECT_EQ(provider.language(), AppLocale::ru);
    EXPECT_EQ(translationsStateOf(label).language, AppLocale::ru);

    // The same language again rebuilds nothing.
    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    EXPECT_EQ(builds, 2);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::en));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));
}

// Without a content builder nothing is rebuilt, and the widgets that once read their texts are
// sent a LanguageChange event instead.
TEST_F(LanguageSwitch, TellsWidgetsThatAskedForTexts)
{
    TranslationProvider provider;
    auto *label = new LiveLabel(&provider);
    label->refresh();
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));
    auto *other = new LiveLabel(&provider); // never asked: not told
    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    EXPECT_EQ(label->text(), QStringLiteral("[ru] Cancel"));
    // One switch sends one event, although the label asks for its texts again while handling it.
    EXPECT_EQ(label->changes, 1);
    EXPECT_EQ(other->changes, 0);
}

// Both providers exist before one is deleted, so the switch must pass over the deleted one and
// still reach the other.
TEST_F(LanguageSwitch, SkipsProvidersThatAreGone)
{
    auto *gone = new TranslationProvider;
    TranslationProvider staying;
    delete gone;
    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    EXPECT_EQ(staying.language(), AppLocale::ru);
}

// Texts are looked up through the parents, so a widget without a provider above it gets an
// exception and not a silent fallback to English.
TEST_F(LanguageSwitch, ReadingTextsWithoutAProviderIsAnError)
{
    QWidget orphan;
    EXPECT_THROW(uiTextsOf(&orphan), std::logic_error);
}

#include "language_switch_test.moc"
