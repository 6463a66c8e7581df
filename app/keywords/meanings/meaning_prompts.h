#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// A phrase to explain, with the English name of the language it is written in.
struct PhraseToExplain
{
    QString phrase;
    QString languageName;
};

// Asks what each phrase means in the named language (schema "meanings").
AiJsonRequest buildMeaningsPrompt(const QString &meaningLanguageName, const std::vector<PhraseToExplain> &phrases);

// Asks for the phrases people in the target market type for the same things as the
// phrases tracked in the source market, each with its meaning (schema "adapted").
AiJsonRequest buildAdaptedPrompt(const TrackedApp &app, const Market &source, const QString &meaningLanguageName,
                                 const QStringList &phrases, const Market &target);

} // namespace quorvel
