/*
 * Builds the keyword pieces from fixed sample data, with no table behind them: the names are
 * compared in turn. The three public functions must therefore agree on the same strings, and a
 * name that none of the comparisons knows falls through to the history chart, in the states as in
 * the builder. A new piece needs its name in the list and a branch in both other functions.
 */
#include "tests/app/ui/gallery/keyword_gallery.h"

#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/copy_keywords_dialog.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/market_check_list.h"
#include "app/ui/keywords/phrase_history_dialog.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/keywords/task_state_icon.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The pieces come without a parent; adding them to the layout makes the holder their owner.
// Centring them vertically lets each keep its own height, where the layout would otherwise stretch
// the small ones to the tallest.
QWidget *rowOf(const QList<QWidget *> &pieces)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setSpacing(12);
    row->addStretch();
    for (QWidget *piece : pieces)
        row->addWidget(piece, 0, Qt::AlignVCenter);
    row->addStretch();
    return holder;
}

TaskRecord taskOf(ETaskState state, int done, int total, bool held)
{
    TaskRecord task;
    task.state = state;
    task.done = done;
    task.total = total;
    if (held)
        task.retryAfter = QDateTime::fromMSecsSinceEpoch(9'000'000);
    return task;
}

} // namespace

QStringList keywordGalleryPieces()
{
    return {QStringLiteral("keyword-controls"), QStringLiteral("keyword-cells"), QStringLiteral("history-sparkline"),
            QStringLiteral("keyword-headers"),  QStringLiteral("market-checks"), QStringLiteral("copy-keywords"),
            QStringLiteral("phrase-history")};
}

QStringList keywordGalleryStates(const QString &piece)
{
    if (piece == QLatin1String("keyword-controls"))
        return {QStringLiteral("all")};
    if (piece == QLatin1String("keyword-cells") || piece == QLatin1String("keyword-headers") ||
        piece == QLatin1String("market-checks"))
        return {QStringLiteral("all")};
    if (piece == QLatin1String("copy-keywords"))
        return {QStringLiteral("apps"), QStringLiteral("no-app")};
    if (piece == QLatin1String("phrase-history"))
        return {QStringLiteral("app"), QStringLiteral("idea")};
    // What is left is the history chart, the one piece without a comparison of its own.
    return {QStringLiteral("volume"), QStringLiteral("rank-one-day"), QStringLiteral("no-place")};
}

QWidget *buildKeywordGalleryPiece(const QString &piece, const QString &state)
{
    if (piece == QLatin1String("keyword-controls")) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        const auto noop = [] {};
        // The same box with true, with no value, with false, and with false but no handler to
        // call.
        layout->addWidget(rowOf({new PickBox(true, noop), new PickBox(std::nullopt, noop), new PickBox(false, noop),
                                 new PickBox(false, nullptr)}));
        layout->addWidget(rowOf({new FavoriteStar(true, noop), new FavoriteStar(std::nullopt, noop),
                                 new FavoriteStar(false, noop), new PhraseCopyButton(true, noop)}));
        // Queued with nothing done, running at 1 of 4, running with a total of 0 so that there is
        // no share to work out, and stopped at 2 of 4 until its retry time.
        layout->addWidget(rowOf({new TaskStateIcon(taskOf(ETaskState::queued, 0, 4, false)),
                                 new TaskStateIcon(taskOf(ETaskState::running, 1, 4, false)),
                                 new TaskStateIcon(taskOf(ETaskState::running, 0, 0, false)),
                                 new TaskStateIcon(taskOf(ETaskState::running, 2, 4, true))}));
        return column;
    }
    if (piece == QLatin1String("keyword-cells")) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(rowOf({new MarketLabel(QStringLiteral("us")), new MarketLabel(QStringLiteral("gp-jp")),
                                 new VerdictChip(EStance::target, false), new VerdictChip(EStance::dead, false)}));
        // Covers both numbers present, just the first, and neither.
        layout->addWidget(rowOf({new NumberCell(40, 61, false), new NumberCell(80, std::nullopt, true),
                                 new NumberCell(std::nullopt, std::nullopt, false)}));
        // Two plain moves, up and down, then the two named constants that stand in the place of a
        // number of positions.
        layout->addWidget(rowOf({new RankChangeCell(12, 12), new RankChangeCell(-3, 12),
                                 new RankChangeCell(rankEntered, 12), new RankChangeCell(rankDropped, 12)}));
        return column;
    }
    if (piece == QLatin1String("keyword-headers")) {
        // The sorted column shows its arrow; the workspace lives with the row.
        auto *holder = new QWidget;
        auto *workspace = new KeywordWorkspace(holder);
        // Set before the header cells are made, so they find the sort in place when they are built
        // from the workspace.
        workspace->setKeywordSort(KeywordColumn::rank);
        auto *row = new QHBoxLayout(holder);
        row->addWidget(keywordHeaderCell(*workspace, QStringLiteral("Keyword"), KeywordColumn::keyword, {}, false));
        row->addWidget(keywordHeaderCell(*workspace, QStringLiteral("Rank"), KeywordColumn::rank, {}, true, 70));
        row->addWidget(keywordHeaderCell(*workspace, numberColumnLabel(NumberKind::volume, QStringLiteral("AS")),
                                         KeywordColumn::volume, {}, true, 110));
        return holder;
    }
    // Three rows: one allowed and named in the second list, one allowed but not named there, and
    // one refused with its reason.
    if (piece == QLatin1String("market-checks"))
        return new MarketCheckList({{QStringLiteral("gb"), true, {}},
                                    {QStringLiteral("gp-us"), true, {}},
                                    {QStringLiteral("de"), false, QStringLiteral("Another language needs an AI")}},
                                   {QStringLiteral("gb")});
    if (piece == QLatin1String("copy-keywords")) {
        TrackedKeyword keyword;
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = QStringLiteral("budget app");
        auto *body = new CopyKeywordsBody({keyword});
        TrackedApp app;
        app.name = QStringLiteral("Pocket Plan");
        app.markets = {QStringLiteral("gp-us"), QStringLiteral("gp-de")};
        // The body is told its candidates in both states. "no-app" passes an empty list, which
        // says that there are none, where leaving the call out would say nothing.
        body->setCandidates(state == QLatin1String("apps") ? std::vector<TrackedApp>{app} : std::vector<TrackedApp>{});
        return body;
    }
    if (piece == QLatin1String("phrase-history")) {
        KeywordRow row;
        row.keyword.uid = QStringLiteral("k");
        row.keyword.phrase = QStringLiteral("meal planner");
        row.keyword.marketCode = QStringLiteral("jp");
        const std::vector<HistoryPoint> points = {{QStringLiteral("2026-03-05"), 8, 38, 30},
                                                  {QStringLiteral("2026-03-06"), 5, 41, 31},
                                                  {QStringLiteral("2026-03-07"), 3, 47, 33}};
        // The points are captured by value, because the loader belongs to the widget and can be
        // called after this function has returned.
        return new PhraseHistoryBody(row, state == QLatin1String("idea"), std::nullopt,
                                     [points](KeywordRow) -> QCoro::Task<std::optional<std::vector<HistoryPoint>>> {
                                         // A local lives in the coroutine's own frame, while the
                                         // captured vector belongs to the lambda. Nothing is
                                         // awaited, so the answer is ready as soon as the loader
                                         // is called.
                                         std::vector<HistoryPoint> copy = points;
                                         co_return copy;
                                     });
    }
    // One list serves two states. For the volume it has a gap on the third day, between 41.6 and
    // 47; for the rank it has no value on any day, which is what "no-place" shows.
    const std::vector<HistoryPoint> days = {
        {QStringLiteral("2026-03-05"), std::nullopt, 38, 30},
        {QStringLiteral("2026-03-06"), std::nullopt, 41.6, 31},
        {QStringLiteral("2026-03-07"), std::nullopt, std::nullopt, 33},
        {QStringLiteral("2026-03-08"), std::nullopt, 47, 34},
    };
    // A single day gives one point and no second one to draw a line to.
    if (state == QLatin1String("rank-one-day"))
        return new HistorySparkline({{QStringLiteral("2026-03-05"), 3.4, std::nullopt, std::nullopt}},
                                    HistoryMetric::rank, false);
    return new HistorySparkline(days, state == QLatin1String("no-place") ? HistoryMetric::rank : HistoryMetric::volume,
                                false);
}

} // namespace quorvel
