/*
 * Works out what a direction's card shows or passes on, from the report and the idea's keyword
 * rows, without keeping any state. A direction holds only ids, so its evidence and competitors are
 * first looked up in the report. Evidence then becomes phrase and market keys, which pick the
 * matching keyword rows.
 */
#include "app/keywords/directions/direction_work.h"

namespace quorvel {

QString evidenceKeyOf(const EvidencePhrase &phrase)
{
    return phrase.phrase + QLatin1Char('|') + phrase.market;
}

std::vector<EvidencePhrase> directionEvidence(const DirectionsReport &report, const IdeaDirection &direction)
{
    std::vector<EvidencePhrase> found;
    // An id the report lacks is skipped, so the result can be shorter than the id list; an id
    // listed twice gives its phrase twice.
    for (const QString &id : direction.evidenceIds)
        for (const EvidencePhrase &phrase : report.evidence)
            if (phrase.id == id) {
                found.push_back(phrase);
                // The first phrase with the id wins, so a duplicate in the report adds nothing.
                break;
            }
    return found;
}

QSet<QString> directionEvidenceKeys(const DirectionsReport &report, const IdeaDirection &direction)
{
    QSet<QString> keys;
    for (const EvidencePhrase &phrase : directionEvidence(report, direction))
        keys.insert(evidenceKeyOf(phrase));
    return keys;
}

std::vector<TrackedKeyword> directionKeywords(const std::vector<KeywordRow> &rows, const DirectionsReport &report,
                                              const IdeaDirection &direction)
{
    const QSet<QString> keys = directionEvidenceKeys(report, direction);
    std::vector<TrackedKeyword> keywords;
    // The key built here must keep the form of evidenceKeyOf, or no row would match. The
    // comparison is exact, including case.
    for (const KeywordRow &row : rows)
        if (keys.contains(row.keyword.phrase + QLatin1Char('|') + row.keyword.marketCode))
            keywords.push_back(trackedKeywordFromRow(row.keyword));
    return keywords;
}

std::vector<AppCard> directionCompetitorCards(const DirectionsReport &report, const IdeaDirection &direction)
{
    std::vector<AppCard> cards;
    for (const QString &id : direction.competitorIds)
        for (const DirectionCompetitor &competitor : report.competitors)
            if (competitor.id == id) {
                cards.push_back(competitor.card);
                break;
            }
    return cards;
}

QString lookCloserSeed(const IdeaDirection &direction)
{
    QStringList parts;
    for (const QString &part : {direction.title, direction.audience})
        if (!part.isEmpty())
            parts.append(part);
    const QString seed = parts.join(QStringLiteral(": "));
    if (seed.size() <= lookCloserSeedLimit)
        return seed;
    // The ellipsis comes on top of the limit: a seed of 250 characters becomes 200 and the
    // ellipsis, 201 in all.
    return seed.left(lookCloserSeedLimit) + QChar(0x2026);
}

QString directionIdeaDescription(const IdeaDirection &direction, const QString &firstBuildHeading)
{
    QStringList lines;
    if (!direction.audience.isEmpty())
        lines.append(direction.audience);
    if (!direction.positioning.isEmpty())
        lines.append(direction.positioning);
    if (!direction.firstBuild.isEmpty()) {
        lines.append(QString());
        lines.append(firstBuildHeading);
        for (const QString &capability : direction.firstBuild)
            lines.append(QStringLiteral("- ") + capability);
    }
    return lines.join(QLatin1Char('\n'));
}

QString measuredToNow(std::optional<qint64> measured, std::optional<qint64> now)
{
    if (!measured)
        return QString(QChar(0x2013));
    QString text = QString::number(*measured);
    // Measured 5 and now 8 gives both numbers around the arrow; 5 and 5, or no value now, gives
    // just 5.
    if (now && *now != *measured)
        text += QStringLiteral(" \u2192 ") + QString::number(*now);
    return text;
}

int directionCardsPerRow(int cards, int width)
{
    if (cards <= 0)
        return 1;
    // There is one gap fewer than cards: three need 3 * 300 + 2 * 12 = 924. At 923 they fall to
    // two a row, and below 612 to one. Four cards at 1000 also stand two a row, as three is tried
    // only when there are three cards.
    if (cards * directionCardWidth + (cards - 1) * directionCardGap <= width)
        return cards;
    return width >= directionCardsTwoFrom ? 2 : 1;
}

} // namespace quorvel
