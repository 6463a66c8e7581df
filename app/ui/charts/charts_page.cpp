/*
 * Shows the charts of the open app and swaps its whole body when what can be shown changes.
 * Changed values of the controller and the workspace lead through scheduleRebuild() to rebuild(),
 * which takes a shape from shapeNow(), compares it with the one built last and, if they differ,
 * drops the old body and builds another. The header stays outside the body and survives this.
 * Services arrive through setters after construction; the setters whose values are read only while
 * a body is built clear m_shape first, or rebuild() would see nothing new and return. Pointers to
 * parts are null while their part is not built.
 */
#include "app/ui/charts/charts_page.h"

#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/chart_groups_view.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/charts_header.h"
#include "app/ui/charts/place_by_day_panel.h"
#include "app/ui/charts/rival_charts_panel.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/workspace/workspace_title_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int partsGap = 12;

// Joined together, the two texts are also the key by which rebuild() tells one empty page from
// another.
struct EmptyTexts
{
    QString title;
    QString message;
};

// The first case that holds wins, so the order of the tests is their priority: an idea without a
// category is told to choose one even while a task runs, and a charts state other than read hides
// the text about a running task. rebuild() asks for the texts in every shape, also before an app
// is open; a null app simply counts as no idea.
EmptyTexts emptyTextsOf(const WorkspaceController &workspace, const ChartsController &controller)
{
    const auto &translations = texts::currentTranslations();
    const auto &app = workspace.openApp.value();
    const bool idea = app && app->kind == EAppKind::idea;
    if (idea && app->categories.isEmpty())
        return {translations.ideas().noCategory(), translations.ideas().chooseCategoryNote()};
    const QString title = translations.charts().emptyTitle();
    if (workspace.chartsState.value() != EChartsState::read)
        return {title, translations.charts().emptyNoModule()};
    if (controller.chartsTask.value())
        return {title, translations.charts().emptyReading()};
    if (idea)
        return {title, translations.ideas().chartsEmptyNote()};
    return {title, translations.charts().emptyNote()};
}

} // namespace

ChartsPage::ChartsPage(WorkspaceController &workspace, std::shared_ptr<ChartsController> controller, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("chartsPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 18, 20, 20);
    m_column->setSpacing(16);
    m_header = new ChartsHeader(*m_controller, this);
    m_column->addWidget(m_header);
    // These values decide the shape or the empty texts. The standings view is not among them,
    // because placesPanel() connects it to its own control and a change of view needs no new body.
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&m_controller->loading, &m_controller->rows, &m_controller->chartsTask,
                                  &workspace.openApp, &workspace.chartsState})
        connect(value, &SharedValueBase::changed, this, [this] { scheduleRebuild(); });
    // Called directly, so that the page has a body before its first resize or value change.
    rebuild();
}

// The controller and the rivals' state are shared, and callbacks in the body hold copies of the
// controller, so letting go of the pointers here need not end them. dispose() is therefore called
// outright.
ChartsPage::~ChartsPage()
{
    m_controller->dispose();
    if (m_rivalCharts)
        m_rivalCharts->dispose();
}

// No rebuild is needed for the board: the callbacks are set on the one that exists, or by the next
// rebuild() if there is none yet.
void ChartsPage::setRivalFollowing(RivalFollowing following)
{
    m_following = std::move(following);
    followFromBoard();
}

void ChartsPage::setAppUpdates(std::function<QCoro::Task<void>(TrackedApp)> updateApp, NoticeService *notices)
{
    m_updateApp = std::move(updateApp);
    m_notices = notices;
    // m_updateApp is read only while the empty state is built. Without the reset an empty page
    // already on screen would keep its shape and never gain the button for choosing a category.
    m_shape.reset();
    rebuild();
}

void ChartsPage::setRivalCharts(std::shared_ptr<RivalChartsState> state, std::function<void()> openSources)
{
    m_rivalCharts = std::move(state);
    m_openSources = std::move(openSources);
    m_header->setOpenSources(m_openSources);
    // The rivals panel is made only inside addLeftParts(), so a body built before the state
    // arrived has to be built again, even though its shape stays the same.
    m_shape.reset();
    rebuild();
}

// Each wide or narrow body has a new board, so rebuild() ends with this call. It does nothing for
// the loading and empty shapes, which have no board, or before a following was given.
void ChartsPage::followFromBoard()
{
    if (!m_board || !m_following)
        return;
    // The callbacks own what they need: a guarded pointer that turns null if the workspace is
    // destroyed, and a copy of the following that a later setRivalFollowing() does not change
    // under them.
    QPointer<WorkspaceController> workspace(&m_workspace);
    const RivalFollowing following = *m_following;
    m_board->list()->setFollowing(
        [workspace, following](const AppCard &card) { addRivalFromView(workspace, following, card); },
        [workspace, following](const AppCard &card) { removeRivalFromView(workspace, following, card); });
    AppCardMenuServices menus;
    menus.notices = following.notices;
    m_board->list()->setMenuServices(std::move(menus));
}

void ChartsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width is that of the page, not the window: 1040 is wide, 1039 is narrow. Only crossing
    // the limit rebuilds. While the page is loading or empty the shape ignores the width, so
    // rebuild() returns early and m_wide just waits for the next body with places.
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

ChartsPage::Shape ChartsPage::shapeNow() const
{
    // Loading is tested before the rows, since rows that have not arrived look the same as an app
    // without any and would flash the empty page.
    if (m_controller->loading.value() || !m_workspace.openApp.value())
        return Shape::loading;
    if (m_controller->rows.value().empty())
        return Shape::empty;
    return m_wide ? Shape::wide : Shape::narrow;
}

void ChartsPage::scheduleRebuild()
{
    runOnceQueued(this, m_rebuildScheduled, [this] { rebuild(); });
}

// The box starts without a parent, and adding the content to its layout makes the box the
// content's parent. The side margins are zero so that rows can reach the panel's edges; the title
// brings its own inset of 18. An empty title adds no label.
QWidget *ChartsPage::framed(QWidget *content, const QString &title)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 14, 0, 8);
    column->setSpacing(8);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, box);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(18, 0, 18, 0);
        QFont font = label->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        column->addWidget(label);
    }
    column->addWidget(content);
    return new SurfacePanel(box);
}

QWidget *ChartsPage::placesPanel()
{
    const auto &translations = texts::currentTranslations();
    // Exactly one of m_places and m_groups is set per body. rebuild() remembers the answer in
    // m_several, because going from one market to several changes this panel while the shape stays
    // wide or narrow.
    if (!m_controller->showsSeveralMarkets()) {
        m_places = new ChartPlacesList(*m_controller);
        return framed(m_places, translations.charts().standings().title());
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_viewChoice = new SegmentedChoice(
        {{int(EStandingsView::groups), translations.charts().standings().groups(), std::nullopt},
         {int(EStandingsView::grid), translations.charts().standings().grid(), std::nullopt}},
        QVariant(int(m_controller->view.value())),
        [controller = m_controller](const QVariant &value) {
            controller->setStandingsView(EStandingsView(value.toInt()));
        },
        true, content);
    m_viewChoice->setObjectName(QStringLiteral("chartsStandingsView"));
    // The choice is captured by value because rebuild() nulls m_viewChoice at once, while the old
    // widget lives on until its deferred deletion. As the connection's context the choice also
    // ends the connection when it goes.
    connect(&m_controller->view, &SharedValueBase::changed, m_viewChoice,
            [choice = m_viewChoice, this] { choice->setCurrent(QVariant(int(m_controller->view.value()))); });
    column->addWidget(m_viewChoice, 0, Qt::AlignRight);
    m_groups = new ChartGroupsView(*m_controller, content);
    column->addWidget(m_groups);
    return framed(content, translations.charts().standings().title());
}

void ChartsPage::addLeftParts(QVBoxLayout *column)
{
    column->addWidget(placesPanel());
    const auto &app = m_workspace.openApp.value();
    if (app && app->kind != EAppKind::idea) {
        m_dayPanel = new PlaceByDayPanel(*m_controller);
        column->addWidget(new SurfacePanel(m_dayPanel));
        if (m_rivalCharts)
            column->addWidget(new SurfacePanel(rivalsPanel(*app)));
    }
}

// The options are copied into the panel here, so a following set later reaches it only through
// another body.
RivalChartsPanel *ChartsPage::rivalsPanel(const TrackedApp &app)
{
    RivalChartsPanel::Options options;
    options.onSelectChart = [controller = m_controller](const ChartRef &chart) { controller->selectChart(chart); };
    options.readCharts = [controller = m_controller] { controller->readChartsOfOpenApp(); };
    options.openSources = m_openSources;
    if (m_following)
        options.following = *m_following;
    m_rivalsPanel = new RivalChartsPanel(m_workspace, *m_rivalCharts, std::move(options));
    // Pushes the page's three settings into the panel. All markets needs both the workspace's
    // switch and an app with more than one market: with the switch on and a single market the
    // panel gets false.
    const auto follow = [this, panel = QPointer<RivalChartsPanel>(m_rivalsPanel), several = app.markets.size() > 1] {
        if (!panel)
            return;
        panel->setPeriod(m_controller->compareDays.value());
        panel->setSelectedChart(m_controller->selectedChart.value());
        panel->setAllMarkets(m_workspace.allMarkets.value() && several);
    };
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&m_controller->compareDays, &m_controller->selectedChart, &m_workspace.allMarkets})
        connect(value, &SharedValueBase::changed, m_rivalsPanel, follow);
    // The connections report changes only, so the present values are passed once by hand.
    follow();
    return m_rivalsPanel;
}

void ChartsPage::rebuild()
{
    const Shape shape = shapeNow();
    const EmptyTexts empty = emptyTextsOf(m_workspace, *m_controller);
    const QString emptyKey = empty.title + empty.message;
    const bool several = m_controller->showsSeveralMarkets();
    // Nothing is rebuilt while the page would look the same, which keeps the scroll position and
    // the parts' own state. The empty texts count only for the empty shape: a task that starts
    // while places are shown changes the key but not the body.
    if (m_shape == shape && several == m_several && (shape != Shape::empty || emptyKey == m_emptyKey))
        return;
    m_shape = shape;
    m_several = several;
    m_emptyKey = emptyKey;
    if (m_body) {
        m_column->removeWidget(m_body);
        // Deletion is deferred because a signal from a widget inside the old body may still be
        // running. Taking it out of the layout first keeps the old and the new body from sharing
        // the column.
        m_body->deleteLater();
    }
    // All pointers into the old body are cleared before the switch, since each case sets only the
    // parts it builds and the accessors must give null for the rest.
    m_body = nullptr;
    m_places = nullptr;
    m_groups = nullptr;
    m_viewChoice = nullptr;
    m_dayPanel = nullptr;
    m_rivalsPanel = nullptr;
    m_chooseCategory = nullptr;
    m_board = nullptr;
    m_empty = nullptr;
    const auto &translations = texts::currentTranslations();
    switch (shape) {
    case Shape::loading: {
        m_body = new QWidget(this);
        auto *centre = new QVBoxLayout(m_body);
        centre->addStretch(1);
        centre->addWidget(new BusySpinner(28, m_body), 0, Qt::AlignCenter);
        centre->addStretch(1);
        break;
    }
    case Shape::empty: {
        const auto &app = m_workspace.openApp.value();
        // The button needs a way to save the category; without m_updateApp the empty state shows
        // its texts alone, as m_chooseCategory is still null.
        if (app && app->kind == EAppKind::idea && app->categories.isEmpty() && m_updateApp) {
            QPointer<WorkspaceController> workspace(&m_workspace);
            WorkspaceTitleServices services;
            services.notices = m_notices;
            services.updateApp = m_updateApp;
            m_chooseCategory = new PillButton(
                translations.ideas().chooseCategory(),
                [this, workspace, services] { changeOpenAppCategory(this, workspace, services); }, {.filled = true});
            m_chooseCategory->setObjectName(QStringLiteral("chartsChooseCategory"));
        }
        m_empty = new EmptyState(AppIcon::leaderboard, empty.title, empty.message, m_chooseCategory, this);
        m_empty->setObjectName(QStringLiteral("chartsEmpty"));
        m_body = m_empty;
        break;
    }
    case Shape::wide: {
        m_body = new QWidget(this);
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(partsGap);
        // Only the left side scrolls, so the board stays in view while the places move.
        auto *scroll = new QScrollArea(m_body);
        scroll->setObjectName(QStringLiteral("chartsPlacesScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *left = new QWidget(scroll);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->setSpacing(partsGap);
        addLeftParts(leftColumn);
        // The stretch takes the spare height, so that short panels stay at the top instead of
        // being pulled apart.
        leftColumn->addStretch(1);
        scroll->setWidget(left);
        row->addWidget(scroll, 3);
        m_board = new ChartBoardPanel(*m_controller);
        row->addWidget(new SurfacePanel(m_board), 2);
        break;
    }
    case Shape::narrow: {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("chartsPlacesScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget(scroll);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(partsGap);
        addLeftParts(column);
        m_board = new ChartBoardPanel(*m_controller);
        auto *board = new SurfacePanel(m_board);
        // Inside a scrolling column the board gets no height from the window, so it is given one
        // of its own.
        board->setFixedHeight(narrowBoardHeight);
        column->addWidget(board);
        column->addStretch(1);
        scroll->setWidget(content);
        m_body = scroll;
        break;
    }
    }
    m_column->addWidget(m_body, 1);
    // The new board knows nothing of the following yet.
    followFromBoard();
}

} // namespace quorvel
