#pragma once

// Short texts of counts that rows, badges and card sublines show, in the words of the
// language of the given table.

#include "app/core/records/domain_records.h"

#include <QString>

namespace quorvel {

namespace texts {
class Translations;
}

// x with exactly `digits` fraction digits and the language's decimal sign.
QString formatDecimal(int digits, double x, const texts::Translations &texts);
// The day of the month, a space and the month's short name ("7 Mar"); the key as it
// stands when it is not a day key.
QString dayAndMonthText(const QString &day);
// Below 1000 the number as it is; else one fraction digit of thousands, millions or
// billions followed by the language's suffix of that unit.
QString compactCount(qint64 number, const texts::Translations &texts);
// "★ 4.5": a star rating with one fraction digit.
QString ratingText(double stars, const texts::Translations &texts);
// As compactCount, but from 9.95 of a unit on without a fraction digit: "1.2K", "12K".
QString shortCount(qint64 number, const texts::Translations &texts);
// "12 installs", "1.5K ratings": the installs message when `installs` is set, else the
// ratings one; compact from 1000 on.
QString formatCount(qint64 number, bool installs, const texts::Translations &texts);
// "under 10.0K installs".
QString installsBelowText(qint64 bound, const texts::Translations &texts);
// The size a store gives for an app: its installs bound, else its installs, else its
// ratings count.
QString appSizeText(const AppCard &card, const texts::Translations &texts);

} // namespace quorvel
