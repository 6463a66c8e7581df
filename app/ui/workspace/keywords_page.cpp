/*
 * Builds the keywords page from the controller's values and redoes the part that a change touches.
 * Signals connected in the constructor lead to refresh(), which picks one of four layouts and
 * rebuilds the column when the layout changes. In the full layout rebuildBody() fills the view
 * stack, while new search results go through showShownRows(), which first tries to keep the table.
 * The detail panel is a child of the page, outside the column, and layOut() places the two
 * together. Replaced widgets are hidden and deleted later, and pointers into the column are null
 * in the layouts that lack the part, so they are tested before use.
 */
#include "app/ui/workspace/keywords_page.h"

#include "app/ui/controls/notice_bar.h"

#include "app/ui/exchange/keyword_import_dialog.h"

#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/ui/keywords/keyword_table_line.h"

#include "app/keywords/ops/keyword_edits.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/keywords/filter_chips_row.h"
#include "app/ui/keywords/hidden_keywords_list.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_row_runner.h"
#include "app/ui/keywords/keyword_row_services.h"
#include "app/ui/keywords/filters_button.h"
#include "app/ui/keywords/keyword_insights_strip.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keyword_task_strip.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/phrase_history_dialog.h"
#include "app/ui/keywords/store_hints_panel.h"
#include "app/ui/keywords/workspace_table_bridge.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/workspace/add_popover.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "app/ui/workspace/keyword_views.h"
#include "app/ui/workspace/keywords_body_area.h"
#include "app/ui/workspace/workspace_table_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int columnGap = 10;

// isIdea is read once, when the facts are made, while the two name functions read the controller
// at each call and so follow later changes. They hold it by reference, so the facts must not
// outlive the controller.
KeywordPageFacts pageFacts(const WorkspaceController &controller, NoticeService *notices)
{
    KeywordPageFacts facts;
    const std::optional<TrackedApp> &app = controller.openApp.value();
    facts.isIdea = app && app->kind == EAppKind::idea;
    facts.notices = notices;
    facts.rivalName = [&controller](const QString &appId) {
        // A rival without a name shows as its id, and so does an id that belongs to no rival.
        for (const DBRivalItem &rival : controller.rivals.value())
            if (rival.appId == appId)
                return rival.name.isEmpty() ? appId : rival.name;
        return appId;
    };
    // The source's name as the settings list it, read when it is asked for.
    facts.sourceName = [&controller](const QString &sourceId) {
        const std::optional<WorkspaceNumbersState> &numbers = controller.numbersState.value();
        // Until the numbers state is there the bare source id stands in for the name.
        return numbers ? numberSourceName(numbers->choices, sourceId) : sourceId;
    };
    return facts;
}

} // namespace

namespace {

// The chart draws each scanned day's place and leading numbers.
std::vector<HistoryPoint> historyPointsOf(const std::vector<KeywordHistoryDay> &days)
{
    std::vector<HistoryPoint> points;
    points.reserve(days.size());
    for (const KeywordHistoryDay &day : days) {
        HistoryPoint point;
        point.day = day.day;
        // A number the day lacks is not written, so a gap does not turn into a 0: a day with place
        // 12 and no volume or difficulty sets only the day and rank 12.0.
        if (day.rank)
            point.rank = double(*day.rank);
        if (day.volume)
            point.volume = double(*day.volume);
        if (day.difficulty)
            point.difficulty = double(*day.difficulty);
        points.push_back(point);
    }
    return points;
}

} // namespace

KeywordsPage::KeywordsPage(WorkspaceController &controller, KeywordsPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("keywordsPage"));
    m_host = new WorkspaceTableHost(controller, this);
    // The placeholder while the rows load and the column after cross-fade.
    m_ready = new FadeSwitch(this);
    m_ready->setObjectName(QStringLiteral("keywordsReady"));
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("keywordsColumn"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(16, 12, 16, 0);
    m_columnLayout->setSpacing(columnGap);

    const auto onChange = [this] { refresh(); };
    // These values decide wantedLayout() or the empty state's text, so a change of one may call
    // for another layout. They often change together, and refresh() does little when the layout
    // stays the same.
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&controller.openApp, &controller.loadedKeywords, &controller.keywordsLoading,
                                  &controller.marketCode, &controller.allMarkets, &controller.firstLoadError})
        connect(value, &SharedValueBase::changed, this, onChange);
    connect(&controller.keywords(), &KeywordWorkspace::countsChanged, this, onChange);
    connect(&controller.keywords(), &KeywordWorkspace::shownRowsChanged, this, [this] {
        // Runs first, because new filters can change the layout, as when the hidden keywords are
        // listed on a page with no visible ones; m_layout is then up to date for the test below.
        refresh();
        if (m_layout == Layout::full)
            showShownRows();
    });
    connect(&controller.keywordView, &SharedValueBase::changed, this, [this] {
        m_openGroups.clear(); // another view starts with its groups closed
        if (m_layout != Layout::full)
            return;
        // The open groups are cleared before this, as a grouped table copies them into its options
        // when it is built.
        rebuildBody();
        if (m_insights)
            m_insights->rebuild(); // the top apps insight shows whether its view is chosen
        if (auto *footer = qobject_cast<KeywordsFooter *>(m_footer.data()))
            footer->rebuild(); // what the count line offers depends on the view
    });
    connect(&controller.selectedRow, &SharedValueBase::changed, this, &KeywordsPage::updateDetail);
    connect(&controller.rivals, &SharedValueBase::changed, this, [this] {
        if (auto *panel = qobject_cast<KeywordDetailPanel *>(m_detail.data()))
            panel->refreshFollowed();
    });
    connect(&controller.selectedNumbers, &SharedValueBase::changed, this, &KeywordsPage::updateDetailHistory);
    // The trend reads the places of the days with a scan, which load after the rows.
    connect(&controller.keywords(), &KeywordWorkspace::historyDaysChanged, this, [this] {
        if (listShown())
            rebuildBody();
    });
    // A scan on a day already shown changes places but not the days.
    connect(&controller.keywordHistory, &SharedValueBase::changed, this, &KeywordsPage::refillTrends);
    // A source's first numbers on the rows (a numbers task that ended) bring its columns.
    connect(&controller.keywords(), &KeywordWorkspace::numberColumnsChanged, this, [this] {
        if (listShown())
            rebuildBody();
    });
    m_host->setRowActions(
        [this](const QPoint &at, const std::vector<KeywordRow> &rows) { showRowMenu(at, rows); },
        [this](const std::vector<KeywordRow> &rows) {
            // Starring needs both the store and the notices, the same condition runRowAction()
            // sets for the other actions.
            if (m_services.keywords && m_services.notices)
                toggleKeywordsStarred(rowServices(), keywordsOfRows(rows));
        },
        [this](const std::vector<KeywordRow> &rows) { runRowAction(KeywordRowAction::copyPhrases, rows); });
    connect(&controller.stripTasks, &SharedValueBase::changed, this, &KeywordsPage::rebuildTaskStrip);
    connect(&controller.keywordTasks, &SharedValueBase::changed, this, onChange); // find, bring or stop
    connect(&controller.marketCode, &SharedValueBase::changed, this, [this] {
        // The menus belong to different layouts, so one or both of these pointers can be null.
        for (WaysToAddMenu *menu : {m_emptyWays.data(), m_toolbarWays.data()})
            if (menu)
                menu->refreshHint();
    });
    connect(&controller.meaningsRunning, &SharedValueBase::changed, this, &KeywordsPage::rebuildTaskStrip);
    refresh();
}

KeywordsPage::~KeywordsPage() = default;

WaysToAddMenu *KeywordsPage::waysToAddMenu() const
{
    // clearColumn() resets both menus and each layout makes just one of them, so at most one is
    // set.
    return m_emptyWays ? m_emptyWays.data() : m_toolbarWays.data();
}

KeywordAddLine *KeywordsPage::addLine() const
{
    // The empty layout has its add line in the column. In the full layout there is one only while
    // the popover is open, so callers have to expect null.
    if (m_emptyAddLine)
        return m_emptyAddLine;
    if (m_popover && m_popover->isOpen())
        return qobject_cast<KeywordAddLine *>(m_popover->content());
    return nullptr;
}

bool KeywordsPage::showsNoKeywords() const
{
    // Listing the hidden keywords counts as having something to show. With 0 visible and 5 hidden
    // keywords, turning showHidden on leads to the full layout, whose body lists the 5; without
    // this test the page would stay in the empty state.
    return m_controller.keywords().counts().visible == 0 && !m_controller.keywords().filters().showHidden;
}

KeywordsPage::Layout KeywordsPage::wantedLayout() const
{
    // Tested first, since a failed first load also has no keywords and would otherwise count as
    // waiting. An error that comes while keywords are loaded does not hide them.
    if (m_controller.firstLoadError.value() && !m_controller.loadedKeywords.value())
        return Layout::failed;
    // Loading counts as waiting even when earlier keywords are still there, and so does having no
    // open app.
    if (m_controller.keywordsLoading.value() || !m_controller.openApp.value() || !m_controller.loadedKeywords.value())
        return Layout::waiting;
    return showsNoKeywords() ? Layout::empty : Layout::full;
}

void KeywordsPage::refresh()
{
    const Layout wanted = wantedLayout();
    // The same layout keeps its widgets, and with them the search text, the scroll position and
    // the focus; their contents follow other signals. m_built lets the first call through, when no
    // column has been built yet.
    if (m_built && wanted == m_layout) {
        if (m_layout == Layout::empty)
            buildEmpty(); // the empty state names the market and the counts
        return;
    }
    m_layout = wanted;
    m_built = true;
    rebuildColumn();
}

void KeywordsPage::clearColumn()
{
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The widget is hidden at once because deleteLater() waits for the event loop.
    while (QLayoutItem *item = m_columnLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater(), widget->hide();
        delete item;
    }
    // The old widgets live until the event loop runs, so the pointers are reset by hand:
    // rebuildToolbarActions(), rebuildBody() and rebuildTaskStrip() test them and would otherwise
    // work on a column that is going away. m_detail is left to updateDetail(), as it is not part
    // of the column.
    m_toolbar = nullptr;
    m_viewBar = nullptr;
    m_search = nullptr;
    m_filtersButton = nullptr;
    m_popover = nullptr;
    m_emptyAddLine = nullptr;
    m_emptyWays = nullptr;
    m_toolbarWays = nullptr;
    m_emptyActions = nullptr;
    m_taskSlot = nullptr;
    m_taskStrip = nullptr;
    m_insights = nullptr;
    m_bodyArea = nullptr;
    m_views = nullptr;
    m_table = nullptr;
    m_hidden = nullptr;
    m_missingView = nullptr;
    m_emptyState = nullptr;
    m_footer = nullptr;
}

void KeywordsPage::showReady(bool ready)
{
    const QString key = ready ? QStringLiteral("ready") : QStringLiteral("waiting");
    // The failed, empty and full layouts share the key "ready", so going from one to another
    // changes the column in place without a cross-fade.
    if (m_ready->current() && m_ready->currentKey() == key)
        return;
    // The switch drops the child it leaves: the column leaves its holder first.
    m_column->hide();
    m_column->setParent(this);
    m_ready->switchTo(key, [this, ready]() -> QWidget * {
        auto *holder = new QWidget;
        auto *fill = new QVBoxLayout(holder);
        if (ready) {
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(m_column);
            m_column->show();
        } else {
            // The column brings its own margins, so its holder has none. The placeholder's holder
            // copies them, 16 at the sides and 12 on top, so both start at the same place.
            fill->setContentsMargins(m_columnLayout->contentsMargins());
            fill->addWidget(new KeywordPageWaiting(holder));
        }
        return holder;
    });
}

void KeywordsPage::rebuildColumn()
{
    clearColumn();
    // The column is moved into its holder before the new widgets are added to it.
    showReady(m_layout != Layout::waiting);
    switch (m_layout) {
    case Layout::waiting:
        break; // the placeholder stands in the switch, over the column
    case Layout::failed:
        buildFailed();
        break;
    case Layout::empty:
        buildEmpty();
        break;
    case Layout::full:
        buildFull();
        break;
    }
    // The panel belongs to the full layout; in the others updateDetail() gets an empty key and
    // takes the panel away.
    updateDetail();
    layOut();
}

void KeywordsPage::buildFailed()
{
    auto *retry = new PillButton(
        texts::currentTranslations().workspace().retry(), [this] { m_controller.retryFirstLoad(); }, {}, nullptr);
    retry->setObjectName(QStringLiteral("retryButton"));
    // The load's error is the title itself, with no note under it.
    auto *state = new EmptyState(AppIcon::info, m_controller.firstLoadError.value().value_or(QString()), QString(),
                                 retry, m_column);
    state->setObjectName(QStringLiteral("loadFailed"));
    m_emptyState = state;
    m_columnLayout->addWidget(state, 1);
}

// The app and the market are functions, so an add line that stays open reads the present ones at
// each use. Those two use the page directly, so the inputs must not be called after it is gone.
KeywordAddInputs KeywordsPage::addInputs()
{
    KeywordAddInputs inputs;
    inputs.app = [this] { return m_controller.openApp.value(); };
    inputs.marketCode = [this] { return m_controller.marketCode.value(); };
    inputs.add = m_services.add;
    inputs.notices = m_services.notices;
    // The functions below may be called when the page no longer exists; the guarded pointer then
    // makes them answer false or do nothing.
    QPointer<KeywordsPage> self(this);
    inputs.showsNoKeywords = [self] { return self && self->showsNoKeywords(); };
    inputs.setReopenAdd = [self](bool on) {
        if (self)
            self->m_reopenAdd = on;
    };
    return inputs;
}

void KeywordsPage::buildEmpty()
{
    const auto &texts = texts::currentTranslations();
    // refresh() comes here again on each change of the counts or the market. The add line, the
    // menu and the task slot are made once per column, so typed text and focus survive while the
    // state below them is replaced.
    if (!m_emptyAddLine) {
        auto *top = new QWidget;
        auto *topRow = new QHBoxLayout(top);
        topRow->setContentsMargins(0, 0, 0, 0);
        topRow->setSpacing(8);
        m_emptyAddLine = new KeywordAddLine(addInputs(), &m_targets, false, top);
        topRow->addWidget(m_emptyAddLine, 1);
        m_emptyWays = new WaysToAddMenu(waysInputs(), false, top);
        topRow->addWidget(m_emptyWays, 0, Qt::AlignVCenter);
        auto *panel = new SurfacePanel(top, {}, m_column);
        panel->setObjectName(QStringLiteral("addPanel"));
        m_columnLayout->addWidget(panel);
        m_taskSlot = new QWidget(m_column);
        new QVBoxLayout(m_taskSlot);
        m_taskSlot->layout()->setContentsMargins(0, 0, 0, 0);
        m_columnLayout->addWidget(m_taskSlot);
        rebuildTaskStrip();
    }
    const RowCounts &counts = m_controller.keywords().counts();
    QString title;
    QString note;
    AppIcon icon = AppIcon::search;
    // No active market code means the all-markets view. Its texts depend on whether a keyword task
    // is running, while a single market names its country.
    if (!m_controller.activeMarketCode()) {
        const bool looking = !m_controller.keywordTasks.value().isEmpty();
        title = looking ? texts.keywords().empty().lookingTitle() : texts.keywords().empty().title();
        note = looking ? texts.keywords().empty().lookingNote() : texts.keywords().empty().note();
    } else {
        const QString country = countryDisplayName(m_controller.marketCode.value());
        title = texts.keywords().empty().countryTitle({country});
        note = texts.keywords().empty().countryNote();
        // The keywords hidden in this market are mentioned after the note, so an empty page does
        // not look as if they were lost.
        if (counts.hidden > 0)
            note += u' ' + texts.keywords().empty().hiddenHere({qint64(counts.hidden)});
        icon = AppIcon::storefront;
    }
    const EmptyKeywordActionsInputs actionInputs = emptyActionsInputs();
    const QString actionsKey = EmptyKeywordActions::stateKey(actionInputs);
    // The old state stays when its title, its note and the key of its actions are unchanged.
    // Without this check each change of the counts would replace the buttons, even one being
    // pressed.
    if (auto *state = qobject_cast<EmptyState *>(m_emptyState.data()); state &&
        state->titleLabel()->property("plainText").toString() == title &&
        state->messageLabel()->property("plainText").toString() == note &&
        state->property("actionsKey").toString() == actionsKey)
        return;
    if (m_emptyState) {
        m_columnLayout->removeWidget(m_emptyState);
        m_emptyState->hide();
        m_emptyState->deleteLater();
    }
    m_emptyActions = new EmptyKeywordActions(actionInputs);
    auto *state = new EmptyState(icon, title, note, m_emptyActions, m_column);
    state->setObjectName(QStringLiteral("emptyState"));
    // Kept on the widget for the comparison the next call makes.
    state->setProperty("actionsKey", actionsKey);
    m_emptyState = state;
    m_columnLayout->addWidget(state, 1);
}

// Widgets are added in the order they stand from top to bottom: toolbar, task slot, filter chips,
// insights and the body with its footer, which takes the remaining height.
void KeywordsPage::buildFull()
{
    const KeywordPageFacts facts = pageFacts(m_controller, m_services.notices);
    auto *toolbar = new QWidget(m_column);
    toolbar->setObjectName(QStringLiteral("keywordsToolbar"));
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The view bar and the search field take the width the buttons leave.
    m_viewBar = new KeywordViewBar(
        m_controller, m_searchText,
        [this](const QString &text) {
            // The page keeps the text too, so a search field built for a later column starts with
            // it.
            m_searchText = text;
            m_controller.keywords().setSearchText(text);
        },
        toolbar);
    row->addWidget(m_viewBar, 1);
    m_toolbar = toolbar;
    m_search = m_viewBar->searchField();
    m_columnLayout->addWidget(toolbar);
    // Needs m_toolbar, and comes after the view bar is in the row because the buttons are appended
    // behind it.
    rebuildToolbarActions();

    m_taskSlot = new QWidget(m_column);
    new QVBoxLayout(m_taskSlot);
    m_taskSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->addWidget(m_taskSlot);
    rebuildTaskStrip();

    // Without the shared open state there are no chips, and rebuildToolbarActions() makes no
    // filters button either.
    if (m_services.filtersOpen)
        m_columnLayout->addWidget(
            new FilterChipsRow(m_controller.keywords(), *m_services.filtersOpen, facts, m_column));
    KeywordInsightsActions insights;
    insights.isIdea = facts.isIdea;
    insights.selectMarket = [this](const QString &code) { m_controller.selectMarket(code); };
    insights.showTopApps = [this] { m_controller.selectKeywordView(EKeywordView::topApps); };
    insights.topAppsShown = [this] { return m_controller.keywordView.value() == EKeywordView::topApps; };
    if (facts.isIdea) // an idea's last chip finds keywords for all its markets
        insights.lastAction = [this] { findKeywords(FindKeywordsScope::all); };
    m_insights = new KeywordInsightsStrip(m_controller.keywords(), insights, m_column);
    m_columnLayout->addWidget(m_insights);

    KeywordsFooterInputs footer;
    footer.facts = facts;
    // Asked at each use, so the footer's rebuild() after a change of view gets the new one. The
    // history, markets and competitors views count as other.
    footer.view = [this] {
        switch (m_controller.keywordView.value()) {
        case EKeywordView::list:
            return FooterView::list;
        case EKeywordView::topApps:
            return FooterView::topApps;
        case EKeywordView::map:
            return FooterView::map;
        default:
            return FooterView::other;
        }
    };
    footer.picked.scanTasks = &m_controller.phraseScans;
    // Bringing keywords needs a second market as the target, so an app with 1 market cannot and
    // one with 2 can. showRowMenu() applies the same test.
    footer.picked.canBring = m_controller.openApp.value() && m_controller.openApp.value()->markets.size() > 1;
    footer.picked.runAction = [this](KeywordRowAction action, const std::vector<KeywordRow> &rows) {
        runRowAction(action, rows);
    };
    if (const std::optional<TrackedApp> &app = m_controller.openApp.value(); app && m_services.numberModules)
        footer.numberModules = m_services.numberModules(app->store);
    if (m_services.askModule)
        footer.askModule = [this](const QString &moduleId, bool again) {
            // The app is read when the button is used; with none open the request is dropped.
            if (const std::optional<TrackedApp> &app = m_controller.openApp.value())
                m_services.askModule(*app, moduleId, again);
        };
    auto *bar = new KeywordsFooter(m_controller.keywords(), footer, m_column);
    m_footer = bar;
    m_bodyArea = new KeywordsBodyArea(bar, m_column);
    // Tells the page of the body area's own resizes, which eventFilter() uses to decide on the
    // trend column.
    m_bodyArea->installEventFilter(this);
    m_columnLayout->addWidget(m_bodyArea, 1);
    // Comes last, since it does nothing until m_bodyArea is set.
    rebuildBody();
}

// Called for a new toolbar and again when the compact form changes, so each part has to deal with
// an earlier one still in the row.
void KeywordsPage::rebuildToolbarActions()
{
    if (!m_toolbar)
        return;
    // The cast relies on buildFull() giving the toolbar a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // The filters button can change its form in place, so it stays. The menu and the popover are
    // removed and appended again, which keeps the order filters, menu, add.
    if (m_filtersButton) {
        m_filtersButton->setCompact(m_compact);
    } else if (m_services.filtersOpen) {
        m_filtersButton =
            new FiltersButton(m_controller.keywords(), *m_services.filtersOpen, m_services.saveFiltersOpen,
                              pageFacts(m_controller, m_services.notices), m_compact, m_toolbar);
        row->addWidget(m_filtersButton);
    }
    if (m_toolbarWays) {
        row->removeWidget(m_toolbarWays);
        m_toolbarWays->hide();
        m_toolbarWays->deleteLater();
    }
    m_toolbarWays = new WaysToAddMenu(waysInputs(), m_compact, m_toolbar);
    row->addWidget(m_toolbarWays);
    // A widget made inside a visible parent starts hidden, so it is shown here. In a toolbar not
    // yet visible it appears together with the toolbar.
    if (m_toolbar->isVisible())
        m_toolbarWays->show();
    // Read before the old popover goes, so crossing the compact width while it is open opens the
    // new one too.
    const bool wasOpen = m_popover && m_popover->isOpen();
    if (m_popover) {
        row->removeWidget(m_popover);
        m_popover->hide();
        m_popover->deleteLater();
    }
    QPointer<KeywordsPage> self(this);
    auto content = [self](QWidget *parent) -> QWidget * {
        if (!self)
            return nullptr;
        // This line and the empty layout's one get the same m_targets, which belongs to the page
        // and so outlasts both of them.
        auto *line = new KeywordAddLine(self->addInputs(), &self->m_targets, true, parent);
        line->setMinimumWidth(360);
        return line;
    };
    m_popover = new AddPopover(
        m_compact, content, m_reopenAdd || wasOpen,
        [self] {
            if (self)
                self->m_reopenAdd = false;
        },
        m_toolbar);
    row->addWidget(m_popover);
    if (m_toolbar->isVisible())
        m_popover->show();
}

void KeywordsPage::rebuildBody()
{
    if (!m_bodyArea)
        return;
    // Reset first, then each branch sets just the one it shows, so none of them keeps pointing at
    // a body that has been replaced.
    m_table = nullptr;
    m_hidden = nullptr;
    m_missingView = nullptr;
    // The stack is made once for each body area. Later calls reuse it, and with it the kept views.
    if (!m_views || m_bodyArea->body() != m_views) {
        m_views = new KeywordViewStack;
        m_bodyArea->setBody(m_views);
    }
    // Tested before the view, so the hidden keywords take the place of whichever view is chosen.
    if (m_controller.keywords().filters().showHidden) {
        HiddenKeywordsInputs inputs;
        inputs.runAction = [this](KeywordRowAction action, const std::vector<KeywordRow> &rows) {
            runRowAction(action, rows);
        };
        inputs.showRowMenu = [this](const QPoint &at, const std::vector<KeywordRow> &rows) { showRowMenu(at, rows); };
        m_hidden = new HiddenKeywordsList(m_controller.keywords(), inputs);
        m_views->showPassing(m_hidden);
        // setBody() looked for scroll areas while the stack was still empty, so a new body has to
        // be looked through here. The unique connections keep a repeat from connecting the same
        // bar twice.
        m_bodyArea->watchScrolling();
        return;
    }
    const EKeywordView view = m_controller.keywordView.value();
    if (!keywordViewBuilt(view)) {
        m_missingView = missingKeywordViewState(view, [this] { m_controller.selectKeywordView(EKeywordView::list); });
        m_views->showPassing(m_missingView);
        return;
    }
    if (view != EKeywordView::list) {
        // Asked before showKept(), which builds a missing body; afterwards there would be no
        // telling a new body from an old one that still needs the present rows.
        const bool fresh = !m_views->kept(view);
        m_views->showKept(view, [this, view] { return buildKeptView(view); });
        // Comes after showKept(), so the passing body is no longer the current page when it is
        // removed and the stack does not switch to some other page in between.
        m_views->showPassing(nullptr);
        if (!fresh)
            showKeptRows(view);
        m_bodyArea->watchScrolling();
        return;
    }
    KeywordTableOptions options;
    options.groups = tableGroups();
    if (options.groups) {
        options.openGroups = m_openGroups;
        options.groupToggle = [this](const KeywordTableGroup &group) { toggleGroup(group.key); };
    }
    m_columnsGrouped = options.groups.has_value();
    m_columns = listColumns(m_columnsGrouped);
    // The functions below each hold a share of these columns. The table being replaced is deleted
    // later and may still use its own after m_columns has moved on to new ones.
    std::shared_ptr<const KeywordListColumns> columns = m_columns;
    options.extraHeaders = [columns] { return columns->headers(); };
    options.cells = [columns](const KeywordRow &row) { return columns->cells(row); };
    options.refillCells = [columns](const QList<QWidget *> &cells, const KeywordRow &row) {
        return columns->refillCells(cells, row);
    };
    options.groupCells = [columns](const KeywordTableGroup &group) { return columns->groupCells(group.rows.copied()); };
    options.extraWidth = columns->totalWidth();
    // Grouped, the groups point at the workspace's shown rows: no copy of them.
    std::vector<KeywordRow> rows =
        options.groups ? std::vector<KeywordRow>() : m_controller.keywords().shownRows().copied();
    // The columns were made just before with the same grouping, so the headers and the cells of
    // the lines come from one object and agree.
    m_table = new KeywordTableView(m_host, std::move(rows), std::move(options));
    m_views->showPassing(m_table);
    m_bodyArea->watchScrolling();
}

void KeywordsPage::toggleGroup(const QString &key)
{
    // QSet::remove() returns true when the key was there, so an open group closes here and a
    // closed one is added as open.
    if (!m_openGroups.remove(key))
        m_openGroups.insert(key);
    rebuildBody(); // the old table goes later, so the line that asked finishes its click
}

std::shared_ptr<const KeywordListColumns> KeywordsPage::listColumns(bool grouped) const
{
    return std::make_shared<const KeywordListColumns>(this, listColumnsInputs(grouped));
}

// Collects what decides the columns at this moment. followTrendRoom() calls it again to see what
// the present width would give, so it must not change the page.
KeywordListColumnsInputs KeywordsPage::listColumnsInputs(bool grouped) const
{
    KeywordListColumnsInputs inputs;
    inputs.context = const_cast<KeywordsPage *>(this);
    inputs.workspace = &m_controller.keywords();
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    // With no open app the App Store stands in, so the inputs are still complete.
    const EStore store = app ? app->store : EStore::appStore;
    inputs.idea = app && app->kind == EAppKind::idea;
    inputs.appStore = store == EStore::appStore;
    inputs.store = store;
    // Without a numbers state the choices and the leading sources keep their defaults.
    if (const std::optional<WorkspaceNumbersState> &numbers = m_controller.numbersState.value()) {
        inputs.entries = numbers->choices;
        inputs.volumeLead = volumeSourceFor(numbers->leads, store);
        inputs.difficultyLead = difficultySourceFor(numbers->leads, store);
    }
    // The extra columns follow the order of the picks, and those not shown are skipped.
    for (const NumberColumnPick &pick : m_controller.keywords().numberColumnPicks())
        if (pick.shown)
            inputs.shownExtras.push_back(pick.column);
    const bool allMarkets = !m_controller.activeMarketCode();
    inputs.wideVerdict = grouped && allMarkets;
    // The days are read once, which is why a change of them rebuilds the body. The history below
    // is a pointer to the live value, so refillTrends() can draw new places with the same columns.
    inputs.trendDays = m_controller.keywords().historyDays();
    inputs.history = &m_controller.keywordHistory;
    // The keyword block with its check boxes, and the market column in the all-markets view.
    const int nameBlock = 54 + 18 + 210 + (allMarkets ? KeywordTableLine::marketWidth : 0) + 18;
    // Before its first layout the body area may have no width yet, and the page's own width is
    // used; eventFilter() corrects the choice once the real width is known.
    const int room = m_bodyArea && m_bodyArea->width() > 0 ? m_bodyArea->width() : width();
    // In a single market the block takes 54 + 18 + 210 + 18 = 300, so a body 1000 wide leaves 700.
    // The all-markets view also takes off the market column. The result is negative when the body
    // is narrower than the block.
    inputs.roomLeft = room - nameBlock;
    QPointer<KeywordsPage> self(const_cast<KeywordsPage *>(this));
    inputs.openChart = [self](const KeywordRow &row) {
        if (self)
            self->openKeywordChart(row);
    };
    return inputs;
}

std::optional<std::vector<KeywordTableGroup>> KeywordsPage::tableGroups() const
{
    const std::vector<KeywordGroup> &groups = m_controller.keywords().groups();
    // No value means a flat table, which differs from a grouped table with no groups in it.
    if (groups.empty())
        return std::nullopt;
    return keywordTableGroupsOf(groups);
}

void KeywordsPage::showShownRows()
{
    // The table of the same view stays: a keystroke in the search only changes its rows.
    if (listShown() && !m_controller.keywords().filters().showHidden) {
        std::optional<std::vector<KeywordTableGroup>> groups = tableGroups();
        std::vector<KeywordRow> rows =
            groups ? std::vector<KeywordRow>() : m_controller.keywords().shownRows().copied();
        // A table that cannot take the rows returns false and the body is built anew below. The
        // moved vectors are not used again after this.
        if (m_table->showRows(std::move(rows), std::move(groups)))
            return;
    }
    // Other views and the hidden list come here directly: a kept view gets its rows through
    // showKeptRows(), and the hidden list is made afresh.
    rebuildBody();
}

void KeywordsPage::rebuildTaskStrip()
{
    if (!m_taskSlot)
        return;
    const bool wanted = !m_controller.stripTasks.value().isEmpty() || m_controller.meaningsRunning.value();
    m_taskSlot->setVisible(wanted); // an empty slot would still take the column's gap
    // The strip holds pointers to the controller's values, so this method only deals with its
    // coming and going. Going from 1 task to 2 ends here and leaves the strip as it is.
    if (wanted == bool(m_taskStrip))
        return;
    if (m_taskStrip) {
        m_taskStrip->hide();
        m_taskStrip->deleteLater();
        // Reset now, because the strip itself lives until the event loop runs and the test above
        // would still count it.
        m_taskStrip = nullptr;
    }
    if (wanted) {
        KeywordTaskInputs inputs{&m_controller.stripTasks, &m_controller.meaningsRunning, m_services.stopTask};
        m_taskStrip = new KeywordTaskStrip(inputs, m_taskSlot);
        m_taskSlot->layout()->addWidget(m_taskStrip);
    }
    m_taskSlot->setVisible(wanted);
}

void KeywordsPage::updateDetail()
{
    const std::shared_ptr<const KeywordRow> row = m_controller.selectedRow.value();
    // An empty key means no panel: nothing is selected, or the layout is not the full one.
    const QString key = row && m_layout == Layout::full ? row->keyword.uid : QString();
    auto *shown = qobject_cast<KeywordDetailPanel *>(m_detail.data());
    // Another keyword, or the page crossed the width that floats the panel: a fresh one.
    if (key != m_detailKey || (shown && shown->isFloating() != detailFloats())) {
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        // Stored even when empty, so selecting the same keyword again after closing counts as a
        // change and builds a new panel.
        m_detailKey = key;
        if (!key.isEmpty()) {
            KeywordDetailInputs inputs;
            inputs.facts = pageFacts(m_controller, m_services.notices);
            inputs.scanTasks = &m_controller.phraseScans;
            inputs.hintsReadable = &m_controller.hintsReadable;
            // The panel reads the page's own value, so updateDetailHistory() can bring it new
            // points without a new panel.
            inputs.history = &m_detailHistory;
            inputs.historyFailed = &m_controller.selectedNumbersFailed;
            if (const std::optional<WorkspaceNumbersState> &numbers = m_controller.numbersState.value())
                inputs.sources = numbers->choices;
            QPointer<KeywordsPage> page(this);
            // A copy, since the selected row may be cleared or replaced before the chart is asked
            // for.
            const KeywordRow shownRow = *row;
            inputs.openHistory = [page, shownRow](HistoryMetric metric) {
                if (page)
                    page->openKeywordChart(shownRow, metric);
            };
            inputs.runAction = [this](KeywordRowAction action, const std::vector<KeywordRow> &rows) {
                runRowAction(action, rows);
            };
            // Without a store the function stays unset. It holds the store's pointer and not the
            // page.
            if (KeywordsStore *store = m_services.keywords)
                inputs.rephrase = [store](DBKeywordItem keyword, QString text) {
                    return rephraseKeyword(*store, trackedKeywordFromRow(keyword), std::move(text));
                };
            inputs.openUrl = [open = m_services.openUrl](const QString &url) {
                if (open)
                    open(QUrl(url));
            };
            inputs.close = [this] { m_controller.selectRow(std::nullopt); };
            const std::optional<TrackedApp> &app = m_controller.openApp.value();
            inputs.ownStoreId = app ? app->storeId : std::nullopt;
            inputs.isFollowed = [this](const QString &storeId) { return m_controller.isRivalOfOpenApp(storeId); };
            inputs.tableRows = [this]() -> std::shared_ptr<const std::vector<KeywordRow>> {
                const std::shared_ptr<const KeywordTable> table = m_controller.loadedKeywords.value();
                // The rows share the table's life, so a later load cannot free them under the panel.
                return table ? std::shared_ptr<const std::vector<KeywordRow>>(table, &table->rows) : nullptr;
            };
            // Following and unfollowing get a guarded controller and their own copy of the
            // services, so they do not depend on the page still being there.
            QPointer<WorkspaceController> controller(&m_controller);
            const RivalFollowing following = m_services.rivals;
            inputs.follow = [controller, following](const AppCard &card) {
                addRivalFromView(controller, following, card);
            };
            inputs.unfollow = [controller, following](const AppCard &card) {
                removeRivalFromView(controller, following, card);
            };
            // Fills the history before the panel is made, so the panel starts with the points
            // already read.
            updateDetailHistory();
            m_detail = new KeywordDetailPanel(*row, width() < besideFrom, std::move(inputs), this);
            m_detail->setObjectName(QStringLiteral("keywordDetail"));
            // A notice is read beside the panel, not over its content.
            m_detail->setProperty(NoticeBar::keepClearProperty, true);
            m_detail->show();
        }
    } else if (auto *panel = qobject_cast<KeywordDetailPanel *>(m_detail.data()); panel && row) {
        panel->setRow(*row); // the same keyword refreshed
    }
    // Also needed when the panel has gone, so that the column takes its width back.
    layOut();
}

void KeywordsPage::updateDetailHistory()
{
    const auto &numbers = m_controller.selectedNumbers.value();
    // No value stays apart from an empty list: the first says that no numbers are there, the
    // second that they hold no days.
    m_detailHistory.set(numbers ? std::optional(historyPointsOf(*numbers)) : std::nullopt);
}

void KeywordsPage::openKeywordChart(const KeywordRow &row, std::optional<HistoryMetric> metric)
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    const bool idea = app && app->kind == EAppKind::idea;
    QPointer<WorkspaceController> controller(&m_controller);
    // The captures live in the lambda and not in the coroutine's frame, so the controller is used
    // only before the co_await. The row is taken by value and lives in the frame.
    PhraseHistoryBody::Load load =
        [controller](KeywordRow asked) -> QCoro::Task<std::optional<std::vector<HistoryPoint>>> {
        if (!controller)
            co_return std::nullopt;
        try {
            auto reading = controller->readHistoryOf(std::move(asked));
            const std::vector<KeywordHistoryDay> days = co_await reading;
            co_return historyPointsOf(days);
        } catch (const std::exception &) {
            co_return std::nullopt; // the chart says it could not read
        }
    };
    showPhraseHistoryDialog(this, &m_controller.keywords(), row, idea, std::move(load), metric);
}

// Made anew for each action. The functions read the controller when called, so an action that
// takes a while sees the app, the selection and the rows of that moment; they use the page
// directly and must not outlive it.
KeywordRowServices KeywordsPage::rowServices()
{
    KeywordRowServices services;
    services.keywords = m_services.keywords;
    services.notices = m_services.notices;
    services.openApp = [this] { return m_controller.openApp.value(); };
    services.selectedKey = [this]() -> std::optional<QString> {
        const auto row = m_controller.selectedRow.value();
        return row ? std::optional<QString>(row->keyword.uid) : std::nullopt;
    };
    services.clearSelection = [this] { m_controller.selectRow(std::nullopt); };
    services.rows = [this] {
        const auto table = m_controller.loadedKeywords.value();
        // Hands out a copy of the rows, which a later load cannot change; with nothing loaded it
        // is empty.
        return table ? table->rows : std::vector<KeywordRow>{};
    };
    services.openUrl = m_services.openUrl;
    services.queueScan = m_services.queueScan;
    services.queueBring = m_services.queueKeywordBring;
    services.hasSmartConnection = m_services.adding.hasSmartAi;
    services.fetchHints = m_services.fetchHints;
    services.exportRows = [this](QWidget *context, std::vector<KeywordRow> rows) {
        return openKeywordExportDialog(context, exportRequest(std::move(rows)), m_services.exchange);
    };
    return services;
}

WaysToAddInputs KeywordsPage::waysInputs()
{
    WaysToAddInputs inputs;
    inputs.app = [this] { return m_controller.openApp.value(); };
    inputs.marketCode = [this] { return m_controller.marketCode.value(); };
    inputs.counts = [this] { return m_controller.keywords().counts().markets; };
    inputs.tasks = [this] { return m_controller.keywordTasks.value(); };
    // The suggestions dialog asks the store through the hints source.
    inputs.hintsAvailable = [this] { return m_controller.hintsReadable.value() && bool(m_services.fetchHints); };
    inputs.find = [this](FindKeywordsScope scope) { findKeywords(scope); };
    inputs.storeHints = [this] { openStoreHints(); };
    inputs.bring = [this](const QString &source, const QStringList &targets) { bringKeywords(source, targets); };
    // Importing and pasting write to the keyword store; without one both functions stay unset.
    if (m_services.exchange.keywords) {
        inputs.importFile = [this] {
            // A copy and not a reference into the controller, so the app handed on stays the same
            // if another is opened during the call.
            if (const std::optional<TrackedApp> app = m_controller.openApp.value())
                importKeywordsFromFile(this, *app, m_services.exchange);
        };
        inputs.pasteTable = [this] {
            if (const std::optional<TrackedApp> app = m_controller.openApp.value())
                importKeywordsFromClipboard(this, *app, m_services.exchange);
        };
    }
    return inputs;
}

// Gathers the picked rows, the shown rows and the loaded rows side by side, copied, so the request
// does not change while the dialog is open.
KeywordExportRequest KeywordsPage::exportRequest(std::vector<KeywordRow> picked) const
{
    KeywordExportRequest request;
    request.app = m_controller.openApp.value().value_or(TrackedApp());
    request.picked = std::move(picked);
    request.shown = m_controller.keywords().shownRows().copied();
    if (const auto table = m_controller.loadedKeywords.value()) {
        request.all = table->rows;
        request.marketScales = table->marketScales;
    }
    for (const DBRivalItem &rival : m_controller.rivals.value()) {
        // Ignored rivals stay in the controller's list, so they are left out here.
        if (rival.ignored)
            continue;
        AppCard card;
        card.id = rival.appId;
        card.name = rival.name;
        request.rivals.push_back(std::move(card));
    }
    request.extraColumns = m_controller.keywords().numberColumns();
    return request;
}

// Most fields are values of this moment and not functions as in waysInputs(), because buildEmpty()
// makes a key from them and compares it with that of the state shown.
EmptyKeywordActionsInputs KeywordsPage::emptyActionsInputs()
{
    EmptyKeywordActionsInputs inputs;
    if (const std::optional<TrackedApp> &app = m_controller.openApp.value())
        inputs.app = *app;
    inputs.marketCode = m_controller.marketCode.value();
    inputs.allMarkets = !m_controller.activeMarketCode();
    inputs.tasks = m_controller.keywordTasks.value();
    inputs.counts = m_controller.keywords().counts().markets;
    inputs.hidden = m_controller.keywords().counts().hidden;
    inputs.find = [this](FindKeywordsScope scope) { findKeywords(scope); };
    inputs.stop = [this] { stopKeywordSearch(m_controller, m_services.adding); };
    inputs.bring = [this](const QString &source, const QStringList &targets) { bringKeywords(source, targets); };
    inputs.showHidden = [this] {
        // Changes a copy of the filters in use, so the others stay set. With showHidden on,
        // showsNoKeywords() is false and the page moves on to the full layout.
        KeywordFilters filters = m_controller.keywords().filters();
        filters.showHidden = true;
        m_controller.keywords().setFilters(filters);
    };
    return inputs;
}

void KeywordsPage::findKeywords(FindKeywordsScope scope)
{
    startFindKeywords(this, &m_controller, m_services.adding, scope);
}

void KeywordsPage::bringKeywords(const QString &source, const QStringList &targets)
{
    bringKeywordsToMarkets(m_services.adding, m_controller.openApp.value(), source, targets);
}

void KeywordsPage::openStoreHints()
{
    // Without notices or an open app the dialog does not open.
    if (m_services.notices && m_controller.openApp.value())
        showStoreHintsDialog(this, rowServices(), m_controller.marketCode.value());
}

void KeywordsPage::runRowAction(KeywordRowAction action, const std::vector<KeywordRow> &rows)
{
    if (!m_services.keywords || !m_services.notices)
        return;
    runKeywordRowAction(this, rowServices(), action, rows);
}

void KeywordsPage::showRowMenu(const QPoint &globalPosition, const std::vector<KeywordRow> &rows)
{
    if (!m_services.keywords || !m_services.notices || !window())
        return;
    const QSet<QString> picked(m_controller.keywords().pickedRows().cbegin(),
                               m_controller.keywords().pickedRows().cend());
    // Refilled for each menu from the workspace's picks and anchor, so a menu does not start with
    // those of the one before.
    m_menuPicks.reset(picked, m_controller.keywords().pickAnchor());
    // The menu is placed in the window's coordinates: with the window's content at 100, 50 on the
    // screen, a click at 340, 250 becomes 240, 200.
    runKeywordRowMenu(this, rowServices(), window()->mapFromGlobal(globalPosition), rows, m_menuPicks,
                      m_controller.phraseScans.value(),
                      m_controller.openApp.value() && m_controller.openApp.value()->markets.size() > 1);
}

void KeywordsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
    followTrendRoom();
}

bool KeywordsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The body's layout sets its width after the page's resize (on the first show, after
    // the list was made): the room is known only then.
    if (watched == m_bodyArea && event->type() == QEvent::Resize)
        followTrendRoom();
    // The event is passed on, so watching the body area does not keep the resize from it.
    return QWidget::eventFilter(watched, event);
}

// Makes trial columns for the present width and compares only whether they show the trend. The
// body is thus rebuilt when the width crosses that limit and not at each step of a resize. The
// grouping is that of the table shown.
void KeywordsPage::followTrendRoom()
{
    // The trend comes and goes with the room beside the other columns.
    if (m_columns && listShown() &&
        KeywordListColumns(this, listColumnsInputs(m_columnsGrouped)).trendShown() != m_columns->trendShown())
        rebuildBody();
}

void KeywordsPage::refillTrends()
{
    if (!m_table || !m_columns || !m_columns->trendShown() || !listShown())
        return;
    // Lines of groups have no row to draw from, and lines out of sight are left alone.
    for (KeywordTableLine *line : m_table->lines())
        if (line->isVisible() && line->entry().row && line->showsRowCells())
            m_columns->refillTrend(line->cells(), *line->entry().row);
}

void KeywordsPage::layOut()
{
    const bool beside = width() >= besideFrom;
    QRect columnRect = rect();
    if (m_detail) {
        if (beside) {
            // A QRect's right edge is its last pixel, hence the -1. Were the page 1200 wide, the
            // panel 360 and the margin 10, the edge would be 829 and the column 830 wide, ending
            // where the panel starts.
            columnRect.setRight(width() - besideWidth - panelMargin - 1);
            m_detail->setGeometry(width() - panelMargin - besideWidth, panelMargin, besideWidth,
                                  height() - 2 * panelMargin);
        } else {
            // A floating panel lies over the column, which keeps the full width.
            m_detail->setGeometry(width() - panelMargin - floatingWidth, panelMargin, floatingWidth,
                                  height() - 2 * panelMargin);
        }
        // The panel and the column's holder are siblings, so the panel has to be put on top.
        m_detail->raise();
    }
    m_ready->setGeometry(columnRect);
    // Queued, because updateDetail() deletes the panel and ends in layOut() again; a direct call
    // would replace the panel in the middle of placing it.
    if (auto *panel = qobject_cast<KeywordDetailPanel *>(m_detail.data()); panel && panel->isFloating() != !beside)
        QMetaObject::invokeMethod(this, &KeywordsPage::updateDetail, Qt::QueuedConnection);
    const QMargins margins = m_columnLayout->contentsMargins();
    // Measured from the width the column is about to have, less its margins: a column 700 wide has
    // 700 - 16 - 16 = 668 to compare.
    const bool compact = columnRect.width() - margins.left() - margins.right() < compactBelow;
    if (compact != m_compact) {
        // Set before the rebuild, which reads it. Without a toolbar the rebuild returns at once
        // and the flag waits for the next buildFull().
        m_compact = compact;
        rebuildToolbarActions();
    }
}

} // namespace quorvel
