// Switching the app to Russian: the Russian table is made once, on the first switch, and a
// live screen under the provider changes its texts both ways.

#include "app/ui/shared/translation_provider.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel::texts;
using namespace Qt::StringLiterals;

namespace {

// TranslationSettings::instance() is one object shared by the whole process, so a language set or
// a table made in one test would still be there in the next. Resetting before and after each test
// lets the first one expect no Russian table and English texts whatever ran earlier.
class RussianSwitch : public ::testing::Test
{
protected:
    void SetUp() override { settings().reset(); }
    void TearDown() override { settings().reset(); }
    static TranslationSettings &settings() { return TranslationSettings::instance(); }
};

} // namespace

TEST_F(RussianSwitch, TextsFollowTheLanguageAndTheTableIsMadeOnce)
{
    EXPECT_EQ(settings().table(AppLocale::ru), nullptr);
    EXPECT_EQ(currentTranslations().common().cancel(), u"Cancel"_s);

    // The switch is a coroutine, so waitFor runs the event loop until it ends; the value it gives
    // back is the language now in force.
    EXPECT_EQ(QCoro::waitFor(settings().setAppLanguage(AppLocale::ru)), AppLocale::ru);
    const Translations *russian = settings().table(AppLocale::ru);
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(currentAppLanguage(), AppLocale::ru);
    EXPECT_EQ(&currentTranslations(), russian);
    EXPECT_EQ(currentTranslations().common().cancel(), u"Отмена"_s);
    EXPECT_EQ(currentTranslations().workspace().tabs().keywords(), u"Ключи"_s);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::en));
    EXPECT_EQ(currentTranslations().common().cancel(), u"Cancel"_s);
    // This switch goes in by the setting's string instead of the enum. Getting the same pointer
    // back shows that the trip through English kept the first table. With 3 the message takes the
    // form "ключа".
    QCoro::waitFor(settings().applyLanguageSetting(u"ru"_s));
    EXPECT_EQ(settings().table(AppLocale::ru), russian);
    EXPECT_EQ(currentTranslations().common().keywordsCount({.count = 3}), u"3 ключа"_s);
}

TEST_F(RussianSwitch, ALiveScreenSwitchesToRussianAndBack)
{
    TranslationProvider provider;
    // QPointer turns null when its label is deleted, so ASSERT_TRUE(title) after a switch guards
    // the reads below it. The builder assigns both pointers whenever it runs, which lets them
    // follow a rebuilt screen.
    QPointer<QLabel> title;
    QPointer<QLabel> count;
    provider.setContentBuilder([&](const Translations &texts) {
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        title = new QLabel(texts.keywords().empty().title());
        count = new QLabel(texts.keywords().actions().picked({.count = 21}));
        layout->addWidget(title);
        layout->addWidget(count);
        return screen;
    });
    provider.show();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"No keywords yet"_s);
    EXPECT_EQ(count->text(), u"21 keywords picked"_s);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::ru));
    ASSERT_TRUE(title);
    EXPECT_EQ(provider.language(), AppLocale::ru);
    EXPECT_EQ(title->text(), u"Ключей пока нет"_s);
    // The Russian message puts the number after a colon, so 21 needs no agreeing noun form, unlike
    // the English "21 keywords picked".
    EXPECT_EQ(count->text(), u"Выбрано: 21"_s);

    QCoro::waitFor(settings().setAppLanguage(AppLocale::en));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"No keywords yet"_s);
}
