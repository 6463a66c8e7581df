#pragma once
// Qt's own texts (the close button's hint, standard buttons) follow the app's language:
// on each change of language the Qt translation of that language is put in force, the
// one before taken away. English needs none.
#include "app/texts/app_locale.h"

#include <QObject>

#include <memory>

class QTranslator;

namespace quorvel {

class QtTexts : public QObject
{
    Q_OBJECT
public:
    explicit QtTexts(QObject *parent = nullptr);
    ~QtTexts() override;

    // Puts the language's Qt translation in force; false when its file is missing (the
    // texts stay English and a diagnostics line says which file).
    bool apply(texts::AppLocale language);
    // Follows the process's language from now on.
    void followTranslationSettings();

private:
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace quorvel
