/*
 * Builds the head of the charts page: title, reading line, period choice and a slot for the
 * current control. Presses go to the controller, and its shared values bring the outcome back
 * through two refresh methods. The reading line is one label that gets new text, while the control
 * slot is emptied and rebuilt to show a running task, a read button, or a disabled read button
 * beside a way to the sources.
 */
#include "app/ui/charts/charts_header.h"

#include "app/core/tasks/task_lines.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/marks/task_progress_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The values are day counts handed to setCompareDays as integers; 0 is the choice without a fixed
// number of days.
QList<SegmentOption> periodOptions()
{
    const auto &translations = texts::currentTranslations();
    return {{0, translations.charts().sinceBefore(), std::nullopt},
            {7, translations.overview().periodDays({7}), std::nullopt},
            {30, translations.overview().periodDays({30}), std::nullopt}};
}

} // namespace

ChartsHeader::ChartsHeader(ChartsController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("chartsHeader"));
    const auto &translations = texts::currentTranslations();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(translations.workspace().tabs().charts(), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titles->addWidget(title);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("chartsReadingLine"));
    m_line->setTextFormat(Qt::PlainText);
    QFont lineFont = font();
    lineFont.setPixelSize(13);
    m_line->setFont(lineFont);
    titles->addWidget(m_line);
    row->addLayout(titles, 1);
    row->addSpacing(12);
    m_period = new SegmentedChoice(
        periodOptions(), QVariant(controller.compareDays.value()),
        [this](const QVariant &value) { m_controller.setCompareDays(value.toInt()); }, false, this);
    m_period->setObjectName(QStringLiteral("chartsPeriod"));
    m_period->setToolTip(translations.charts().periodHint());
    row->addWidget(m_period, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    m_controlRow = new QHBoxLayout;
    m_controlRow->setSpacing(8);
    row->addLayout(m_controlRow);

    // The open app stands in both lists below because the line and the control each depend on it.
    // The latest day is fetched by a plain call, so a change of the rows is what makes the line
    // ask for it again.
    WorkspaceController &workspace = controller.workspace();
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&controller.rows, &workspace.marketCode, &workspace.allMarkets, &workspace.openApp})
        connect(value, &SharedValueBase::changed, this, [this] { refreshLine(); });
    for (SharedValueBase *value :
         QList<SharedValueBase *>{&controller.chartsTask, &workspace.chartsState, &workspace.openApp})
        connect(value, &SharedValueBase::changed, this, [this] { refreshControl(); });
    // The way back from the controller: a period set elsewhere moves the choice too.
    connect(&controller.compareDays, &SharedValueBase::changed, this,
            [this] { m_period->setCurrent(QVariant(m_controller.compareDays.value())); });
    // The signals tell only of later changes, so the first state is filled in by hand, once the
    // label and the control row exist.
    refreshLine();
    refreshControl();
}

void ChartsHeader::setOpenSources(std::function<void()> open)
{
    m_openSources = std::move(open);
    refreshControl();
}

void ChartsHeader::refreshLine()
{
    const auto &translations = texts::currentTranslations();
    // Without one active market the line speaks of all countries.
    const std::optional<QString> market = m_controller.workspace().activeMarketCode();
    const QString place = market ? marketFlagAndName(*market) : translations.common().allCountries();
    const std::optional<QString> latest = m_controller.latestDay();
    m_line->setText(
        latest ? translations.charts().readAgo({place, relativeDaysText(latest, m_controller.todayKey(), translations)})
               : translations.charts().notRead({place}));
    followTextColour(m_line, paletteTextSecondary);
}

// Exactly one state is built at each call: a task takes the whole slot and returns early, so no
// read button stands beside its progress.
void ChartsHeader::refreshControl()
{
    // takeAt hands over the layout item, which is deleted here, but not its widget. The widget
    // goes through deleteLater because a press may lead back here before its handler returns, and
    // deleting at once would destroy the button during its own call.
    while (QLayoutItem *item = m_controlRow->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old widgets are only waiting to be deleted, so no pointer to them may remain. The test
    // of m_sources at the end also relies on this reset.
    m_read = nullptr;
    m_progress = nullptr;
    m_sources = nullptr;
    const auto &translations = texts::currentTranslations();
    WorkspaceController &workspace = m_controller.workspace();
    const std::optional<TaskRecord> &task = m_controller.chartsTask.value();
    if (task) {
        std::optional<AppIcon> icon;
        // The queued state is tested first, so a queued task with a retry time still shows the
        // clock. A task that is neither queued nor waiting gets no icon.
        if (task->state == ETaskState::queued)
            icon = AppIcon::clock;
        else if (task->retryAfter)
            icon = AppIcon::pause;
        // A task that waits, in the queue or for a retry, shows no fraction; otherwise the row
        // gets the task's progress.
        const bool unknown = task->state == ETaskState::queued || task->retryAfter.has_value();
        m_progress = new TaskProgressRow(
            taskTitleLine(*task), QString(), unknown ? std::nullopt : progressFraction(*task), icon,
            translations.common().stop(), [this] { m_controller.stopChartsReading(); }, this);
        m_progress->setObjectName(QStringLiteral("chartsProgress"));
        m_progress->setMinimumWidth(220);
        m_controlRow->addWidget(m_progress);
        return;
    }
    const auto &app = workspace.openApp.value();
    m_read = new PillButton(
        translations.charts().read(), [this] { m_controller.readChartsOfOpenApp(); }, {}, this);
    m_read->setObjectName(QStringLiteral("chartsRead"));
    // A missing app has to take this branch, since the other one reads the app's store. Whether
    // the button can be pressed is then up to canReadCharts.
    if (workspace.chartsState.value() == EChartsState::read || !app) {
        m_read->setToolTip(translations.charts().readHint());
        m_read->setEnabled(m_controller.canReadCharts());
    } else {
        m_read->setToolTip(translations.charts().noModule({storeDisplayName(app->store)}));
        m_read->setEnabled(false);
        m_sources = new PillButton(
            translations.settings().sections().sources(),
            [this] {
                // Looked up at the press, not when the button is built: the constructor can build
                // it before setOpenSources has been called, and calling an empty std::function
                // throws.
                if (m_openSources)
                    m_openSources();
            },
            {}, this);
        m_sources->setObjectName(QStringLiteral("chartsSources"));
    }
    m_controlRow->addWidget(m_read);
    if (m_sources)
        m_controlRow->addWidget(m_sources);
}

} // namespace quorvel
