/*
 * Keeps one body under an optional heading: the note with suggestions, the loading strip, the
 * empty note or the table, picked afresh on each rebuild. The shared values it listens to and its
 * three setters all end in scheduleRebuild, which queues a single rebuild. A rebuild discards the
 * heading and body and makes new ones, so a pointer got from the accessors holds only until the
 * next one. The table leaves folding and sorting to this cycle: it changes the shared state, and
 * the panel answers with a new table.
 */
#include "app/ui/charts/rival_charts_panel.h"

#include "app/keywords/rivals/rival_charts_state.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/rivals/no_rivals_note.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The info icon of the title line; its hint says how to read the table.
class PanelInfo : public QWidget
{
public:
    PanelInfo(const QString &text, QWidget *parent) : QWidget(parent)
    {
        new HoverHint(this, text);
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::info, QRectF(rect()), paletteMuted(this));
    }
};

} // namespace

// The first rebuild runs directly, so the panel has its content when the constructor returns;
// later ones are queued. The body must read m_options, since options has been moved from.
RivalChartsPanel::RivalChartsPanel(WorkspaceController &workspace, RivalChartsState &state, Options options,
                                   QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_state(state)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("rivalChartsPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, m_options.showHeading ? 16 : 6, 0, 8);
    m_column->setSpacing(4);
    // These are the shared values that rebuild and the table read. The table does not listen to
    // the sort or the open groups itself, so a value dropped here would leave a click on a head or
    // group without visible effect.
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&state.rivalChartStandings, &state.reading, &state.expandedGroups, &state.sortColumn,
                                  &state.sortAscending, &workspace.openApp, &workspace.rivals, &workspace.chartsState,
                                  &workspace.marketCode, &workspace.marketRows})
        connect(value, &SharedValueBase::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

void RivalChartsPanel::setPeriod(int days)
{
    if (days == m_period)
        return;
    m_period = days;
    scheduleRebuild();
}

void RivalChartsPanel::setSelectedChart(const std::optional<ChartRef> &chart)
{
    if (chart == m_selected)
        return;
    m_selected = chart;
    scheduleRebuild();
}

void RivalChartsPanel::setAllMarkets(bool all)
{
    if (all == m_allMarkets)
        return;
    m_allMarkets = all;
    scheduleRebuild();
}

// The flag joins several changes made in a row into one rebuild. Queuing also matters because the
// change may come from a click inside the table that the rebuild replaces.
void RivalChartsPanel::scheduleRebuild()
{
    runOnceQueued(this, m_rebuildScheduled, [this] { rebuild(); });
}

// Gives the competitors in the order of rivalsByStanding, which becomes the order of the table's
// columns.
std::vector<RivalRecord> RivalChartsPanel::rivalColumns() const
{
    std::vector<RivalRecord> rivals;
    for (const KeywordStanding &standing : m_workspace.rivalsByStanding()) {
        try {
            rivals.push_back(rivalFromRow(standing.rival));
        } catch (const std::exception &) {
            // A row whose categories do not read still has its column, its categories unknown.
            DBRivalItem row = standing.rival;
            // Only the local copy loses its categories; the stored row stays as it is.
            row.categories.reset();
            rivals.push_back(rivalFromRow(row));
        }
    }
    return rivals;
}

// Works as a chain of early returns: no app with a store id, no competitors, standings not there
// yet, no chart to show, and last the table. Each branch sets m_body, which the next rebuild
// removes.
void RivalChartsPanel::rebuild()
{
    // The old body leaves the layout at once but is deleted later, as one of its children may
    // still be handling the event that led here.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    }
    if (m_heading) {
        m_column->removeWidget(m_heading);
        m_heading->deleteLater();
    }
    // All pointers are cleared before the first return, so the accessors give null for what this
    // pass does not build. The table, notes, button and strip are m_body itself or its children
    // and need no deletion of their own.
    m_body = nullptr;
    m_heading = nullptr;
    m_table = nullptr;
    m_noRivals = nullptr;
    m_emptyNote = nullptr;
    m_emptyAction = nullptr;
    m_loading = nullptr;
    const auto &app = m_workspace.openApp.value();
    setVisible(app && app->storeId);
    if (!app || !app->storeId)
        return;
    const auto &translations = texts::currentTranslations();
    const auto &rivalTexts = translations.charts().rivals();
    if (m_options.showHeading) {
        m_heading = new QWidget(this);
        auto *row = new QHBoxLayout(m_heading);
        row->setContentsMargins(18, 0, 18, 0);
        row->setSpacing(6);
        auto *title = new QLabel(rivalTexts.title(), m_heading);
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        row->addWidget(title);
        row->addWidget(new PanelInfo(rivalTexts.hint(), m_heading));
        row->addStretch(1);
        m_column->addWidget(m_heading);
    }
    const std::vector<RivalRecord> rivals = rivalColumns();
    if (rivals.empty()) {
        QSet<QString> records;
        for (const DBRivalItem &rival : m_workspace.rivals.value())
            records.insert(rival.appId);
        const auto rows = m_workspace.marketRows.value();
        // The callback holds a guarded pointer and a copy of following instead of this, so it does
        // not depend on the panel still being there when it runs.
        QPointer<WorkspaceController> workspace(&m_workspace);
        const RivalFollowing following = m_options.following;
        m_noRivals = new NoRivalsNote(
            rivalTexts.emptyNote(), rivalTexts.emptyNoteSuggested(),
            rivalSuggestions(*app, rows ? *rows : std::vector<KeywordRow>{}, records),
            [workspace, following](const AppCard &card) { addRivalFromView(workspace, following, card); }, nullptr,
            this);
        m_body = m_noRivals;
        m_column->addWidget(m_body);
        return;
    }
    const auto &places = m_state.rivalChartStandings.value();
    // Null means the standings have not arrived; standings that yield no group are handled below
    // with a note.
    if (!places) {
        m_loading = new QWidget(this);
        m_loading->setObjectName(QStringLiteral("rivalChartsLoading"));
        m_loading->setFixedHeight(loadingHeight);
        auto *centre = new QHBoxLayout(m_loading);
        centre->addWidget(new BusySpinner(18, m_loading), 0, Qt::AlignCenter);
        m_body = m_loading;
        m_column->addWidget(m_body);
        return;
    }
    const QStringList markets = m_allMarkets ? app->markets : QStringList{m_workspace.marketCode.value()};
    QStringList ids;
    for (const RivalRecord &rival : rivals)
        ids.append(rival.card.id);
    RivalChartGroups groups = rivalChartGroups(*app, *places, markets, m_period, ids);
    if (groups.empty()) {
        m_body = new QWidget(this);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(18, 10, 18, 8);
        column->setSpacing(12);
        QString text;
        // A running read comes first and gets no button. Otherwise chartsState decides whether the
        // button reads the charts or opens the sources.
        if (m_state.reading.value()) {
            text = translations.charts().emptyReading();
        } else if (m_workspace.chartsState.value() == EChartsState::read) {
            const QString place =
                m_allMarkets ? translations.common().allCountries() : marketFlagAndName(markets.value(0));
            text = translations.charts().notRead({place});
            m_emptyAction = new PillButton(translations.charts().read(), m_options.readCharts, {}, m_body);
        } else {
            text = translations.charts().emptyNoModule();
            m_emptyAction =
                new PillButton(translations.settings().sections().sources(), m_options.openSources, {}, m_body);
        }
        m_emptyNote = new QLabel(text, m_body);
        m_emptyNote->setObjectName(QStringLiteral("rivalChartsEmptyNote"));
        m_emptyNote->setTextFormat(Qt::PlainText);
        m_emptyNote->setWordWrap(true);
        followTextColour(m_emptyNote, paletteTextSecondary);
        column->addWidget(m_emptyNote);
        if (m_emptyAction) {
            m_emptyAction->setObjectName(QStringLiteral("rivalChartsEmptyAction"));
            column->addWidget(m_emptyAction, 0, Qt::AlignLeft);
        }
        m_column->addWidget(m_body);
        return;
    }
    m_table = new RivalChartsTable(m_workspace, m_state, this);
    RivalChartsInputs inputs{rivals,     m_allMarkets,           m_period, m_options.labelColumnWidth,
                             m_selected, m_options.onSelectChart};
    QPointer<WorkspaceController> workspace(&m_workspace);
    const RivalFollowing following = m_options.following;
    // A function given in the options replaces the default, separately for follow and unfollow.
    inputs.follow = m_options.follow ? m_options.follow : [workspace, following](const AppCard &card) {
        addRivalFromView(workspace, following, card);
    };
    inputs.unfollow = m_options.unfollow ? m_options.unfollow : [workspace, following](const AppCard &card) {
        removeRivalFromView(workspace, following, card);
    };
    inputs.menus.notices = following.notices;
    // Both setters rebuild the table: the first pass still has no groups, the second gives the
    // final lines.
    m_table->setInputs(std::move(inputs));
    m_table->setGroups(std::move(groups));
    m_body = m_table;
    m_column->addWidget(m_body);
}

} // namespace quorvel
