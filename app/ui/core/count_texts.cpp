/*
 * Turns counts, ratings, app sizes and day keys into short display texts. Fractions go through
 * formatDecimal, which swaps in the language's decimal sign; compactCount and shortCount pick the
 * unit from the whole number before dividing, and formatCount wraps the compact form in a message.
 * The count functions take their words from the table passed in, while dayAndMonthText reads the
 * current translations itself.
 */
#include "app/ui/core/count_texts.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {
constexpr qint64 thousand = 1000;
constexpr qint64 lastBelowMillion = 999'999;
constexpr qint64 lastBelowBillion = 999'999'999;
} // namespace

QString formatDecimal(int digits, double x, const texts::Translations &texts)
{
    // The 'f' format neither groups digits nor uses an exponent, so the point is the only
    // character to swap.
    return QString::number(x, 'f', digits).replace(QLatin1Char('.'), texts.common().decimalPoint());
}

QString compactCount(qint64 number, const texts::Translations &texts)
{
    const auto &units = texts.units();
    const double x = double(number);
    if (number > lastBelowBillion)
        return formatDecimal(1, x / 1e9, texts) + units.billion();
    if (number > lastBelowMillion)
        return formatDecimal(1, x / 1e6, texts) + units.million();
    if (number < thousand)
        return QString::number(number);
    // Up to 999 999 stays in thousands, so 999 950 reads "1000.0K", not "1.0M".
    return formatDecimal(1, x / 1e3, texts) + units.thousand();
}

QString ratingText(double stars, const texts::Translations &texts)
{
    return QStringLiteral("★ ") + formatDecimal(1, stars, texts);
}

QString shortCount(qint64 number, const texts::Translations &texts)
{
    if (number < thousand)
        return QString::number(number);
    const auto &units = texts.units();
    // The digits depend on the scaled value: 9 940 becomes 9.94 and shows 9.9, while 12 300
    // becomes 12.3 and shows 12.
    const auto scaled = [&](double x, const QString &unit) { return formatDecimal(x < 9.95 ? 1 : 0, x, texts) + unit; };
    const double x = double(number);
    if (number > lastBelowBillion)
        return scaled(x / 1e9, units.billion());
    if (number > lastBelowMillion)
        return scaled(x / 1e6, units.million());
    return scaled(x / 1e3, units.thousand());
}

QString formatCount(qint64 number, bool installs, const texts::Translations &texts)
{
    const auto &units = texts.units();
    if (number < thousand)
        return installs ? units.installsExact({.count = number}) : units.ratingsExact({.count = number});
    const QString compact = compactCount(number, texts);
    return installs ? units.installsLarge({.number = compact}) : units.ratingsLarge({.number = compact});
}

QString installsBelowText(qint64 bound, const texts::Translations &texts)
{
    return texts.units().installsBelow({.number = compactCount(bound, texts)});
}

QString appSizeText(const AppCard &card, const texts::Translations &texts)
{
    // Only the presence of a bound or count is tested, so a stored zero still wins over the
    // ratings.
    if (card.installsBelow)
        return installsBelowText(*card.installsBelow, texts);
    if (card.installs)
        return formatCount(*card.installs, true, texts);
    return formatCount(card.ratings, false, texts);
}

QString dayAndMonthText(const QString &day)
{
    const QStringList parts = day.split('-');
    bool monthOk = false;
    bool dayOk = false;
    // For "2024-03-07" toInt drops the leading zeros, giving month 3 (months[2]) and day 7.
    // Without exactly three parts both flags stay false and the key comes back unchanged.
    const int month = parts.size() == 3 ? parts[1].toInt(&monthOk) : 0;
    const int dayNumber = parts.size() == 3 ? parts[2].toInt(&dayOk) : 0;
    const QStringList months = texts::currentTranslations().common().months();
    if (!monthOk || !dayOk || month < 1 || month > months.size())
        return day;
    return QString::number(dayNumber) + ' ' + months[month - 1];
}

} // namespace quorvel
