/*
 * Turns a few chosen fields into keyword rows and tables, and drives workspaces and widgets until
 * queued work is done. fixtureTable passes its RowFields through fixtureRow, so a table's rows and
 * a row built alone agree for the same fields. settle recomputes at once, while spinUntil polls
 * for a result that comes at an unknown moment.
 */
#pragma once
// Rows and a workspace for the parts of the keyword page, each shown alone in a themed window.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "tests/app/ui/controls/menu_probes.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace quorvel::test {

struct RowFields
{
    QString phrase;
    QString market = QStringLiteral("us");
    EStance verdict = EStance::unchecked;
    std::optional<int> rank;
    std::optional<int> rankBefore;
    std::optional<int> volume;
    std::optional<int> difficulty;
    bool brand = false;
    bool favorite = false;
    bool muted = false;
};

inline KeywordRow fixtureRow(const RowFields &fields)
{
    KeywordRow row;
    // A phrase in two markets gets two uids, such as pasta@us and pasta@jp; the same pair given
    // twice gets the same one.
    row.keyword.uid = fields.phrase + QLatin1Char('@') + fields.market;
    row.keyword.phrase = fields.phrase;
    row.keyword.marketCode = fields.market;
    row.keyword.brand = fields.brand;
    row.keyword.favorite = fields.favorite;
    row.keyword.muted = fields.muted;
    row.verdict = fields.verdict;
    row.editSearch().rank = fields.rank;
    row.editSearch().rankBefore = fields.rankBefore;
    // A row with only volume or difficulty gets no search days; a rank, an earlier rank or a
    // verdict brings both.
    if (fields.rank || fields.rankBefore || fields.verdict != EStance::unchecked) {
        row.editSearch().day = QStringLiteral("2026-12-30");
        row.editSearch().dayBefore = QStringLiteral("2026-12-29");
    }
    row.builtIn.volume = fields.volume;
    row.builtIn.difficulty = fields.difficulty;
    return row;
}

inline KeywordTable fixtureTable(const std::vector<RowFields> &rows, QStringList markets = {QStringLiteral("us")},
                                 EAppKind kind = EAppKind::mine)
{
    KeywordTable table;
    table.app.id = QStringLiteral("app-1");
    table.app.name = QStringLiteral("Recipe Box");
    table.app.kind = kind;
    table.app.markets = std::move(markets);
    for (const RowFields &fields : rows)
        table.rows.push_back(fixtureRow(fields));
    return table;
}

inline void settle(KeywordWorkspace &workspace)
{
    // Events already queued go in before the recompute, and those it posts are handled before
    // returning.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(1);
    workspace.recomputeNow();
    QCoreApplication::processEvents();
}

inline bool spinUntil(const std::function<bool()> &done)
{
    // Gives up after 400 waits of 5 ms, about two seconds; done is asked once more for the result,
    // so it must bear repeated calls.
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

inline void clickWidget(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace quorvel::test
