/*
 * Turns short specs into keyword rows and tables, and drives a workspace and its menus the way a
 * user and the event loop would. A test builds a table with pieceTable(), lets the workspace catch
 * up with settle() or spinUntil(), then clicks and reads the open menu. The helpers keep no state
 * of their own.
 */
#pragma once
// Rows and a workspace for the keyword page pieces, each shown alone in a themed window.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

#include <functional>

namespace quorvel::test {

// The defaults describe an unchecked US keyword without numbers, so a test names only what it is
// about.
struct RowSpec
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

inline KeywordRow pieceRow(const RowSpec &spec)
{
    KeywordRow row;
    // “chess” in “us” becomes “chess@us”; two specs with the same phrase and market would share a
    // uid.
    row.keyword.uid = spec.phrase + QLatin1Char('@') + spec.market;
    row.keyword.phrase = spec.phrase;
    row.keyword.marketCode = spec.market;
    row.keyword.brand = spec.brand;
    row.keyword.favorite = spec.favorite;
    row.keyword.muted = spec.muted;
    row.verdict = spec.verdict;
    row.rank = spec.rank;
    row.rankBefore = spec.rankBefore;
    // Days are set only when there is a rank or a verdict to date; volume or difficulty alone
    // leaves the row without them.
    if (spec.rank || spec.rankBefore || spec.verdict != EStance::unchecked) {
        row.day = QStringLiteral("2026-12-30");
        row.dayBefore = QStringLiteral("2026-12-29");
    }
    row.builtIn.volume = spec.volume;
    row.builtIn.difficulty = spec.difficulty;
    return row;
}

// The app's markets are not gathered from the specs: a row in another market needs that market
// passed too.
inline KeywordTable pieceTable(const std::vector<RowSpec> &specs, QStringList markets = {QStringLiteral("us")},
                               EAppKind kind = EAppKind::mine)
{
    KeywordTable table;
    table.app.id = QStringLiteral("app-1");
    table.app.name = QStringLiteral("Recipe Box");
    table.app.kind = kind;
    table.app.markets = std::move(markets);
    for (const RowSpec &spec : specs)
        table.rows.push_back(pieceRow(spec));
    return table;
}

// Queued events go first, so the recount sees their changes; the last pass delivers what the
// recount itself posted.
inline void settle(KeywordWorkspace &workspace)
{
    QCoreApplication::sendPostedEvents();
    QTest::qWait(1);
    workspace.recomputeNow();
    QCoreApplication::processEvents();
}

inline bool spinUntil(const std::function<bool()> &done)
{
    // Up to 400 waits of 5 ms, about two seconds, ending as soon as the condition holds.
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

inline void clickWidget(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The open menu's row whose text is the text, or null.
inline MenuEntryRow *menuRowWithText(QWidget *window, const QString &text)
{
    MenuLayer *menu = MenuLayer::openIn(window);
    if (!menu)
        return nullptr;
    for (MenuEntryRow *row : menu->body()->rows())
        if (row->entry().text == text) {
            // A long menu scrolls: the row is brought into its visible box first.
            menu->body()->scrollArea()->ensureWidgetVisible(row, 0, 0);
            return row;
        }
    return nullptr;
}

// An empty list can also mean that no menu is open.
inline QStringList menuTexts(QWidget *window)
{
    QStringList texts;
    if (MenuLayer *menu = MenuLayer::openIn(window))
        for (MenuEntryRow *row : menu->body()->rows())
            texts << row->entry().text;
    return texts;
}

} // namespace quorvel::test
