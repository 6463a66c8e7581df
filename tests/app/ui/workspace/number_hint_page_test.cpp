// The explanation of a main number hovered on an open app's keywords page over the real
// services and a real database file: it opens below the volume cell, on the app's clock.
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// One phrase searched once in the US, the app not in the answer.
void storeReading(PageWorld &p, const QString &phrase)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = QStringLiteral("2026-12-30");
    for (int i = 1; i <= 10; ++i)
        snapshot.ranking << QString::number(200000 + i);
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    awaitTask(p.w.container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    WorkspaceWorld::deliverAnnouncements();
}

KeywordTableLine *lineOf(const KeywordTableView *table, const QString &phrase)
{
    if (table)
        for (KeywordTableLine *line : table->lines())
            if (line->entry().row && line->isVisible() && line->entry().row->keyword.phrase == phrase)
                return line;
    return nullptr;
}

// The line's main number cells, left to right: the cells that carry a hint of their own
// and hold a number.
QList<QWidget *> mainNumberCells(KeywordTableLine *line)
{
    QList<QWidget *> cells;
    for (QWidget *child : line->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly) && child->findChild<NumberCell *>())
            cells << child;
    std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return cells;
}

TEST(NumberHintOnPage, HoveringAVolumeOpensItsExplanationBelowTheCell)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us"});
    p.w.track("a", "us", {"alpha", "<b>never</b>"});
    storeReading(p, "alpha");
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return lineOf(page->table(), "alpha") && lineOf(page->table(), "<b>never</b>"); }));
    p.settle();
    ASSERT_TRUE(spinUntil([&] { return lineOf(page->table(), "alpha") && lineOf(page->table(), "<b>never</b>"); }));

    const auto manual = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    const std::shared_ptr<Clock> previous = setAppClock(manual);
    QWidget *window = p.window.widget();
    struct Hovered
    {
        QString phrase;
        QString title;
        QStringList bullets;
    };
    const Hovered cases[] = {
        {"alpha", "Volume", {"This search gave nothing to judge by."}},
        {"<b>never</b>", "Volume", {"Scan to get the number."}},
    };
    for (const Hovered &c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        KeywordTableLine *line = lineOf(page->table(), c.phrase);
        ASSERT_NE(line, nullptr);
        const QList<QWidget *> cells = mainNumberCells(line);
        ASSERT_EQ(cells.size(), 2); // volume, then difficulty
        QWidget *volume = cells.front();
        auto *hint = volume->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly);

        QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(window->windowHandle(), volume->mapTo(window, volume->rect().center()));
        manual->advance(HoverHint::delay.count() - 1);
        FrameTicker::instance().tick();
        EXPECT_FALSE(hint->isShown());
        manual->advance(1);
        FrameTicker::instance().tick();
        ASSERT_TRUE(hint->isShown());

        auto *bubble = static_cast<HintBubble *>(hint->bubble());
        const QRect box(bubble->mapTo(window, bubble->boxRect().topLeft()), bubble->boxRect().size());
        const QRect cell(volume->mapTo(window, QPoint(0, 0)), volume->size());
        EXPECT_EQ(box.top(), cell.bottom() + 1 + HintBubble::gap);
        EXPECT_NEAR(box.center().x(), cell.center().x(), 1);
        EXPECT_EQ(box.width(), HintBubble::contentWidth);
        QStringList bullets;
        QString title;
        for (const HintBubble::Line &shown : bubble->lines()) {
            if (shown.role == HintBubble::Role::title)
                title = shown.text;
            if (shown.role == HintBubble::Role::bullet)
                bullets << shown.text;
        }
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(bullets, c.bullets);
    }
    QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
    setAppClock(previous);
}

} // namespace
