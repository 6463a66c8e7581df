#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <gtest/gtest.h>

using namespace quorvel;

// Deleting a folder sends its ideas to Ideas too: the question names every group the
// apps go back to, in each language.
TEST(ShellTexts, TheDeleteFolderQuestionNamesAllThreeGroups)
{
    const auto ru = texts::makeTranslationTable(texts::AppLocale::ru);
    ASSERT_TRUE(ru);
    for (const texts::Translations *table :
         {&texts::TranslationSettings::instance().englishTable(), static_cast<const texts::Translations *>(ru.get())}) {
        const auto &shell = table->shell();
        const QString body = shell.deleteFolderBody();
        for (const QString &group : {shell.myApps(), shell.competitors(), shell.ideas()})
            EXPECT_TRUE(body.contains(group)) << body.toStdString() << " / " << group.toStdString();
    }
}
