#pragma once

#include <QString>

namespace quorvel {

// The runner's twelve texts. They follow the locale of the app's process, not the
// app's language setting: a terminal speaks the system's language.
struct ConsoleTexts
{
    QString unknownCommand;
    QString missing;
    QString wrongValue;
    QString keywordForm;
    QString phrasesMarket;
    QString meaningForm;
    QString stopping;
    QString errorLabel;
    QString helpHint;
    QString question;
    QString declined;
    QString needsYes;
};

// Russian when the locale name, lower-cased, begins with "ru"; English otherwise.
ConsoleTexts consoleTextsFor(const QString &localeName);
// Of QLocale::system().
ConsoleTexts consoleTexts();

} // namespace quorvel
