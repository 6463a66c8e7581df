// The keyword detail panel alone in a themed window, at the page's two widths: its header
// buttons, the phrase edited in place and saved by Enter, the idea's form, the hidden and
// never-scanned forms, the number tiles, the scan slot and the history block.
#include "app/core/settings/notice_service.h"
#include "app/core/util/clock.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_history_block.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/number_explanation.h"
#include "app/ui/keywords/phrase_title_row.h"
#include "app/ui/keywords/source_numbers_panel.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/plots/line_chart.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/stat_tile.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/keywords/top_app_row.h"
#include "app/ui/marks/placeholders.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <qcoro/qcorotask.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The shared starting row of these tests: ranked 4th after 7th in "de", with one leader, which the
// idea test expects as "1/1". Its uid comes out as "recipe book@de", the text the save test and
// the scan slot test compare with. Tests edit their own copy, so a value changed here moves
// expectations far below.
KeywordRow scannedRow()
{
    KeywordRow row = fixtureRow({.phrase = "recipe book",
                                 .market = "de",
                                 .verdict = EStance::push,
                                 .rank = 4,
                                 .rankBefore = 7,
                                 .volume = 62,
                                 .difficulty = 35});
    // "confirmed" keeps the proof badge away, so tests about that badge must overwrite this field.
    row.keyword.proof = "confirmed";
    row.answerSize = 180;
    // Spot, reach and the targeting count each give one reason line for an app's phrase, in that
    // order; with 3 targeting apps the last line reads "3 apps of the top target the phrase."
    row.spot = EListingSpot::subtitle;
    row.reach = EReach::near;
    row.builtIn.targetingApps = 3;
    AppCard leader;
    leader.id = "1";
    // The ampersand and the tags are there to be seen: a row that treated names as rich text would
    // swallow the tags, and the comparison with the same string in the layout test would fail.
    leader.name = "Cook & <b>Chef</b>";
    leader.developer = "Kitchen Works";
    row.editSearch().leaders = SharedVector<AppCard>({leader});
    // One relevance for the one leader. Whoever adds a leader should add its relevance at the same
    // position.
    row.editSearch().leaderRelevance = SharedVector<double>({0.9});
    return row;
}

// Builds a source that offers both volume and difficulty. The short label is the first letter of
// the name, so "Mint" gets "M".
NumberSourceChoice sourceEntry(const QString &id, const QString &name)
{
    NumberSourceChoice made;
    made.kinds = {NumberKind::volume, NumberKind::difficulty};
    made.id = id;
    made.name = name;
    made.shortLabel = name.left(1);
    return made;
}

// Returns the names of the visible pieces that stick out to the left or right of the panel, so a
// failure says which ones. The search is recursive, so deeply nested pieces count too. Call it
// after the panel is shown: before that no child is visible and the list is empty whatever the
// layout. Heights are not looked at.
QStringList laidOutOutside(QWidget *panel)
{
    QStringList outside;
    for (QWidget *child : panel->findChildren<QWidget *>()) {
        // A child without an object name could not be told apart in the failure text, so it is
        // passed over. A child inside a hidden parent counts as not visible as well.
        if (!child->isVisible() || child->objectName().isEmpty())
            continue;
        // A child's own position is relative to its direct parent; mapping its corner to the panel
        // makes nested pieces comparable with the panel's width.
        const QRect box(child->mapTo(panel, QPoint(0, 0)), child->size());
        if (box.right() > panel->width() || box.left() < 0)
            outside << child->objectName();
    }
    return outside;
}

} // namespace

TEST(KeywordDetailPanel, LaysOutAtBothWidthsOfThePage)
{
    // The narrower width belongs to the floating form, the wider one to the form in the page. Both
    // must fill exactly the width they are given, as the surface check below asks.
    for (const auto &[width, floating] : {std::pair{388, true}, std::pair{404, false}}) {
        SCOPED_TRACE(width);
        ThemedWindow window(false, false);
        auto *panel = new KeywordDetailPanel(scannedRow(), floating, {}, window.widget());
        panel->setGeometry(0, 0, width, 760);
        // The window is 40 pixels wider than the panel, so the window's edge does not squeeze the
        // panel and the panel's own width decides the layout.
        ASSERT_TRUE(window.show(QSize(width + 40, 800)));
        EXPECT_TRUE(laidOutOutside(panel).isEmpty()) << laidOutOutside(panel).join(", ").toStdString();
        EXPECT_EQ(panel->surface()->width(), width);
        // The header's buttons stand right-aligned in one line, close last.
        QWidget *close = panel->piece("close");
        QWidget *star = panel->piece("star");
        ASSERT_TRUE(close && star);
        EXPECT_LT(star->mapTo(panel, QPoint()).x(), close->mapTo(panel, QPoint()).x());
        // Middles are compared instead of tops, so the two buttons may differ in height and still
        // count as one line.
        EXPECT_EQ(star->mapTo(panel, QPoint()).y() + star->height() / 2,
                  close->mapTo(panel, QPoint()).y() + close->height() / 2);
        // Three tiles of equal width.
        QWidget *rank = panel->piece("rankTile");
        QWidget *volume = panel->piece("volumeTile");
        QWidget *difficulty = panel->piece("difficultyTile");
        ASSERT_TRUE(rank && volume && difficulty);
        // One pixel of difference is allowed, because the width left for three tiles need not
        // divide by three.
        EXPECT_LE(std::abs(rank->width() - volume->width()), 1);
        EXPECT_LE(std::abs(volume->width() - difficulty->width()), 1);
        // The verdict box is tinted with the verdict's colour at 7 %.
        QWidget *verdict = panel->piece("verdictBox");
        QColor tint = verdictColour(panel, EStance::push);
        // The tint is translucent, so its pixel depends on what lies beneath. The expected colour
        // is therefore worked out: the tint at 7 % laid over the colour read from a corner of the
        // body.
        tint.setAlphaF(0.07);
        // Three pixels in from the right edge at half height: past the border, and in the strip
        // where the box's text is least likely to reach.
        const QRgb probe = window.pixelOf(verdict, QPointF(verdict->width() - 3, verdict->height() / 2.0));
        const QRgb under = window.pixelOf(panel->piece("bodyScroll"), QPointF(2, 2));
        EXPECT_TRUE(nearColour(probe, over(tint.rgba(), under), 4))
            << colourText(probe).toStdString() << " over " << colourText(under).toStdString();
        // Texts as stored: no markup.
        QWidget *leader = panel->piece("topApp1");
        ASSERT_NE(leader, nullptr);
        EXPECT_EQ(qobject_cast<TopAppRow *>(leader)->nameText(), "Cook & <b>Chef</b>");
    }
}

TEST(KeywordDetailPanel, TheBodyShowsThePanelsSurfaceInBothThemes)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemedWindow window(dark, false);
        auto *panel = new KeywordDetailPanel(scannedRow(), false, {}, window.widget());
        panel->setGeometry(0, 0, 404, 760);
        ASSERT_TRUE(window.show(QSize(444, 800)));
        // The surface within its margin, beside the body, against an empty spot of the body
        // below its last piece: the same colour, not the window's ground.
        const QRgb surface = window.pixelOf(panel->surface(), QPointF(6, panel->surface()->height() / 2.0));
        QWidget *scroll = panel->piece("bodyScroll");
        ASSERT_NE(scroll, nullptr);
        // Three pixels above the lower end of the body. The test needs a row short enough to leave
        // this spot empty at a height of 760; a longer body would put a piece under the probe.
        const QRgb body = window.pixelOf(scroll, QPointF(scroll->width() / 2.0, scroll->height() - 3));
        EXPECT_TRUE(nearColour(body, surface, 3))
            << colourText(body).toStdString() << " in the body, " << colourText(surface).toStdString() << " around it";
    }
}

TEST(KeywordDetailPanel, TheVerdictBoxIsFilledAndBorderedInTheVerdictsColour)
{
    struct Case
    {
        EStance verdict;
        bool dark;
    };
    // Four verdicts, two in each theme, so neither the colour of one verdict nor the ground of one
    // theme can make the test pass by itself.
    const Case cases[] = {
        {EStance::push, true}, {EStance::hard, false}, {EStance::dead, true}, {EStance::maybe, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(enumName(c.verdict).toStdString()) + (c.dark ? " dark" : " light"));
        ThemedWindow window(c.dark, false);
        KeywordRow row = scannedRow();
        // The verdict is set on the row alone. The expected tint below is looked up from the same
        // verdict, so no colour values are written down here.
        row.verdict = c.verdict;
        auto *panel = new KeywordDetailPanel(row, false, {}, window.widget());
        panel->setGeometry(0, 0, 404, 760);
        ASSERT_TRUE(window.show(QSize(444, 800)));
        QWidget *verdict = panel->piece("verdictBox");
        ASSERT_NE(verdict, nullptr);
        const QColor tint = verdictColour(panel, c.verdict);
        QColor fill = tint;
        fill.setAlphaF(0.07);
        QColor border = tint;
        border.setAlphaF(0.22);
        const QRgb under = window.pixelOf(panel->piece("bodyScroll"), QPointF(2, 2));
        // Near the bottom edge but inside the border, at half width, so that the probe meets plain
        // fill instead of text.
        const QRgb inside = window.pixelOf(verdict, QPointF(verdict->width() / 2.0, verdict->height() - 3));
        // The top row of pixels, where the border runs.
        const QRgb edge = window.pixelOf(verdict, QPointF(verdict->width() / 2.0, 0));
        EXPECT_TRUE(nearColour(inside, over(fill.rgba(), under), 4)) << colourText(inside).toStdString();
        // The border is translucent too and lies on the filled box, so the expected colour is
        // built in two steps: the fill at 7 % over the body, then the border at 22 % over that
        // result.
        EXPECT_TRUE(nearColour(edge, over(border.rgba(), over(fill.rgba(), under)), 4))
            << colourText(edge).toStdString() << " on the edge";
    }
}

TEST(KeywordDetailPanel, TheVerdictBoxLeadsWithTheVerdictsOwnIcon)
{
    // Every verdict has an icon of its own, and each is drawn.
    QSet<int> seen;
    // The loop takes its length from the enum's name table, so a newly added verdict is tested
    // without an edit here. It relies on the enum's values running from 0 without gaps.
    for (int i = 0; i < int(enumTable<EStance>().names().size()); ++i) {
        const EStance verdict = EStance(i);
        SCOPED_TRACE(enumName(verdict).toStdString());
        const AppIcon icon = verdictAppIcon(verdict);
        EXPECT_FALSE(seen.contains(int(icon))) << "an icon of another verdict";
        seen.insert(int(icon));
        // A transparent image is enough to paint on, as the check reads what paintIcon returns and
        // not the pixels. The pixels are looked at further down, in a real panel.
        QImage drawn(18, 18, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        EXPECT_TRUE(paintIcon(painter, icon, QRectF(0, 0, 18, 18), Qt::black));
    }

    for (const EStance verdict : {EStance::hard, EStance::dead}) {
        SCOPED_TRACE(enumName(verdict).toStdString());
        ThemedWindow window(true, false);
        KeywordRow row = scannedRow();
        row.verdict = verdict;
        auto *panel = new KeywordDetailPanel(row, false, {}, window.widget());
        panel->setGeometry(0, 0, 404, 760);
        ASSERT_TRUE(window.show(QSize(444, 800)));
        QWidget *icon = panel->piece("verdictIcon");
        QWidget *label = panel->piece("verdictLabel");
        ASSERT_TRUE(icon && label);
        EXPECT_EQ(icon->size(), QSize(18, 18));
        // The right edge of the icon must lie before the left edge of the label, both measured in
        // the panel.
        EXPECT_LT(icon->mapTo(panel, QPoint(icon->width(), 0)).x(), label->mapTo(panel, QPoint()).x());
        const QColor tint = verdictColour(panel, verdict);
        // Counts the pixels of the icon that come close to the verdict's colour. Smoothed edges
        // blend with the ground, so the tolerance is a wide 24, and 10 of the 18 × 18 = 324 pixels
        // are enough to show that the icon is drawn in the tint.
        int inked = 0;
        for (int y = 0; y < icon->height(); ++y)
            for (int x = 0; x < icon->width(); ++x)
                inked += nearColour(window.pixelOf(icon, QPointF(x + 0.5, y + 0.5)), tint.rgb(), 24) ? 1 : 0;
        EXPECT_GE(inked, 10);
    }
}

// Drives the phrase field through its edits in one run: unchanged, emptied, changed and refused,
// refreshed, then accepted. The steps build on one another, as the field's text and the counts in
// asked and shown carry over.
TEST(KeywordDetailPanel, ThePhraseIsSavedByEnterOnlyWhenEdited)
{
    ThemedWindow window(true, false);
    NoticeService notices;
    QList<Notice> shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown << n; });
    QStringList asked;
    bool answer = false;
    KeywordDetailInputs inputs{.facts = {.notices = &notices},
                               .rephrase = [&](DBKeywordItem item, QString text) -> QCoro::Task<bool> {
                                   // Keyword and text are logged as one string, so a single
                                   // comparison proves that the right keyword was meant and that
                                   // the text arrived as typed.
                                   asked << item.uid + "=" + text;
                                   co_return answer;
                               }};
    auto *panel = new KeywordDetailPanel(scannedRow(), false, inputs, window.widget());
    panel->setGeometry(0, 0, 404, 760);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    TextField *field = panel->phraseField();
    EXPECT_EQ(field->text(), "recipe book");
    EXPECT_FALSE(panel->saveButton()->isVisible());

    // The edit button puts the focus in the field.
    clickWidget(panel->piece("edit"));
    EXPECT_TRUE(field->hasFocus());
    // The same phrase with spaces: no save, and Enter saves nothing; empty likewise.
    field->selectAll();
    // The selection made just before is replaced by this typing. The result differs from "recipe
    // book" in its spaces alone, which must not count as an edit.
    QTest::keyClicks(field, "  recipe   book ");
    EXPECT_FALSE(panel->saveButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_FALSE(panel->saveButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    // Checked after both presses of Enter, so it covers the phrase with extra spaces and the empty
    // field together.
    EXPECT_TRUE(asked.isEmpty());

    // A new phrase: the save button shows; Enter asks, the market tracks it already.
    QTest::keyClicks(field, "recipe  box");
    EXPECT_TRUE(panel->saveButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    // The save is a coroutine and its refusal comes back as a notice, so the test waits for the
    // notice before it looks at anything else.
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
    // Both spaces in "recipe  box" reach the save function: the panel hands over the text as typed
    // and leaves tidying it to the receiver. The single entry also proves that Enter asked once.
    EXPECT_EQ(asked, QStringList({"recipe book@de=recipe  box"}));
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_EQ(shown.front().text, "Germany already tracks this phrase");
    EXPECT_EQ(field->text(), "recipe  box"); // the field keeps the edit
    // A refreshed row of the same keyword keeps the edited text.
    KeywordRow refreshed = scannedRow();
    refreshed.editSearch().rank = 3;
    // The rank differs but the uid is the same, which is the case where an edit in progress must
    // survive the refresh.
    panel->setRow(refreshed);
    EXPECT_EQ(panel->phraseField()->text(), "recipe  box");
    answer = true;
    // The second save goes through the button instead of Enter and must reach the same function,
    // which makes the second entry in asked.
    clickWidget(panel->saveButton());
    ASSERT_TRUE(spinUntil([&] { return asked.size() == 2; }));
    // Still the one notice from the refusal; the accepted save has added no error.
    EXPECT_EQ(shown.size(), 1);
}

TEST(KeywordDetailPanel, TheFormsOfAnIdeaAHiddenAndANeverScannedKeyword)
{
    ThemedWindow window(false, true);
    // The window is shown before the panels exist, so each panel made below has to be shown by its
    // own call.
    ASSERT_TRUE(window.show(QSize(440, 800)));

    auto *idea = new KeywordDetailPanel(scannedRow(), false, {.facts = {.isIdea = true}}, window.widget());
    idea->setGeometry(0, 0, 404, 760);
    idea->show();
    // An idea has no app whose place could be shown, so the rank tile gives way to the count of
    // leaders with the phrase in their titles, and the history starts on volume.
    EXPECT_EQ(idea->piece("rankTile"), nullptr);
    ASSERT_NE(idea->piece("inTitlesTile"), nullptr);
    EXPECT_EQ(idea->piece("inTitlesTile")->findChild<LineLabel *>("")->text(), "1/1");
    EXPECT_EQ(idea->historyMetric(), HistoryMetric::volume);
    // No listing or reach line for an idea: only the targeting line.
    const QStringList ideaLines = verdictReasonLines(scannedRow(), true, EStore::appStore);
    const QStringList appLines = verdictReasonLines(scannedRow(), false, EStore::appStore);
    // The lines below are picked by position, so the count is asserted first: listing at 0, reach
    // at 1, targeting last.
    ASSERT_EQ(appLines.size(), 3);
    EXPECT_FALSE(ideaLines.contains(appLines.at(0))); // the listing line
    EXPECT_FALSE(ideaLines.contains(appLines.at(1))); // the reach line
    EXPECT_EQ(ideaLines.back(), "3 apps of the top target the phrase.");
    EXPECT_EQ(appLines.at(1), "The apps at the top are about the size of this one.");
    // Confirmed: no proof badge.
    EXPECT_EQ(idea->piece("proofBadge"), nullptr);
    delete idea;

    // No rank and no search values are given, which makes the row a never-scanned one, and muted
    // makes it hidden. The market falls to the fixture's default, as the uid "old phrase@us" below
    // shows.
    KeywordRow hiddenRow = fixtureRow({.phrase = "old phrase", .muted = true});
    hiddenRow.keyword.note = "not ours";
    hiddenRow.keyword.proof = "unconfirmed";
    // Keeps the action and the uid of the first row handed over, in the order of the clicks.
    std::vector<std::pair<KeywordRowAction, QString>> ran;
    auto *hidden = new KeywordDetailPanel(
        hiddenRow, false,
        {.runAction = [&](KeywordRowAction action,
                          const std::vector<KeywordRow> &rows) { ran.emplace_back(action, rows.front().keyword.uid); }},
        window.widget());
    hidden->setGeometry(0, 0, 404, 760);
    hidden->show();
    EXPECT_EQ(hidden->piece("star"), nullptr);
    ASSERT_NE(hidden->piece("hiddenBox"), nullptr);
    EXPECT_NE(hidden->piece("proofBadge"), nullptr);
    // Never scanned: "···" for the rank, no change, no reasons, the not-yet-searched text.
    EXPECT_EQ(qobject_cast<RankBadge *>(hidden->piece("rankBadge"))->text(), "···");
    EXPECT_EQ(hidden->piece("rankChange"), nullptr);
    EXPECT_EQ(hidden->piece("reason0"), nullptr);
    EXPECT_NE(hidden->piece("noTopApps"), nullptr);
    clickWidget(hidden->piece("showAgain"));
    clickWidget(hidden->piece("scanButton"));
    // An assertion and not an expectation, because the next lines index into the list and would
    // read past its end if a click had run nothing.
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, KeywordRowAction::unhide);
    EXPECT_EQ(ran[1].first, KeywordRowAction::scan);
    EXPECT_EQ(ran[1].second, "old phrase@us");
}

TEST(KeywordDetailPanel, TilesSlotsAndHistoryFollowTheirValues)
{
    ThemedWindow window(true, false);
    // The panel gets the addresses of these four values. Each set() below stands for news arriving
    // while the panel is open, and the pieces must follow without a new setRow.
    ReactiveValue<QList<TaskRecord>> scans;
    ReactiveValue<bool> hints(true);
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> history;
    ReactiveValue<bool> failed(false);
    std::vector<HistoryMetric> opened;
    KeywordRow row = scannedRow();
    NumberResults results;
    results.volume.value = 81;
    // The volume names a source and so its tile says "Volume · Mint". The difficulty is left
    // without one and keeps the plain caption.
    results.volume.source = NumberLead::source("mint");
    results.difficulty.value = 35;
    row.numberResults = results;
    auto *panel = new KeywordDetailPanel(row, false,
                                         {.scanTasks = &scans,
                                          .hintsReadable = &hints,
                                          .history = &history,
                                          .historyFailed = &failed,
                                          .sources = {sourceEntry("ours", "Built-in"), sourceEntry("mint", "Mint")},
                                          .openHistory = [&](HistoryMetric metric) { opened.push_back(metric); }},
                                         window.widget());
    panel->setGeometry(0, 0, 404, 760);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    EXPECT_EQ(qobject_cast<StatTile *>(panel->piece("volumeTile"))->caption(), "Volume · Mint");
    EXPECT_EQ(qobject_cast<StatTile *>(panel->piece("difficultyTile"))->caption(), "Difficulty");
    EXPECT_NE(panel->piece("checkButton"), nullptr);
    // The button was there a moment ago; once hints cannot be read, the whole slot around it is
    // hidden.
    hints.set(false);
    EXPECT_FALSE(panel->piece("checkSlot")->isVisible());

    // A queued scan of the phrase shows its mark in the scan slot.
    ASSERT_NE(panel->piece("scanButton"), nullptr);
    TaskRecord scan;
    scan.id = "s1";
    // A task is matched to the panel by the keyword's uid, so this text must equal that of the
    // row. No state is set, and the default one is expected to show as the clock of a waiting
    // task.
    scan.keywordIds = {"recipe book@de"};
    scans.set({scan});
    // Replaced widgets go away by deferred deletion, and no event loop runs here to carry it out.
    // Without this line a piece that is on its way out could still be found by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(panel->piece("scanMark"), nullptr);
    EXPECT_EQ(panel->piece("scanMark")->findChild<TaskStateIcon *>()->form(), TaskStateIcon::Form::clock);

    // History: a placeholder, then the chart; open in full only with points; a failure's text.
    EXPECT_NE(panel->piece("historyPlaceholder"), nullptr);
    // The history is still empty of a value at this point, so the click must not call openHistory.
    clickWidget(panel->piece("expandHistory"));
    EXPECT_TRUE(opened.empty());
    history.set(std::vector<HistoryPoint>{{.day = "2026-12-29", .rank = 7, .volume = 60, .difficulty = 35},
                                          {.day = "2026-12-30", .rank = 4, .volume = 62, .difficulty = 35}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(panel->piece("historyChart"), nullptr);
    EXPECT_EQ(panel->piece("historyPlaceholder"), nullptr);
    clickWidget(panel->piece("expandHistory"));
    // The first click left no trace, so the list holds the second one alone. It opens on rank
    // because that is the metric the block shows for a ranked phrase.
    EXPECT_EQ(opened, std::vector<HistoryMetric>{HistoryMetric::rank});
    // The two points are still set. The failure's text must appear all the same.
    failed.set(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(panel->piece("historyFailed"), nullptr);
}

TEST(KeywordDetailPanel, ItsNumbersExplainThemselvesOnHoverAsTheListsCellsDo)
{
    ThemedWindow window(false, false);
    KeywordRow row = scannedRow();
    PhraseNumber astro;
    astro.source = "astro";
    astro.marketCode = "de";
    astro.phrase = "recipe book";
    astro.day = "2026-12-28";
    astro.volume = 81;
    astro.difficulty = 20;
    // The row carries the number under the source's id, and the number repeats the market and
    // phrase of the row. The results below point to the same id as the lead for volume.
    row.numbersBySource["astro"] = astro;
    NumberResults results;
    results.volume.value = 81;
    results.volume.source = NumberLead::source("astro");
    results.volume.trace = {"astro"};
    results.difficulty.value = 35;
    row.numberResults = results;
    const std::vector<NumberSourceChoice> sources{sourceEntry("ours", "Built-in"), sourceEntry("astro", "Astro")};
    auto *panel = new KeywordDetailPanel(row, false, {.sources = sources}, window.widget());
    panel->setGeometry(0, 0, 404, 760);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    QWidget *top = window.widget();

    // The hover delay runs on a clock moved by hand, so the test neither waits nor depends on the
    // machine's speed.
    const auto manual = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    // The app's clock is shared by the whole process. The former one is kept so that the last line
    // of the test can put it back.
    const std::shared_ptr<Clock> previous = setAppClock(manual);
    struct Case
    {
        const char *gauge;
        NumberKind kind;
        QString caption;
        QString firstBullet;
    };
    const Case cases[] = {
        {"volumeGauge", NumberKind::volume, "Volume · Astro", "Astro — main: 81"},
        {"difficultyGauge", NumberKind::difficulty, "Difficulty", "Built-in difficulty: 35"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gauge);
        QWidget *gauge = panel->piece(c.gauge);
        ASSERT_NE(gauge, nullptr);
        auto *tile =
            qobject_cast<StatTile *>(panel->piece(c.kind == NumberKind::volume ? "volumeTile" : "difficultyTile"));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->caption(), c.caption);
        // Direct children alone are searched, so the hint found is the gauge's own and not one
        // that belongs to a widget nested within it.
        auto *hint = gauge->findChild<HoverHint *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(hint, nullptr) << "the number has no explanation";
        // The pointer first goes to a corner of the window, then onto the gauge. That gives the
        // gauge a fresh enter, also in the second round, where the pointer still rests on the
        // first gauge.
        QTest::mouseMove(top->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(top->windowHandle(), gauge->mapTo(top, gauge->rect().center()));
        // Moving the clock by the full delay is not enough by itself: the tick after it lets the
        // hint notice that the time has passed.
        manual->advance(HoverHint::delay.count());
        FrameTicker::instance().tick();
        ASSERT_TRUE(hint->isShown());
        auto *bubble = static_cast<HintBubble *>(hint->bubble());
        // Below the number, in the parts the list's cells show for the same row.
        const QRect box(bubble->mapTo(top, bubble->boxRect().topLeft()), bubble->boxRect().size());
        EXPECT_EQ(box.top(), gauge->mapTo(top, QPoint(0, gauge->height())).y() + HintBubble::gap);
        // The expected text comes from the function that explains a number for the same row and
        // sources, so a new wording needs no edit here.
        const HintContent expected = numberExplanationContent(row, c.kind, sources, EStore::appStore);
        QStringList bullets;
        QString title;
        // The bubble's lines are sorted by role: one title, and both kinds of bullets in one list.
        // Lines of other roles are left out of the comparison.
        for (const HintBubble::Line &shown : bubble->lines()) {
            if (shown.role == HintBubble::Role::title)
                title = shown.text;
            else if (shown.role == HintBubble::Role::bullet || shown.role == HintBubble::Role::emphasisedBullet)
                bullets << shown.text;
        }
        EXPECT_EQ(title, expected.title);
        EXPECT_EQ(bullets, expected.bullets + expected.headingBullets);
        ASSERT_FALSE(bullets.isEmpty());
        // Compared with a literal, so a mistake shared by the bubble and the explaining function
        // would still be caught. The start is enough, as more may follow the number.
        EXPECT_TRUE(bullets.front().startsWith(c.firstBullet)) << bullets.front().toStdString();
    }
    QTest::mouseMove(top->windowHandle(), QPoint(2, 2));
    setAppClock(previous);
}

TEST(KeywordDetailPanel, ShowsEverySourcesNumbersOnlyWhenAnotherSourceCounts)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    // Both sources are on offer in all three cases. What differs is the row, which shows that an
    // offered source alone does not bring up the block.
    const std::vector<NumberSourceChoice> sources{sourceEntry("ours", "Built-in"), sourceEntry("astro", "Astro")};
    struct Case
    {
        const char *name;
        std::function<void(KeywordRow &)> change;
        QStringList listed;
    };
    const Case cases[] = {
        {"the built-in numbers alone", [](KeywordRow &) {}, {}},
        {"a module with a volume",
         [](KeywordRow &row) {
             // A volume without a difficulty: a single number from another source is enough to
             // list both sources.
             PhraseNumber number;
             number.source = "astro";
             number.volume = 70;
             row.numbersBySource["astro"] = number;
         },
         {"ours", "astro"}},
        {"a module chosen without a number",
         [](KeywordRow &row) {
             // The source is chosen for volume but has no number, and numbersBySource stays
             // without it. Being chosen is enough to list it, so the user can see the gap.
             NumberResults results;
             results.volume.source = NumberLead::source("astro");
             results.volume.gap = ESourceGap::noNumber;
             results.difficulty.value = 35;
             row.numberResults = results;
         },
         {"ours", "astro"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordRow row = scannedRow();
        c.change(row);
        auto *panel = new KeywordDetailPanel(row, false, {.sources = sources}, window.widget());
        panel->setGeometry(0, 0, 404, 760);
        panel->show();
        auto *block = qobject_cast<SourceNumbersPanel *>(panel->piece("sourceNumbers"));
        // Stays empty when there is no block, which is what the case with the built-in numbers
        // alone expects.
        QStringList listed;
        if (block)
            for (const ListedNumberSource &source : block->listed())
                listed << source.id;
        EXPECT_EQ(listed, c.listed);
        if (block) {
            // Between the numbers line and the verdict, inside the panel's width.
            const int top = block->mapTo(panel, QPoint()).y();
            EXPECT_GT(top,
                      panel->piece("volumeTile")->mapTo(panel, QPoint(0, panel->piece("volumeTile")->height())).y());
            EXPECT_LT(top + block->height(), panel->piece("verdictBox")->mapTo(panel, QPoint()).y());
            EXPECT_TRUE(laidOutOutside(panel).isEmpty()) << laidOutOutside(panel).join(", ").toStdString();
        }
        // The panels share one window and one position, so each is removed before the next is
        // made.
        delete panel;
    }
}

TEST(KeywordHistoryBlock, StartsOnItsMetricKeepsTheChoiceAndDrawsIt)
{
    struct Start
    {
        const char *name;
        KeywordRow row;
        bool forApp;
        HistoryMetric metric;
    };
    // The rule, case by case: a ranked phrase starts on rank, and so does one never searched. A
    // phrase searched without a rank has no current place to show and starts on volume, as does an
    // idea.
    const Start starts[] = {
        {"an app's ranked phrase", scannedRow(), true, HistoryMetric::rank},
        {"an app's phrase never searched", fixtureRow({.phrase = "new"}), true, HistoryMetric::rank},
        {"an app's phrase searched, not ranked",
         fixtureRow({.phrase = "far", .verdict = EStance::keep, .rankBefore = 9}), true, HistoryMetric::volume},
        {"an idea's phrase", scannedRow(), false, HistoryMetric::volume},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(startingHistoryMetric(s.row, s.forApp), s.metric);
    }

    ThemedWindow window(false, false);
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> history(
        std::vector<HistoryPoint>{{.day = "2026-12-29", .rank = 7, .volume = 60, .difficulty = 31},
                                  {.day = "2026-12-30", .rank = 4, .volume = 62, .difficulty = 35}});
    auto *panel = new KeywordDetailPanel(scannedRow(), false, {.history = &history}, window.widget());
    panel->setGeometry(0, 0, 404, 760);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    KeywordHistoryBlock *block = panel->historyBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->chart(), nullptr);
    // The app's places, then each number the user picks, drawn from the same days.
    struct Pick
    {
        int tab;
        HistoryMetric metric;
        std::vector<double> values;
    };
    // A tab of -1 means no click, which tests the metric the block starts on. Otherwise the number
    // is the tab's index: 1 for volume, 2 for difficulty. Every click lands on a metric not yet
    // shown, so each step has to redraw.
    const Pick picks[] = {{-1, HistoryMetric::rank, {7, 4}},
                          {2, HistoryMetric::difficulty, {31, 35}},
                          {1, HistoryMetric::volume, {60, 62}}};
    for (const Pick &pick : picks) {
        SCOPED_TRACE(int(pick.metric));
        if (pick.tab >= 0)
            clickWidget(block->metricChoice()->tabs().at(pick.tab));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Fetched again after the deferred deletions, since the panel may have put a new block in
        // place of the one the old pointer names.
        block = panel->historyBlock();
        EXPECT_EQ(block->metric(), pick.metric);
        ASSERT_NE(block->chart(), nullptr);
        ASSERT_NE(block->chart()->chart(), nullptr);
        std::vector<double> drawn;
        // A day without a value becomes -1, which none of the expected lists contains, so a gap in
        // the line fails the test instead of being skipped.
        for (const std::optional<double> &value : block->chart()->chart()->inputs().values)
            drawn.push_back(value.value_or(-1));
        EXPECT_EQ(drawn, pick.values);
    }
    // A refreshed row of the same keyword keeps the user's choice.
    KeywordRow refreshed = scannedRow();
    refreshed.editSearch().rank = 3;
    panel->setRow(refreshed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row is ranked, so a block that chose afresh would be back on rank. Volume proves that
    // the last click was kept.
    EXPECT_EQ(panel->historyBlock()->metric(), HistoryMetric::volume);

    // An idea's block has no place to choose.
    auto *idea =
        new KeywordDetailPanel(scannedRow(), false, {.facts = {.isIdea = true}, .history = &history}, window.widget());
    idea->setGeometry(0, 0, 404, 760);
    idea->show();
    // With no rank tab, volume moves to index 0 for an idea, so the indices used above hold for an
    // app's panel alone.
    QStringList tabs;
    for (SegmentTab *tab : idea->historyBlock()->metricChoice()->tabs())
        tabs << tab->option().label;
    EXPECT_EQ(tabs, QStringList({"Volume", "Difficulty"}));
}

TEST(TopAppRow, OwnFollowedAndOtherAppsWithTheirCounts)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(440, 400)));
    // The app stands above the open app on two scanned rows of "us": once where the open
    // app is 5th, once where it is not ranked; not where it is behind, hidden or elsewhere.
    const auto ranked = [](const char *phrase, const char *market, std::optional<int> own, QStringList ranking,
                           bool muted = false) {
        KeywordRow row =
            fixtureRow({.phrase = phrase, .market = market, .verdict = EStance::keep, .rank = own, .muted = muted});
        row.editSearch().ranking = std::move(ranking);
        return row;
    };
    // In "a" the rival is 3rd and the own app 5th, in "b" the own app has no rank: both count. In
    // "c" the rival is 2nd behind the own app at 1, "d" is muted and "e" is in "de". That leaves 2
    // for "us".
    const std::vector<KeywordRow> rows{
        ranked("a", "us", 5, {"x", "y", "rival"}), ranked("b", "us", std::nullopt, {"rival"}),
        ranked("c", "us", 1, {"own", "rival"}), ranked("d", "us", 9, {"rival"}, true), ranked("e", "de", 9, {"rival"})};
    EXPECT_EQ(topAppAheadCount(rows, "us", "rival"), 2);
    EXPECT_EQ(topAppAheadCount(rows, "us", "nobody"), 0);

    AppCard rival;
    rival.id = "rival";
    rival.name = "Rival Recipes";
    rival.subtitle = "Cook faster";
    // Values that show the shortening: 12500 ratings read "12.5K" and 4.46 stars are rounded to
    // "4.5".
    rival.ratings = 12'500;
    rival.stars = 4.46;
    std::vector<QString> followed, unfollowed;
    // The relevance of 0.85 makes the name bold, while the row below with 0.2 stays plain. An
    // ahead count of 2 is enough to be mentioned.
    auto *other = new TopAppRow(2, rival, 0.85, "us",
                                {.ownStoreId = "own",
                                 .followed = false,
                                 .aheadCount = 2,
                                 .follow = [&](const AppCard &card) { followed.push_back(card.id); }},
                                window.widget());
    other->setGeometry(0, 0, 404, 80);
    other->show();
    EXPECT_TRUE(other->isNameBold());
    EXPECT_EQ(other->subline(), "Cook faster · above you on 2 keywords");
    EXPECT_EQ(other->sizeLine(), "12.5K · ★ 4.5");
    ASSERT_NE(other->actionButton(), nullptr);
    clickWidget(other->actionButton());
    EXPECT_EQ(followed, std::vector<QString>{"rival"});

    // The same app, but followed: the one action button now has to run unfollow. With a count of 1
    // the subline drops the part about keywords.
    auto *known = new TopAppRow(3, rival, 0.2, "us",
                                {.ownStoreId = "own",
                                 .followed = true,
                                 .aheadCount = 1,
                                 .unfollow = [&](const AppCard &card) { unfollowed.push_back(card.id); }},
                                window.widget());
    known->setGeometry(0, 90, 404, 80);
    known->show();
    EXPECT_FALSE(known->isNameBold());
    EXPECT_EQ(known->subline(), "Cook faster"); // one keyword ahead is not said
    clickWidget(known->actionButton());
    EXPECT_EQ(unfollowed, std::vector<QString>{"rival"});

    AppCard own = rival;
    // The id equal to ownStoreId is what makes this row the app's own; the name plays no part. The
    // row then has no button and ignores the ahead count of 5.
    own.id = "own";
    own.name = "Recipe Box";
    auto *mine = new TopAppRow(1, own, 0.9, "us", {.ownStoreId = "own", .aheadCount = 5}, window.widget());
    mine->setGeometry(0, 180, 404, 80);
    mine->show();
    EXPECT_TRUE(mine->isOwnApp());
    EXPECT_EQ(mine->nameText(), "Recipe Box (this app)");
    EXPECT_EQ(mine->actionButton(), nullptr);
    EXPECT_EQ(mine->subline(), "Cook faster");
    // Three pixels below the top edge at half width, above the text. The selected fill is laid
    // over the background for the expected colour, as it may be translucent.
    const QRgb fill = window.pixelOf(mine, QPointF(mine->width() / 2.0, 3));
    EXPECT_TRUE(nearColour(fill, over(paletteSelectedFill(mine).rgba(), paletteBackground(mine).rgb()), 4))
        << colourText(fill).toStdString();
}

TEST(KeywordDetailPanel, TheTitleLineNamesTheMarketWithTheBrandAndProofBadges)
{
    ThemedWindow window(false, true);
    ASSERT_TRUE(window.show(QSize(440, 800)));
    // Brand and proof vary independently, to show that neither badge depends on the other. Any
    // proof text other than "confirmed" brings up the proof badge, even one the app does not know,
    // such as "maybe later".
    const struct
    {
        const char *what;
        bool brand;
        const char *proof;
        bool proofBadge;
    } cases[] = {
        {"a brand phrase not yet checked", true, "unchecked", true},
        {"a brand phrase confirmed", true, "confirmed", false},
        {"a plain phrase not confirmed", false, "unconfirmed", true},
        {"a plain phrase of an unknown proof text", false, "maybe later", true},
        {"a plain phrase confirmed", false, "confirmed", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeywordRow row = scannedRow();
        row.keyword.brand = c.brand;
        row.keyword.proof = QString::fromLatin1(c.proof);
        auto *panel = new KeywordDetailPanel(row, false, {}, window.widget());
        panel->setGeometry(0, 0, 404, 760);
        panel->show();
        auto *line = qobject_cast<PhraseTitleRow *>(panel->piece("marketLine"));
        ASSERT_NE(line, nullptr);
        // The market's flag and name, in the secondary colour, with no listing dot.
        EXPECT_EQ(line->title()->text(), marketFlagAndName("de"));
        EXPECT_EQ(line->title()->colour(), paletteTextSecondary(line));
        EXPECT_EQ(line->spotDot(), nullptr);
        EXPECT_EQ(line->badge() != nullptr, c.brand);
        // The row's badge and the piece found by name must be one widget; for a plain phrase both
        // are null and the comparison still holds.
        EXPECT_EQ(panel->piece("brandBadge"), line->badge());
        if (line->badge()) {
            const HoverHint *hint = line->badge()->findChild<HoverHint *>();
            ASSERT_NE(hint, nullptr);
            EXPECT_FALSE(hint->text().isEmpty());
        }
        // The proof badge trails the line, after the title and the brand badge.
        QWidget *proof = panel->piece("proofBadge");
        EXPECT_EQ(proof != nullptr, c.proofBadge);
        if (proof) {
            EXPECT_EQ(proof->parentWidget(), line);
            // The neighbour to the left is the brand badge if there is one, otherwise the title.
            // The cast gives both branches of the conditional a common type.
            QWidget *before = line->badge() ? static_cast<QWidget *>(line->badge()) : line->title();
            // The last pixel of a widget is x + width - 1, so the proof badge may follow its
            // neighbour without a gap but may not overlap it.
            EXPECT_GT(proof->x(), before->x() + before->width() - 1);
            EXPECT_FALSE(proof->toolTip().isEmpty());
        }
        delete panel;
    }
}
