/*
 * Turns one app's batch of rank changes into the texts and payload of a desktop notice.
 * buildRankNotice sorts the batch once and derives everything else from that sorted list: the
 * counts in the summary, the detailed lines and the keys in the payload. The helpers keep no
 * state, so the result depends on the batch, the moment and the translations passed in.
 * systemNoticeOf then repacks the finished notice for the shell.
 */
#include "app/keywords/notices/rank_notice_text.h"

#include "app/core/util/text_utils.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

const QString upArrow = QStringLiteral("\u2191");
const QString downArrow = QStringLiteral("\u2193");
constexpr int shownLines = 8;

// Equal places are tested first, so a change with no place on either side has size 0. With one
// side missing the size is 1000000, which puts entries and exits ahead of ordinary moves: 12 to 2
// gives 10, outside to 5 gives 1000000.
int moveSize(const ScanRankChange &change)
{
    if (change.before == change.after)
        return 0;
    if (!change.before || !change.after)
        return 1000000;
    return std::abs(*change.before - *change.after);
}

// The map holds just the kinds that occurred, so a kind that is not found counts as 0.
int countOf(const std::map<RankChangeKind, int> &counts, RankChangeKind kind)
{
    const auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second;
}

// Zero counts are left out: 2 and 1 give "↑2 ↓1", 0 and 1 give "↓1", and 0 and 0 give an empty
// text, which buildRankNotice takes as a sign to drop the group.
QString pairText(int upCount, int downCount)
{
    QStringList parts;
    if (upCount > 0)
        parts << upArrow + QString::number(upCount);
    if (downCount > 0)
        parts << downArrow + QString::number(downCount);
    return parts.join(QLatin1Char(' '));
}

QString placeText(std::optional<int> place, const texts::Translations &texts)
{
    return place ? QString::number(*place) : texts.notices().outside();
}

} // namespace

QString joinSortKey(const QString &first, const QString &second)
{
    return first + QLatin1Char('|') + second;
}

std::vector<ScanRankChange> sortedScanChanges(std::vector<ScanRankChange> changes)
{
    std::stable_sort(changes.begin(), changes.end(), [](const ScanRankChange &a, const ScanRankChange &b) {
        // Kinds rank by their numeric enum value, so reordering the enumerators reorders the lines
        // and changes which ones make the first eight.
        if (a.kind != b.kind)
            return int(a.kind) < int(b.kind);
        const int sizeA = moveSize(a);
        const int sizeB = moveSize(b);
        if (sizeA != sizeB)
            return sizeA > sizeB;
        // The joined key breaks ties, so the order does not hang on how the batch arrived. Changes
        // equal in this too keep their batch order.
        return joinSortKey(a.phrase, a.market) < joinSortKey(b.phrase, b.market);
    });
    return changes;
}

std::map<RankChangeKind, int> countChangesByKind(const std::vector<ScanRankChange> &changes)
{
    std::map<RankChangeKind, int> counts;
    for (const ScanRankChange &change : changes)
        ++counts[change.kind];
    return counts;
}

QString rankChangeLine(const ScanRankChange &change, const texts::Translations &texts)
{
    // The arrow follows the kind, not the two places; a kind not named here gets the down arrow.
    const bool up = change.kind == RankChangeKind::top3In || change.kind == RankChangeKind::top10In ||
        change.kind == RankChangeKind::up;
    return texts.notices().line({.arrow = up ? upArrow : downArrow,
                                 .phrase = change.phrase,
                                 .country = countryDisplayName(change.market),
                                 .before = placeText(change.before, texts),
                                 .after = placeText(change.after, texts)});
}

ScanNotice buildRankNotice(const AppRankChanges &batch, const QDateTime &moment, const texts::Translations &texts)
{
    const std::vector<ScanRankChange> changes = sortedScanChanges(batch.changes);
    const auto counts = countChangesByKind(changes);
    const auto &notices = texts.notices();

    QStringList groups;
    // These counts cover the whole batch, including changes that get no line of their own below.
    const QString top3 = pairText(countOf(counts, RankChangeKind::top3In), countOf(counts, RankChangeKind::top3Out));
    if (!top3.isEmpty())
        groups << notices.top3({.phrases = top3});
    const QString top10 = pairText(countOf(counts, RankChangeKind::top10In), countOf(counts, RankChangeKind::top10Out));
    if (!top10.isEmpty())
        groups << notices.top10({.phrases = top10});
    const QString moves = pairText(countOf(counts, RankChangeKind::up), countOf(counts, RankChangeKind::down));
    if (!moves.isEmpty())
        groups << notices.moves({.phrases = moves});

    QStringList lines;
    for (size_t i = 0; i < changes.size() && i < size_t(shownLines); ++i)
        lines << rankChangeLine(changes[i], texts);
    // With 11 changes there are eight lines and one that counts the other 3; with exactly eight
    // there is no extra line.
    if (changes.size() > size_t(shownLines))
        lines << texts.menuBar().more({.count = int(changes.size()) - shownLines});

    // The keys list every change, not just the eight shown, so a click brings all of them into
    // focus.
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (const ScanRankChange &change : changes)
        keys.push_back(joinSortKey(change.phrase, change.market).toStdString());
    // These three names and their text or list types are what keywordFocusFromPayload requires; a
    // change here needs the same change there.
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["app"] = batch.app.id.toStdString();
    payload["label"] = notices.focus({.time = timeOfDayText(moment)}).toStdString();
    payload["keys"] = std::move(keys);

    return ScanNotice{batch.app.name, groups.join(QStringLiteral(" \u00B7 ")), lines.join(QLatin1Char('\n')),
                      QString::fromStdString(payload.dump())};
}

ScanNotice buildRankNotice(const AppRankChanges &batch, const QDateTime &moment)
{
    return buildRankNotice(batch, moment, texts::currentTranslations());
}

SystemNotice systemNoticeOf(const ScanNotice &notice)
{
    return SystemNotice{notice.title, notice.summary, notice.lines, notice.payload};
}

} // namespace quorvel
