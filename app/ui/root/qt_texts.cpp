/*
 * Keeps at most one Qt translator installed, the one for the app's current language. A change of
 * language first removes the old translator, then loads and installs the new one.
 */
#include "app/ui/root/qt_texts.h"

#include "app/texts/translation_settings.h"
#include "platform/diagnostics/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel {

QtTexts::QtTexts(QObject *parent) : QObject(parent) {}

QtTexts::~QtTexts()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

bool QtTexts::apply(texts::AppLocale language)
{
    // Removed before the new file is tried, so a failed load leaves English and not the previous
    // language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (language == texts::AppLocale::en)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A language code of "de" gives the name "qtbase_de".
    const QString name = QStringLiteral("qtbase_") + texts::languageCode(language);
    if (!translator->load(name, folder)) {
        logEvent("Texts",
                 "No Qt translation " + name.toStdString() + " in " + folder.toStdString() +
                     "; Qt's own texts stay English");
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Installing does not take ownership, so the translator is kept here; a set m_translator is
    // thus one that was loaded and installed.
    m_translator = std::move(translator);
    return true;
}

void QtTexts::followTranslationSettings()
{
    texts::TranslationSettings &settings = texts::TranslationSettings::instance();
    connect(&settings, &texts::TranslationSettings::languageChanged, this,
            [this](texts::AppLocale language) { apply(language); });
    // The signal tells only of later changes, so the present language is applied once by hand.
    apply(settings.currentLanguage());
}

} // namespace quorvel
