/*
 * Lays out the page that lists followed and suggested competitors and, unless the open app is an
 * idea, compares them by keywords and charts. The widgets are a throwaway view: a change in the
 * watched shared values, the charts state or the width class schedules one queued rebuild(), which
 * clears the column and builds it again. The cards, the table and the charts panel send follow,
 * unfollow and ignore to the controller and do not alter the page themselves. Pointers to built
 * widgets therefore hold just until the next rebuild.
 */
#include "app/ui/rivals/rivals_page.h"

#include "app/keywords/rivals/rival_charts_state.h"
#include "app/keywords/rivals/rivals_page_controller.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_tab_switches.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/rivals/rival_card.h"
#include "app/ui/rivals/rival_rank_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The layouts a width can lead to. The first two are for apps with a comparison beside or below
// the list; the idea shapes have just the list, with its width limited in ideaList. The value is
// kept in m_shape to notice when a resize crosses a threshold.
enum Shape { sideBySide = 0, stacked = 1, ideaList = 2, ideaStacked = 3 };

QLabel *textLabel(const QString &text, QWidget *parent, int pixels, int weight, TextInk colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(colour));
    return label;
}

// With no open app this is false, so the page is then laid out as for an ordinary app.
bool isIdea(const WorkspaceController &workspace)
{
    return workspace.openApp.value() && workspace.openApp.value()->kind == EAppKind::idea;
}

} // namespace

RivalsPage::RivalsPage(WorkspaceController &workspace, std::shared_ptr<RivalsPageController> controller,
                       QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("rivalsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, and long labels wrap instead of scrolling
    // sideways, as the horizontal bar is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 18, 20, 24);
    m_column->setSpacing(20);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // One action can change several of these values, so they lead to the queued rebuild and not to
    // rebuild() itself.
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&m_controller->followedStandings, &m_controller->suggestedStandings,
                                  &m_controller->keywordsExpanded, &workspace.marketCode, &workspace.marketRows})
        connect(value, &SharedValueBase::changed, this, [this] { scheduleRebuild(); });
    // The first build runs at once, so the page has its content as soon as it is constructed.
    rebuild();
}

// The page ends the work of its controller and charts state itself. Both are shared pointers, so
// letting go of them would not be enough while someone else holds one.
RivalsPage::~RivalsPage()
{
    m_controller->dispose();
    if (m_rivalCharts)
        m_rivalCharts->dispose();
}

// The charts state is optional and arrives after construction. Until it is set, the page shows no
// chart comparison for followed rivals.
void RivalsPage::setRivalCharts(std::shared_ptr<RivalChartsState> state, std::function<void()> openSources)
{
    m_rivalCharts = std::move(state);
    m_openSources = std::move(openSources);
    scheduleRebuild();
}

void RivalsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 40 is the column's left and right margin of 20 each, so a page 1000 wide has 960 for its
    // parts. rebuild() works out the shape in the same way; if the two differed, a resize could
    // ask for rebuilds that never settle.
    const int w = event->size().width() - 40;
    const int shape = isIdea(m_workspace) ? (w >= ideaListFrom ? ideaList : ideaStacked)
                                          : (w >= sideBySideFrom ? sideBySide : stacked);
    // Within one shape the layouts adapt by themselves, so dragging the window's edge rebuilds
    // just when a threshold is crossed.
    if (shape != m_shape)
        scheduleRebuild();
}

void RivalsPage::scheduleRebuild()
{
    // m_rebuildScheduled marks a rebuild as pending, so several requests before it runs end in
    // one.
    runOnceQueued(this, m_rebuildScheduled, [this] { rebuild(); });
}

QCoro::Task<void> RivalsPage::addByPicking()
{
    // The dialog can stay open for long, and the page may be deleted in the meantime. After the
    // co_await, members may be touched just when self is still set.
    QPointer<RivalsPage> self(this);
    AddAppDialogOptions options;
    options.title = texts::currentTranslations().rivals().addTitle();
    options.marketCode = m_workspace.marketCode.value();
    auto asking = showAddAppDialog(this, std::move(options));
    // An empty choice means that no app was picked, and nothing is followed. The choice lives in
    // the coroutine's frame, so its card stays valid while followRival is awaited.
    const std::optional<AddAppChoice> choice = co_await std::move(asking);
    if (choice && self)
        co_await self->m_controller->followRival(choice->card);
}

void RivalsPage::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are freed apart. The
    // widgets go by deleteLater() because one of them may still be handling an event.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // These point into the widgets just given up for deletion. Parts that the new layout leaves
    // out, such as the table without followed rivals, must read as null and not as the old widget.
    m_followed.clear();
    m_suggested.clear();
    m_table = nullptr;
    m_chartsPanel = nullptr;
    m_count = nullptr;
    m_showAll = nullptr;
    m_comparison = nullptr;
    const auto &texts = texts::currentTranslations().rivals();
    const int w = width() - 40;
    const bool idea = isIdea(m_workspace);
    // Recorded from the width used for this build, so that the next resizeEvent compares against
    // what is really on screen.
    m_shape = idea ? (w >= ideaListFrom ? ideaList : ideaStacked) : (w >= sideBySideFrom ? sideBySide : stacked);

    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(texts.title(), top, 22, 600, paletteText));
    titles->addWidget(textLabel(texts.subtitle({countryDisplayName(m_workspace.marketCode.value())}), top, 13, 400,
                                paletteTextSecondary));
    topRow->addLayout(titles, 1);
    // The task is not kept: a QCoro task starts at once and runs on after its Task object is
    // dropped.
    auto *add = new PillButton(
        QStringLiteral("+ ") + texts.addTitle(), [this] { addByPicking(); }, {}, top);
    add->setObjectName(QStringLiteral("rivalsAdd"));
    topRow->addWidget(add, 0, Qt::AlignTop);
    m_column->addWidget(top);

    m_list = buildList();
    auto *body = new QWidget;
    // The casts give both branches the common type that the conditional operator needs.
    QBoxLayout *parts = m_shape == sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(body))
                                              : static_cast<QBoxLayout *>(new QVBoxLayout(body));
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(m_shape == sideBySide ? 24 : 22);
    if (m_shape == ideaList)
        m_list->setMaximumWidth(760);
    // List and comparison have the same stretch, so side by side they share the width equally. The
    // top alignment keeps the shorter one from being centred against the longer.
    parts->addWidget(m_list, 1, Qt::AlignTop);
    if (!idea) {
        m_comparison = buildComparison();
        parts->addWidget(m_comparison, 1, Qt::AlignTop);
    }
    m_column->addWidget(body);
    // Takes up the spare height, so a short page stays at the top of the scroll area.
    m_column->addStretch(1);
}

QWidget *RivalsPage::buildList()
{
    const auto &translations = texts::currentTranslations();
    const auto &texts = translations.rivals();
    const bool idea = isIdea(m_workspace);
    // Without an open app the store falls back to appStore, as every card needs one for its
    // low-rating test.
    const EStore store = m_workspace.openApp.value() ? m_workspace.openApp.value()->store : EStore::appStore;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("rivalsList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The callbacks are copied into the cards' buttons, so they hold a guarded pointer and do
    // nothing once the page is gone.
    QPointer<RivalsPage> self(this);
    RivalCardActions actions;
    actions.follow = [self](const AppCard &card) {
        if (self)
            self->m_controller->followRival(card);
    };
    actions.unfollow = [self](const AppCard &card) {
        if (self)
            self->m_controller->unfollowRival(card);
    };
    actions.ignore = [self](const AppCard &card) {
        if (self)
            self->m_controller->ignoreRival(card);
    };
    column->addWidget(textLabel(texts.yours(), list, 13, 600, paletteText));
    const auto &followed = m_controller->followedStandings.value();
    if (followed.empty())
        column->addWidget(textLabel(texts.noneYet(), list, 12, 400, paletteMuted));
    for (const KeywordStanding &standing : followed) {
        // The braces fill RivalCardNumbers by position: card, keywords, above, typicalRank. Two of
        // these are neighbouring ints, so swapping ranked and above would still compile and show
        // the wrong figures.
        auto *card = new RivalCard({rivalCardOf(standing.rival), standing.ranked, standing.above, standing.medianRank},
                                   store, true, idea, actions, list);
        m_followed.append(card);
        column->addWidget(card);
    }
    column->addSpacing(14);
    column->addWidget(
        textLabel(idea ? translations.ideas().topHeading() : texts.oftenAbove(), list, 13, 600, paletteText));
    const auto &suggested = m_controller->suggestedStandings.value();
    if (suggested.empty())
        column->addWidget(
            textLabel(idea ? translations.ideas().topNone() : texts.noneAbove(), list, 12, 400, paletteMuted));
    for (const TopRival &rival : suggested) {
        // A medianPlace of 0 stands for no place here and becomes nullopt, which the card shows as
        // a dash; a median of 4.5 is passed on as it is.
        auto *card = new RivalCard({rival.card, rival.keywordsHeld, rival.aboveYou,
                                    rival.medianPlace > 0 ? std::optional<double>(rival.medianPlace) : std::nullopt},
                                   store, false, idea, actions, list);
        m_suggested.append(card);
        column->addWidget(card);
    }
    return list;
}

QWidget *RivalsPage::buildComparison()
{
    const auto &translations = texts::currentTranslations();
    const auto &texts = translations.rivals();
    auto *comparison = new QWidget;
    comparison->setObjectName(QStringLiteral("rivalsComparison"));
    auto *column = new QVBoxLayout(comparison);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Works on a copy, since the market rows are shared. Muted keywords are dropped before
    // counting, so they appear neither in the table nor in the totals.
    std::vector<KeywordRow> rows;
    for (const KeywordRow &row : *m_workspace.marketRows.value())
        if (!row.keyword.muted)
            rows.push_back(row);
    // Sorting comes before folding, so the rows kept are the first ones in the keyword table's
    // current order.
    rows = sortKeywordRows(m_workspace.keywords().sort(), rows);
    const int all = int(rows.size());
    const bool any = !m_controller->followedStandings.value().empty();
    // Tells whether there is something to fold, not whether it is folded now. It stays true when
    // expanded, so the count and the button to fold again remain. Without followed rivals there is
    // no table, and so nothing to cut.
    const bool cut = any && all > RivalsPageController::foldedKeywordRows;
    if (cut && !m_controller->keywordsExpanded.value())
        rows.resize(size_t(RivalsPageController::foldedKeywordRows));

    auto *header = new QHBoxLayout;
    QLabel *title = textLabel(texts.byKeywords(), comparison, 13, 600, paletteText);
    title->setWordWrap(false);
    header->addWidget(title);
    if (cut) {
        // The size is read after the resize above and before the rows are moved into the table
        // below: 30 sorted rows cut to 12 would pass 12 and 30, and once expanded 30 and 30.
        m_count = textLabel(texts.shownOf({int(rows.size()), all}), comparison, 12, 400, paletteMuted);
        m_count->setObjectName(QStringLiteral("rivalsShownOf"));
        header->addWidget(m_count);
    }
    header->addStretch(1);
    // The workspace is not owned by the page, so callbacks that reach it directly check that it
    // still exists.
    QPointer<WorkspaceController> workspace(&m_workspace);
    auto *open = new PillButton(
        texts.openIn({translations.workspace().tabs().keywords()}),
        [workspace] {
            if (workspace)
                openRivalsInKeywords(*workspace);
        },
        {}, comparison);
    header->addWidget(open);
    column->addLayout(header);
    if (!any) {
        column->addWidget(textLabel(texts.compareNone(), comparison, 12, 400, paletteMuted));
    } else {
        // The label width of 236 is repeated in the charts panel's options below, and the two must
        // be changed together.
        m_table = new RivalRankTable(m_workspace, 236, comparison);
        m_table->setRivals(m_controller->rivalsInCategoryOrder());
        m_table->setRows(std::move(rows));
        m_table->setRowAction([workspace](const KeywordRow &row) {
            if (workspace)
                openRowInKeywordsTab(*workspace, row);
        });
        QPointer<RivalsPage> self(this);
        // setRivals has already built heads, but with empty callbacks. This call builds them again
        // with follow and unfollow in place, so the menus do not work without it.
        m_table->setFollowing(
            [self](const AppCard &card) {
                if (self)
                    self->m_controller->followRival(card);
            },
            [self](const AppCard &card) {
                if (self)
                    self->m_controller->unfollowRival(card);
            },
            {});
        column->addWidget(m_table);
        if (cut) {
            const bool expanded = m_controller->keywordsExpanded.value();
            // The button changes just the controller's state. The table grows or folds when
            // keywordsExpanded reports the change and the page is rebuilt, which also replaces
            // this button and its text.
            m_showAll = new PillButton(
                expanded ? texts.foldKeywords() : texts.showAllKeywords({all}),
                [this] { m_controller->toggleRivalKeywordsExpanded(); }, {}, comparison);
            m_showAll->setObjectName(QStringLiteral("rivalsShowAll"));
            column->addWidget(m_showAll, 0, Qt::AlignLeft);
        }
    }
    // Three cases: with no followed rival the heading stands over a note, with rivals and a charts
    // state the panel is built, and with rivals but no state the section is left out altogether.
    if (!any) {
        column->addSpacing(14);
        column->addWidget(textLabel(texts.byCharts(), comparison, 13, 600, paletteText));
        column->addWidget(textLabel(texts.compareNone(), comparison, 12, 400, paletteMuted));
    } else if (m_rivalCharts) {
        column->addSpacing(14);
        column->addWidget(textLabel(texts.byCharts(), comparison, 13, 600, paletteText));
        RivalChartsPanel::Options options;
        options.showHeading = false;
        // Its app columns line up with the keyword table's above.
        options.labelColumnWidth = 236;
        options.onSelectChart = [workspace](const ChartRef &chart) {
            if (workspace)
                openChartInChartsTab(*workspace, chartKeyOf(chart));
        };
        // Copied and not moved, because each later rebuild needs m_openSources again.
        options.openSources = m_openSources;
        QPointer<RivalsPage> page(this);
        options.follow = [page](const AppCard &card) {
            if (page)
                page->m_controller->followRival(card);
        };
        options.unfollow = [page](const AppCard &card) {
            if (page)
                page->m_controller->unfollowRival(card);
        };
        m_chartsPanel = new RivalChartsPanel(m_workspace, *m_rivalCharts, std::move(options), comparison);
        column->addWidget(new SurfacePanel(m_chartsPanel));
    }
    return comparison;
}

} // namespace quorvel
