/*
 * Turns a target choice into the markets it stands for and into a short label; the label is built
 * from the same market list, so the count it shows matches what an add would use.
 */
#include "app/ui/workspace/keyword_targets.h"

#include "app/keywords/meanings/phrase_languages.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/market_label.h"

namespace quorvel {

QStringList targetMarketsForChoice(KeywordTargetChoice choice, const QString &current, const QStringList &appMarkets,
                                   const QStringList &chosen)
{
    switch (choice) {
    case KeywordTargetChoice::current:
        return {current};
    case KeywordTargetChoice::language:
        return QStringList{current} + marketsSharingLanguage(current, appMarkets);
    case KeywordTargetChoice::all:
        return appMarkets.isEmpty() ? QStringList{current} : appMarkets;
    // Filtering by the app's markets drops those it no longer has and keeps its order: fr and us
    // chosen, with us and de in the app, gives us. If none is left, the current market steps in.
    case KeywordTargetChoice::chosen: {
        QStringList kept;
        for (const QString &code : appMarkets)
            if (chosen.contains(code))
                kept.append(code);
        return kept.isEmpty() ? QStringList{current} : kept;
    }
    }
    return {current};
}

QString targetChoiceLabel(KeywordTargetChoice choice, const QString &current, const QStringList &appMarkets,
                          const QStringList &chosen)
{
    const QStringList markets = targetMarketsForChoice(choice, current, appMarkets, chosen);
    // A single market is shown by name whatever the choice is, for example "all" in an app with
    // one market.
    if (markets.size() == 1)
        return marketFlagAndName(markets.first());
    const auto &texts = texts::currentTranslations();
    const QString count = texts.common().countriesCount({qint64(markets.size())});
    switch (choice) {
    case KeywordTargetChoice::language:
        return texts.keywords().add().labelLanguage({marketLanguageLabel(current), count});
    case KeywordTargetChoice::all:
        return texts.keywords().add().labelAll({count});
    // Left for the chosen list, since "current" gives one market and has returned above.
    default:
        return count;
    }
}

} // namespace quorvel
