#pragma once

// The sample keywords of the intro's pictures: the seven rows of the positions table, in
// the current UI language.

#include "app/core/util/enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct SampleKeyword
{
    int difficulty = 0;
    std::optional<int> rankBefore;
    QList<int> history; // the last ten places, oldest first; empty when none
    QString phrase;
    EStance verdict = EStance::unchecked;
    bool starred = false;
    std::optional<int> rankNow;
    int volume = 0;
};

// Built anew on each call, so the phrases follow the language.
QList<SampleKeyword> sampleKeywords();
// The sample phrase n (1 to 14) in the current language.
QString samplePhrase(int number);

} // namespace quorvel
