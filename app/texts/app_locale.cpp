#include "app/texts/app_locale.h"

#include <QRegularExpression>

namespace quorvel::texts {

QString languageCode(AppLocale locale)
{
    switch (locale) {
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::ru:
        return QStringLiteral("ru");
    }
    return QStringLiteral("en");
}

AppLocale matchLocaleParts(QStringView language, std::optional<QStringView> script, std::optional<QStringView> country)
{
    // An app language has neither a script nor a country, so an exact match needs a
    // bare language code; otherwise the language code alone decides.
    const bool bare = !script && !country;
    AppLocale sameLanguage[std::size(appLocales)];
    int found = 0;
    for (AppLocale locale : appLocales) {
        if (languageCode(locale) == language) {
            if (bare)
                return locale;
            sameLanguage[found++] = locale;
        }
    }
    if (found >= 1) {
        // With several candidates and a country, the first whose country matches wins;
        // app languages carry no country, so the first candidate it is.
        return sameLanguage[0];
    }
    // No language matches: the first app language of that country (none have one).
    if (!country)
        return appLocales[0];
    return AppLocale::en;
}

AppLocale localeFromTag(QStringView tag)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?$"));
    const QString subject = tag.toString();
    const QRegularExpressionMatch m = pattern.match(subject);
    if (!m.hasMatch())
        return AppLocale::en;
    std::optional<QStringView> script;
    std::optional<QStringView> country;
    if (m.hasCaptured(2))
        script = m.capturedView(2);
    if (m.hasCaptured(3))
        country = m.capturedView(3);
    return matchLocaleParts(m.capturedView(1), script, country);
}

AppLocale localeFromLanguageCode(QStringView language)
{
    return matchLocaleParts(language);
}

} // namespace quorvel::texts
