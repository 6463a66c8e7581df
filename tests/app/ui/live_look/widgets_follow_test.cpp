// Dialogs and screens kept open across a switch of theme, picked as the settings pick it:
// after dark → light → light glass → dark, each probed text's ink reads against its ground
// and is never the colour of the theme before; a line is drawn as one made in that theme.
#include "app/core/records/domain_records.h"
#include "app/core/services/service_rebuild.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/exchange/restore_confirm_dialog.h"
#include "app/ui/keywords/hidden_keywords_list.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_insights_strip.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/local_variants_dialog.h"
#include "app/ui/keywords/whole_number_dialog.h"
#include "app/ui/listing/listing_field_row.h"
#include "app/ui/root/services_loading_screen.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"
#include "tests/app/ui/live_look/live_root.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Pick
{
    const char *name;
    EThemeMode mode;
    bool glass;
};
// From dark plain.
const Pick picks[] = {
    {"light", EThemeMode::light, false},
    {"light glass", EThemeMode::light, true},
    {"dark", EThemeMode::dark, false},
};

// Opens a dialog over the page; gives the texts to read in it.
using Opener = std::function<QList<LiveText>(QWidget *page)>;

// The pixels of a widget that differ from those of its like in another window.
int differing(const LiveRoot &a, const QWidget *inA, const LiveRoot &b, const QWidget *inB)
{
    const QImage one = a.shot().copy(a.boxOf(inA));
    const QImage other = b.shot().copy(b.boxOf(inB));
    if (one.size() != other.size())
        return int(one.width() * one.height());
    int count = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            count += nearColour(one.pixel(x, y), other.pixel(x, y), 3) ? 0 : 1;
    return count;
}

// Makes each pick in `live`, which holds the pieces kept across the picks, and hands
// `compare` a window opened in the theme picked (at `size`, as `live` was) to make their
// likes in.
void forEachPickBeside(LiveRoot &live, const std::function<void(LiveRoot &fresh)> &compare,
                       std::optional<QSize> size = std::nullopt)
{
    for (const Pick &pick : picks) {
        SCOPED_TRACE(pick.name);
        live.pick(pick.mode, pick.glass);
        LiveRoot fresh(pick.mode, pick.glass);
        ASSERT_TRUE(size ? fresh.show(*size) : fresh.show());
        compare(fresh);
    }
}

QLabel *labelIn(const QWidget *in, const char *name)
{
    return in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

TEST(LivePieces, DialogTextsFollowEachPickedTheme)
{
    const struct
    {
        const char *name;
        Opener open;
    } dialogs[] = {
        {"whole number",
         [](QWidget *page) -> QList<LiveText> {
             WholeNumberRequest request{QStringLiteral("Places"), QStringLiteral("How many places to keep"), 4, 1, 50};
             buildWholeNumberDialog(page, request)->show();
             return {
                 {labelIn(DialogLayer::openIn(page), "explanation"), TextSize::faint, PaletteRole::textSecondary, {}}};
         }},
        {"local variants",
         [](QWidget *page) -> QList<LiveText> {
             TrackedKeyword keyword;
             keyword.uid = QStringLiteral("k1");
             keyword.marketCode = QStringLiteral("us");
             keyword.phrase = QStringLiteral("habit tracker");
             buildLocalVariantsDialog(page, {keyword}, {QStringLiteral("us"), QStringLiteral("gb")}, true)->show();
             return {
                 {labelIn(DialogLayer::openIn(page), "explanation"), TextSize::faint, PaletteRole::textSecondary, {}}};
         }},
        {"restore",
         [](QWidget *page) -> QList<LiveText> {
             RestoreQuestion question{QStringLiteral("2 Jan 2027"), 5, 1, 8, 120, true};
             [](QWidget *at, RestoreQuestion q) -> QCoro::Task<void> {
                 co_await askRestoreConfirmation(at, std::move(q));
             }(page, question);
             DialogLayer *layer = DialogLayer::openIn(page);
             return {{labelIn(layer, "restoreSummary"), TextSize::body, PaletteRole::text, {}},
                     {labelIn(layer, "restoreSettingsNote"), TextSize::faint, PaletteRole::muted, {}}};
         }},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        LiveRoot live(EThemeMode::dark, false);
        ASSERT_TRUE(live.show());
        ASSERT_NE(live.page(), nullptr);
        const QList<LiveText> texts = dialog.open(live.page());
        for (const LiveText &text : texts)
            ASSERT_NE(text.widget, nullptr);
        live.finishSwitch(); // the dialog's own entrance
        for (const Pick &pick : picks) {
            SCOPED_TRACE(pick.name);
            const Palette before = live.palette();
            live.pick(pick.mode, pick.glass);
            ASSERT_NE(live.palette(), before);
            const QStringList faults = faultsOf(live, texts, before);
            saveShot(live.shot(), QStringLiteral("live %1 %2").arg(dialog.name, pick.name));
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
        }
        // Shut, so that no question waits on a window that goes.
        DialogLayer::openIn(live.page())->finish(std::nullopt);
        live.finishSwitch();
    }
}

// The loading screen stands without the services: its theme follows the desktop's dark or
// light preference.
TEST(LivePieces, TheServicesLoadingTextFollowsTheDesktopsChoice)
{
    ThemedWindow window(true, false);
    auto *screen = new ServicesLoadingScreen(true, window.widget());
    screen->resize(600, 400);
    ASSERT_TRUE(window.show(QSize(600, 400)));
    const QLabel *text = screen->loadingLabel();
    ASSERT_FALSE(text->text().isEmpty());
    const auto readsIn = [&](bool dark, const Palette &before) {
        const QRect box(text->mapTo(window.widget(), QPoint(0, 0)), text->size());
        const QImage shot = window.grab();
        const Palette now = buildAppTheme(dark, false).palette;
        QStringList faults = unreadableTexts(shot, {TextBox{"loading text", box, TextSize::faint}}, now, &before);
        if (!nearColour(readInk(shot, box).ink, now.rgba(PaletteRole::textSecondary), 12))
            faults << QStringLiteral("loading text: not in the secondary ink");
        return faults;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Palette before = buildAppTheme(!dark, false).palette;
        screen->setDesktopPrefersDark(dark);
        window.advance(200);
        const QStringList faults = readsIn(dark, before);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// The line under the hidden keywords' header, kept across the picks, is drawn as in a list
// made in the theme picked.
TEST(LivePieces, TheHiddenListsLineFollowsEachPickedTheme)
{
    KeywordWorkspace workspace;
    RowFields row;
    row.phrase = QStringLiteral("habit tracker");
    row.muted = true;
    workspace.setTable(fixtureTable({row}, {"us"}));
    KeywordFilters hidden;
    hidden.showHidden = true;
    workspace.setFilters(hidden);
    settle(workspace);
    const auto listIn = [&](LiveRoot &live) {
        auto *list = new HiddenKeywordsList(workspace, {}, live.page());
        list->setGeometry(0, 0, 700, 300);
        list->show();
        live.finishSwitch();
        return list->findChild<QWidget *>(QStringLiteral("headerLine"));
    };
    // The line's colour on screen, at its middle.
    const auto lineColour = [](const LiveRoot &live, const QWidget *line) {
        const QRect box = live.boxOf(line);
        return live.shot().pixel(box.center());
    };
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show());
    const QWidget *line = listIn(live);
    ASSERT_NE(line, nullptr);
    forEachPickBeside(live, [&](LiveRoot &fresh) {
        const QWidget *made = listIn(fresh);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(live.boxOf(line), fresh.boxOf(made));
        EXPECT_TRUE(nearColour(lineColour(live, line), lineColour(fresh, made), 2))
            << colourText(lineColour(live, line)).toStdString() << " where a list made in this theme draws "
            << colourText(lineColour(fresh, made)).toStdString();
    });
}

// A listing's field row kept across the picks: its label and its count over the limit in
// the picked theme's inks.
TEST(LivePieces, AListingFieldRowsLabelAndCountFollowEachPickedTheme)
{
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show());
    auto *row = new ListingFieldRow(QStringLiteral("Subtitle"), QStringLiteral("Track every habit, daily"), 10, {},
                                    EStore::appStore, nullptr, live.page());
    row->setGeometry(40, 40, 560, row->heightForWidth(560));
    row->show();
    live.finishSwitch();
    // The label stands left of the value, the count between it and the copy button.
    const QRect value = row->value()->geometry();
    const int copy = row->copyRect().left();
    const QList<LiveText> texts = {
        {row, TextSize::faint, PaletteRole::muted, QRect(0, 0, value.left(), value.height())},
        {row, TextSize::faint, PaletteRole::scoreLow,
         QRect(value.right() + 1, 0, copy - value.right() - 1, value.height())},
    };
    for (const Pick &pick : picks) {
        SCOPED_TRACE(pick.name);
        const Palette before = live.palette();
        live.pick(pick.mode, pick.glass);
        const QStringList faults = faultsOf(live, texts, before);
        saveShot(live.shot(), QStringLiteral("live field row %1").arg(pick.name));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// A keyword row's volume gauge kept across the picks is drawn as one made in the theme
// picked: its score colour is the theme's.
TEST(LivePieces, ANumberCellsGaugeFollowsEachPickedTheme)
{
    const auto cellIn = [](LiveRoot &live) {
        auto *cell = new NumberCell(72, std::nullopt, false, QString(), live.page());
        cell->setGeometry(40, 40, 80, 24);
        cell->show();
        live.finishSwitch();
        return cell;
    };
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show());
    const NumberCell *cell = cellIn(live);
    forEachPickBeside(live, [&](LiveRoot &fresh) {
        const NumberCell *made = cellIn(fresh);
        EXPECT_EQ(cell->colour(), made->colour());
        EXPECT_EQ(differing(live, cell, fresh, made), 0);
    });
}

// The keyword page's insight chips kept across the picks are drawn as chips made in the
// theme picked: their icons in the theme's score colours.
TEST(LivePieces, TheInsightChipsFollowEachPickedTheme)
{
    KeywordWorkspace workspace;
    RowFields row;
    row.phrase = QStringLiteral("habit tracker");
    row.verdict = EStance::push;
    workspace.setTable(fixtureTable({row}, {"us"}));
    settle(workspace);
    const auto stripIn = [&](LiveRoot &live) {
        auto *strip = new KeywordInsightsStrip(workspace, {}, live.page());
        strip->setGeometry(40, 40, 600, strip->sizeHint().height());
        strip->show();
        live.finishSwitch();
        return strip;
    };
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show());
    const KeywordInsightsStrip *strip = stripIn(live);
    ASSERT_FALSE(strip->chips().isEmpty());
    forEachPickBeside(live, [&](LiveRoot &fresh) {
        const KeywordInsightsStrip *made = stripIn(fresh);
        EXPECT_EQ(differing(live, strip, fresh, made), 0);
    });
}

// The keyword detail panel's gauges kept across the picks are drawn as in a panel made in
// the theme picked.
TEST(LivePieces, TheDetailPanelsGaugesFollowEachPickedTheme)
{
    RowFields fields;
    fields.phrase = QStringLiteral("recipe book");
    fields.verdict = EStance::push;
    fields.rank = 4;
    fields.volume = 62;
    fields.difficulty = 35;
    const KeywordRow row = fixtureRow(fields);
    const auto panelIn = [&](LiveRoot &live) {
        auto *panel = new KeywordDetailPanel(row, false, {}, live.page());
        panel->setGeometry(20, 20, 404, 600);
        panel->show();
        live.finishSwitch();
        return panel;
    };
    const QSize size(600, 660);
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show(size));
    const KeywordDetailPanel *panel = panelIn(live);
    forEachPickBeside(
        live,
        [&](LiveRoot &fresh) {
            const KeywordDetailPanel *made = panelIn(fresh);
            for (const char *name : {"volumeGauge", "difficultyGauge"}) {
                SCOPED_TRACE(name);
                const QWidget *kept = panel->findChild<QWidget *>(QString::fromLatin1(name));
                const QWidget *fromNew = made->findChild<QWidget *>(QString::fromLatin1(name));
                ASSERT_TRUE(kept && fromNew);
                EXPECT_EQ(differing(live, kept, fresh, fromNew), 0);
            }
        },
        size);
}
