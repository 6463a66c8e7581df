// The explanation of a main number hovered on an open app's keywords page over the real
// services and a real database file: it opens below the volume cell, on the app's clock.
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/number_explanation.h"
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
    // The ranking holds 200001 to 200010, and the app is stored as 1234567890, so the search has
    // an answer without the app in it.
    for (int i = 1; i <= 10; ++i)
        snapshot.ranking << QString::number(200000 + i);
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    awaitTask(p.w.container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    WorkspaceWorld::deliverAnnouncements();
}

KeywordTableLine *lineOf(const KeywordTableView *table, const QString &phrase)
{
    // The table may be null while the page is still being built, so the waits can call this from
    // the start. Lines without a row are passed over before their phrase is read.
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
    // The hint has to be a direct child of the cell, while the NumberCell may lie deeper. Without
    // the first rule, a widget that merely contains a hinted cell would be taken for one.
    QList<QWidget *> cells;
    for (QWidget *child : line->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly) && child->findChild<NumberCell *>())
            cells << child;
    // findChildren gives the order of the object tree, which need not be the order on screen, so
    // the cells are sorted by their left edge.
    std::sort(cells.begin(), cells.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return cells;
}

TEST(NumberHintOnPage, HoveringAVolumeOpensItsExplanationBelowTheCell)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us"});
    // One phrase gets a reading and the other is never searched, which gives the two explanations
    // compared below. The second also has markup in its name.
    p.w.track("a", "us", {"alpha", "<b>never</b>"});
    storeReading(p, "alpha");
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return lineOf(page->table(), "alpha") && lineOf(page->table(), "<b>never</b>"); }));
    p.settle();
    // Waited for a second time, because settling may have changed the lines found before it.
    ASSERT_TRUE(spinUntil([&] { return lineOf(page->table(), "alpha") && lineOf(page->table(), "<b>never</b>"); }));

    // From here the app's time moves only by advance(), so the delay of the hint can be tested to
    // the millisecond. The clock is shared by the whole app, and the one it replaces is kept to be
    // put back at the end.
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

        // The pointer first goes to a corner, so moving onto the cell is a fresh entry in each
        // case, also after the cell of the case before.
        QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(window->windowHandle(), volume->mapTo(window, volume->rect().center()));
        // One millisecond short of the delay the hint must still be hidden; the single millisecond
        // added below must open it. Each step is followed by a tick made by hand, so no real
        // waiting is involved.
        manual->advance(HoverHint::delay.count() - 1);
        FrameTicker::instance().tick();
        EXPECT_FALSE(hint->isShown());
        manual->advance(1);
        FrameTicker::instance().tick();
        ASSERT_TRUE(hint->isShown());

        auto *bubble = static_cast<HintBubble *>(hint->bubble());
        const QRect box(bubble->mapTo(window, bubble->boxRect().topLeft()), bubble->boxRect().size());
        const QRect cell(volume->mapTo(window, QPoint(0, 0)), volume->size());
        // bottom() of a QRect is its last row of pixels, hence the 1. A cell from 100 with height
        // 40 ends at 139, so the box starts at 140 plus the gap.
        EXPECT_EQ(box.top(), cell.bottom() + 1 + HintBubble::gap);
        // One pixel of play, since the centre of an even width is rounded to a whole pixel.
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
    // The pointer leaves the cell while the manual clock still runs, and only then does the former
    // clock return.
    QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
    setAppClock(previous);
}

} // namespace

namespace {

// Offers both kinds of number, so the same entry can be used for a volume and for a difficulty.
NumberSourceChoice moduleEntry(const QString &id, const QString &name, const QString &shortLabel)
{
    NumberSourceChoice made;
    made.kinds = {NumberKind::volume, NumberKind::difficulty};
    made.id = id;
    made.name = name;
    made.shortLabel = shortLabel;
    return made;
}

TEST(NumberHintOnPage, OutsideNamesAreCutInHeadersAndShownWholeAndAsTyped)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us"});
    ASSERT_TRUE(p.open(app, QSize(1400, 800)));
    KeywordsPage *page = p.keywords();

    QString longName = QStringLiteral("<b>Moon</b> & ");
    // The loop overshoots to 302 characters, 14 and 36 times 8, and the cut brings the name to
    // exactly 300.
    while (longName.size() < 300)
        longName += QStringLiteral("numbers ");
    longName.truncate(300);
    // Markup, an ampersand, right-to-left letters and an emoji in one name: each would show a step
    // that reads it as rich text or damages its characters.
    const QString oddName = QString::fromUtf8("<b>Astro</b> & מספרים 🚀");
    // The columns are built straight from these inputs, so the test needs no stored sources behind
    // the names.
    KeywordListColumnsInputs inputs;
    inputs.context = page;
    inputs.workspace = &p.controller->keywords();
    inputs.entries = {moduleEntry("ours", "Built-in", "B"), moduleEntry("moon", longName, "M"),
                      moduleEntry("astro", oddName, "As"), moduleEntry("formula:<b>f</b>", "<b>f</b>", "F")};
    inputs.shownExtras = {{"moon", longName, "M", NumberKind::volume}, {"astro", oddName, "As", NumberKind::volume}};
    inputs.volumeLead = NumberLead::source("astro");
    inputs.roomLeft = 1400;
    const KeywordListColumns columns(page, inputs);

    // The long name's column is cut to its most; its header elides the name and its hint
    // holds it whole.
    ASSERT_EQ(columns.numbers().extras.size(), 2u);
    EXPECT_EQ(columns.numbers().extras[0].width, 160);
    const QList<QWidget *> headers = columns.headers();
    SortableHeader *moon = nullptr;
    // The header is recognised by its width and the start of its label, as the label no longer
    // holds the whole name. The order of the headers is not relied on.
    for (QWidget *header : headers)
        if (auto *sortable = qobject_cast<SortableHeader *>(header);
            sortable && sortable->width() == 160 && sortable->shownLabel().startsWith(QStringLiteral("<b>Moon</b> &")))
            moon = sortable;
    ASSERT_NE(moon, nullptr);
    EXPECT_TRUE(moon->shownLabel().endsWith(QChar(0x2026))) << moon->shownLabel().toStdString();
    auto *moonHint = moon->findChild<HoverHint *>();
    ASSERT_NE(moonHint, nullptr);
    // The line break after the name shows that the hint goes on below it, and that all 300
    // characters stand before.
    EXPECT_TRUE(moonHint->text().startsWith(longName + QLatin1Char('\n')));
    // The headers are deleted by the test, so moon and moonHint must not be used below this line.
    qDeleteAll(headers);

    // Names, a why and an error text reach the explanation as typed.
    KeywordRow row;
    row.keyword.uid = "k";
    row.keyword.phrase = "chess";
    row.keyword.marketCode = "us";
    row.editSearch().day = QStringLiteral("2026-12-30");
    PhraseNumber astro;
    astro.source = "astro";
    astro.volume = 61;
    astro.day = QStringLiteral("2026-12-28");
    astro.why = QString::fromUtf8("<i>much</i> & לפי חיפושים 👍");
    row.numbersBySource["astro"] = astro;
    // The two results differ on purpose: the volume has a value from a source, the difficulty a
    // formula that failed and left only its error text.
    NumberResult volume;
    volume.value = 61;
    volume.source = NumberLead::source("astro");
    volume.trace = {"astro"};
    NumberResult difficulty;
    difficulty.source = NumberLead::formula("<b>f</b>");
    difficulty.gap = ESourceGap::formulaFailed;
    difficulty.error = QStringLiteral("<script> & \"x\"");
    row.numberResults = NumberResults{volume, difficulty};
    const HintContent shown = numberExplanationContent(row, NumberKind::volume, inputs.entries, EStore::appStore);
    // The first bullet names the main source and its number, the second repeats the source with
    // its day and its why. value() gives an empty text for a missing bullet, so a short list fails
    // the comparison instead of stopping the run.
    EXPECT_EQ(shown.bullets.value(0), oddName + QString::fromUtf8(" — main: 61"));
    EXPECT_EQ(shown.bullets.value(1), oddName + QString::fromUtf8(": 61 · 28 Dec — “<i>much</i> & לפי חיפושים 👍”"));
    const HintContent failed = numberExplanationContent(row, NumberKind::difficulty, inputs.entries, EStore::appStore);
    // The name of the formula and the error text both hold markup, and both have to arrive
    // unescaped and unstripped.
    EXPECT_EQ(failed.bullets.value(0),
              QString::fromUtf8("<b>f</b> — main: no data. The formula “<b>f</b>” failed: <script> & \"x\""));
}

} // namespace
