/*
 * Supplies the intro's sample rows and phrases, reading the texts from the current translations at
 * each call. samplePhrase() turns a number into a phrase, and sampleKeywords() uses it to fill its
 * rows. The scene with the keyword map finds a row's point by comparing these phrases, so both
 * lists have to take them from samplePhrase().
 */
#include "app/ui/onboarding/intro/sample_keywords.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

// A number outside 1 to 14 gives an empty string.
QString samplePhrase(int number)
{
    const auto &sample = texts::currentTranslations().onboarding().sample();
    switch (number) {
    case 1:
        return sample.phrase1();
    case 2:
        return sample.phrase2();
    case 3:
        return sample.phrase3();
    case 4:
        return sample.phrase4();
    case 5:
        return sample.phrase5();
    case 6:
        return sample.phrase6();
    case 7:
        return sample.phrase7();
    case 8:
        return sample.phrase8();
    case 9:
        return sample.phrase9();
    case 10:
        return sample.phrase10();
    case 11:
        return sample.phrase11();
    case 12:
        return sample.phrase12();
    case 13:
        return sample.phrase13();
    case 14:
        return sample.phrase14();
    default:
        return {};
    }
}

// Where a row has a history, its last entry equals the rank now: the first row's ends in 4 and its
// rankNow is 4. The unranked row leaves both ranks and the history empty.
QList<SampleKeyword> sampleKeywords()
{
    // The rows carry the phrases of the sweet-spot map's points 1 to 5, 8 and 13.
    return {
        {18, 12, {15, 14, 14, 12, 12, 10, 9, 7, 5, 4}, samplePhrase(1), EStance::push, true, 4, 62},
        {27, 14, {19, 18, 16, 16, 15, 14, 14, 13, 12, 11}, samplePhrase(2), EStance::push, true, 11, 55},
        {31, 23, {20, 21, 21, 23, 22, 24, 25, 25, 26, 27}, samplePhrase(3), EStance::target, false, 27, 38},
        {12, 6, {9, 8, 8, 7, 6, 6, 5, 4, 4, 3}, samplePhrase(4), EStance::hold, false, 3, 33},
        {39, 18, {22, 21, 20, 18, 17, 16, 15, 14, 13, 12}, samplePhrase(5), EStance::push, false, 12, 47},
        {78, std::nullopt, {}, samplePhrase(8), EStance::hard, false, std::nullopt, 86},
        {72, 31, {34, 33, 33, 32, 32, 31, 30, 30, 29, 29}, samplePhrase(13), EStance::maybe, false, 29, 18},
    };
}

} // namespace quorvel
