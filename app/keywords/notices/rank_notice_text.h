#pragma once

#include "app/core/lifecycle/desktop_shell.h"
#include "app/keywords/notices/rank_change_classify.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

// The words of one app's notice after a scan.
struct ScanNotice
{
    QString title; // the app's name
    QString summary; // counts by group: "Top 3: ↑2 ↓1 · Moves: ↑1"
    QString lines; // the first eight changes in full, then a line for the rest
    QString payload; // {"app", "label", "keys"}, handed back when the notice is clicked
};

// "phrase|market".
QString joinSortKey(const QString &first, const QString &second);
// By kind, then the size of the move (largest first, a move from or to outside the
// results largest of all), then "phrase|market".
std::vector<ScanRankChange> sortedScanChanges(std::vector<ScanRankChange> changes);
std::map<RankChangeKind, int> countChangesByKind(const std::vector<ScanRankChange> &changes);
// "↑ phrase (Country): 12 → 2".
QString rankChangeLine(const ScanRankChange &change, const texts::Translations &texts);

// The notice of a batch for the local time `moment`, in the given language.
ScanNotice buildRankNotice(const AppRankChanges &batch, const QDateTime &moment, const texts::Translations &texts);
// The same in the current language.
ScanNotice buildRankNotice(const AppRankChanges &batch, const QDateTime &moment);

// What goes to the runner: the title, the summary and the lines, and the payload.
SystemNotice systemNoticeOf(const ScanNotice &notice);

} // namespace quorvel
