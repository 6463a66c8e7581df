// The heavy user's list with a file source's two columns beside the keyword detail panel, at
// 1280 × 800 and on a page as narrow as the window's sidebar leaves it: every column at its
// least width, the sideways scroll showing whole columns only wherever it stops, and a notice
// kept clear of the panel.
#include "app/core/controllers/settings_controller.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/ui/controls/notice_bar.h"
#include "app/ui/controls/notice_host.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/app/ui/workspace/heavy_page_world.h"
#include "tests/support/await_task.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

// The table's part the sideways scroll shows, in the table's coordinates.
QRect shownPart(KeywordTableView *table)
{
    return QRect(QPoint(table->sidewaysArea()->horizontalScrollBar()->value(), 0),
                 table->sidewaysArea()->viewport()->size());
}

// The header cells and the cells of the lines in view, each whole in the part the sideways
// scroll shows or wholly out of it across; the ones cut, by their place in the table.
QStringList cutCells(KeywordTableView *table)
{
    QWidget *content = table->sidewaysArea()->widget();
    const QRect shown = shownPart(table);
    QList<QWidget *> cells;
    for (SortableHeader *header : content->findChildren<SortableHeader *>())
        if (header->isVisible())
            cells << header;
    for (KeywordTableLine *line : table->lines())
        if (line->isVisible() && line->entry().row)
            for (QWidget *cell : line->cells())
                cells << cell;
    QStringList cut;
    for (QWidget *cell : std::as_const(cells)) {
        // Across only: a line may run past the list's lower edge.
        const QRect box(cell->mapTo(content, QPoint()), cell->size());
        const bool inSight = box.left() <= shown.right() && box.right() >= shown.left();
        if (inSight && (box.left() < shown.left() || box.right() > shown.right()))
            cut << QStringLiteral("%1..%2 of %3..%4")
                       .arg(box.left())
                       .arg(box.right())
                       .arg(shown.left())
                       .arg(shown.right());
    }
    return cut;
}

// The heavy user's first app with a file source's two columns, at the width, the first line
// pressed so the detail panel shows beside the list.
bool openBesideThePanel(HeavyPageWorld &p, int width, NoticeHost *&notices)
{
    auto &settings = p.w.container->resolve<SettingsStore>();
    AppSettings withSource = settings.current();
    withSource.numberFiles.push_back({seed::seededModule, QStringLiteral("Volumes"), NumberSourceKind::file});
    awaitTask(settings.saveSettings(withSource));
    if (!spinUntil([&] { return p.w.container->resolve<SettingsController>().settings().value() == withSource; }))
        return false;
    notices = new NoticeHost(&p.w.container->resolve<NoticeService>(), p.window.widget());
    if (!p.open(QSize(width, 800)) || !spinUntil([&] { return p.controller->keywords().numberColumns().size() == 2; }))
        return false;
    p.settle();
    if (!spinUntil([&] { return p.keywords()->table() && !p.keywords()->table()->lines().isEmpty(); }))
        return false;
    clickInWindow(p.keywords()->table()->lines().first());
    if (!spinUntil([&] { return qobject_cast<KeywordDetailPanel *>(p.keywords()->detailPanel()); }))
        return false;
    p.settle();
    return p.keywords()->table() != nullptr;
}

} // namespace

TEST(NarrowPage, BesideTheDetailPanelEveryColumnHasItsWidthAndNoneShowsCut)
{
    for (const int width : {1280, 1020}) {
        SCOPED_TRACE(width);
        HeavyPageWorld p;
        NoticeHost *notices = nullptr;
        ASSERT_TRUE(openBesideThePanel(p, width, notices));
        KeywordTableView *table = p.keywords()->table();
        ASSERT_NE(table, nullptr);

        // Each shown column at least its least width.
        const std::shared_ptr<const KeywordListColumns> columns = p.keywords()->shownColumns();
        ASSERT_NE(columns, nullptr);
        EXPECT_GE(columns->rankWidth(), 62);
        EXPECT_GE(columns->moveWidth(), 54);
        EXPECT_GE(columns->numbers().volume, 86);
        EXPECT_GE(columns->numbers().difficulty, 86);
        ASSERT_EQ(columns->numbers().extras.size(), 2u);
        for (const NumberColumnWidths::Extra &extra : columns->numbers().extras)
            EXPECT_GE(extra.width, 76);
        EXPECT_GE(columns->verdictWidth(), 100);

        // The columns need more than the list has: the sideways scroll reaches the rest, and at
        // each place it stops on (pressed on its bar, right of the handle) no cell shows cut.
        QScrollBar *bar = table->sidewaysArea()->horizontalScrollBar();
        ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 0 && bar->isVisible(); }));
        int stops = 0;
        for (int step = 0; step < 20; ++step) {
            ASSERT_TRUE(spinUntil([&] { return cutCells(table).isEmpty(); }))
                << "at " << bar->value() << ": " << cutCells(table).join(", ").toStdString();
            ++stops;
            if (bar->value() == bar->maximum())
                break;
            const int before = bar->value();
            clickInWindow(bar, QPoint(bar->width() - 4, bar->height() / 2));
            ASSERT_TRUE(spinUntil([&] { return bar->value() != before; }))
                << "at " << before << " of " << bar->maximum();
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(shownPart(table).right() + 1, table->sidewaysArea()->widget()->width())
            << "the last column shows at the end";
        EXPECT_GE(stops, 2);

        // Back to the start, pressed left of the handle.
        for (int step = 0; step < 20 && bar->value() > 0; ++step) {
            const int before = bar->value();
            clickInWindow(bar, QPoint(3, bar->height() / 2));
            ASSERT_TRUE(spinUntil([&] { return bar->value() != before; }));
            EXPECT_TRUE(cutCells(table).isEmpty()) << "at " << bar->value();
        }
        ASSERT_EQ(bar->value(), 0);
    }
}

TEST(NarrowPage, ANoticeStaysClearOfTheDetailPanel)
{
    for (const int width : {1280, 1020}) {
        SCOPED_TRACE(width);
        HeavyPageWorld p;
        NoticeHost *notices = nullptr;
        ASSERT_TRUE(openBesideThePanel(p, width, notices));
        KeywordTableView *table = p.keywords()->table();
        // A notice from the list (the copy button of the first line): the bar lies beside the panel.
        KeywordTableLine *line = table->lines().first();
        moveInWindow(line);
        ASSERT_TRUE(spinUntil([&] { return line->copyButton()->isShown(); }));
        clickInWindow(line->copyButton());
        ASSERT_TRUE(spinUntil([&] { return notices->current() && notices->current()->isVisible(); }));
        const QRect noticeBox = notices->current()->barRect().translated(inWindow(notices->current()).topLeft());
        const QRect panelBox = inWindow(p.keywords()->detailPanel());
        EXPECT_FALSE(noticeBox.intersects(panelBox))
            << "notice " << noticeBox.left() << ".." << noticeBox.right() << ", panel " << panelBox.left();
        EXPECT_GT(noticeBox.width(), 0);
    }
}
