/*
 * Builds the catalog's errors from translated texts. Each function fetches the texts anew when
 * called, so an error carries the language of the moment it was made and keeps it afterwards. The
 * text travels as a std::string inside the error.
 */
#include "app/sources/catalog/catalog_errors.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QLocale>

namespace quorvel {

namespace {

const texts::CatalogErrorsTexts &errorTexts()
{
    return texts::currentTranslations().catalog().errors();
}

CatalogError errorOf(const QString &text)
{
    return CatalogError(text.toStdString());
}

} // namespace

CatalogError catalogOffline(const QString &error)
{
    return errorOf(errorTexts().offline({.error = error}));
}

CatalogError catalogStatus(int status)
{
    return errorOf(errorTexts().status({.status = QString::number(status)}));
}

CatalogError catalogUnreadable()
{
    return errorOf(errorTexts().unreadable());
}

CatalogError catalogNotFound(const QString &repository)
{
    return errorOf(errorTexts().notFound({.repository = repository}));
}

CatalogError catalogLimited(const std::optional<QDateTime> &reset)
{
    // A missing or unreadable reset time gives the general text instead of one with an empty time.
    if (!reset || !reset->isValid())
        return errorOf(errorTexts().limited());
    const QString time = QLocale().toString(reset->toLocalTime().time(), QLocale::ShortFormat);
    return errorOf(errorTexts().limitedUntil({.time = time}));
}

CatalogError catalogTooBig(qint64 capBytes)
{
    // Rounds the cap up to whole units of 2^20 bytes: 1572864 bytes, one and a half units, read as
    // 2, and exactly 1048576 as 1.
    return errorOf(errorTexts().tooBig({.megabytes = QString::number((capBytes + (1 << 20) - 1) >> 20)}));
}

} // namespace quorvel
