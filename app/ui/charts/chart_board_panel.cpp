/*
 * Shows the selected chart as a scrolling list of app rows under a title, a line of days and a
 * strip of filters. ChartBoardPanel and its ChartBoardList both listen to the controller's shared
 * values and reload on a change; choosing a filter only sets boardFilter, and the change comes
 * back through those connections. The list keeps its lines for the whole chart but makes row
 * widgets just for the part in view. The panel asks the list where the open app stands, so the
 * list has to reload before it.
 */
#include "app/ui/charts/chart_board_panel.h"

#include "app/ui/charts/chart_board_filters.h"
#include "app/ui/controls/segmented_choice.h"

#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/charts/own_place_chip.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Empty both when no app is open and when the open app has no store id, so callers need a single
// test.
std::optional<QString> openStoreId(ChartsController &controller)
{
    const auto &app = controller.workspace().openApp.value();
    return app ? app->storeId : std::nullopt;
}

} // namespace

// Own wins over followed, and a missing card leaves just that relation. Absent values are left out
// rather than shown as blanks, so no separator stands alone; with nothing known the result is
// empty.
QString chartBoardSubtitle(const AppCard *card, bool own, bool followed, const texts::Translations &translations)
{
    QStringList parts;
    if (own)
        parts.append(translations.keywords().tops().thisApp());
    else if (followed)
        parts.append(translations.keywords().tops().yourCompetitor());
    if (card) {
        if (!card->developer.isEmpty())
            parts.append(card->developer);
        if (card->stars)
            parts.append(ratingText(*card->stars, translations));
        if (card->installs || card->ratings > 0)
            parts.append(appSizeText(*card, translations));
    }
    return parts.join(QStringLiteral(" · "));
}

// Listens to the rivals too, because each row is built with its standing and its menu entries
// fixed and has to be made anew when a rival is added or removed.
ChartBoardList::ChartBoardList(ChartsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("chartBoardList"));
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.selectedSummary, &controller.boardCards,
                                                           &controller.boardFilter, &controller.workspace().rivals})
        connect(value, &SharedValueBase::changed, this, [this] { reload(); });
    reload();
}

void ChartBoardList::reload()
{
    m_lines.clear();
    if (const auto &summary = m_controller.selectedSummary.value()) {
        const EChartFilter filter = m_controller.boardFilter.value();
        // chartFilterEntries returns only the placed entries for this filter, so the apps that
        // fell out are appended here, after them.
        if (filter == EChartFilter::all) {
            m_lines = summary->entries;
            m_lines.insert(m_lines.end(), summary->fellOut.begin(), summary->fellOut.end());
        } else {
            m_lines = chartFilterEntries(*summary, filter, m_controller.boardCards.value());
        }
    }
    rebuildRows();
}

// Throws away all rows and starts again for the current m_lines. Afterwards m_menus has one slot
// for each line, at the same index, and a null slot means a row not made yet.
void ChartBoardList::rebuildRows()
{
    for (AppCardMenu *menu : m_menus) {
        if (!menu)
            continue;
        // The menu may be the sender of the change that rebuilt the rows: it goes after the event.
        menu->hide();
        menu->deleteLater();
    }
    m_menus.assign(m_lines.size(), nullptr);
    // The height covers all lines, made or not, so the scroll bar has its full range from the
    // start.
    setFixedHeight(rowHeight * int(m_lines.size()));
    updateGeometry();
    fillShown();
}

// Makes the missing rows near the view and leaves those already there, so it can be called on each
// scroll step. With rows 20 to 29 in view it fills 16 to 33. Rows scrolled out of view are kept
// until the next rebuild.
void ChartBoardList::fillShown()
{
    // A chart lists up to a few hundred apps: only the rows in view (and a few beyond) are
    // made, the rest as the list scrolls to them.
    constexpr int beyond = 4;
    QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty())
        shown = QRect(0, 0, width(), 12 * rowHeight);
    const int first = std::max(0, shown.top() / rowHeight - beyond);
    // With no lines this is -1, and the loop does not run.
    const int last = std::min(int(m_lines.size()) - 1, shown.bottom() / rowHeight + beyond);
    for (int i = first; i <= last; ++i)
        if (!m_menus[size_t(i)])
            m_menus[size_t(i)] = makeRow(i);
}

// Rows are placed by hand and not by a layout, so the existing ones must follow the new width; a
// taller view may also need more of them.
void ChartBoardList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (size_t i = 0; i < m_menus.size(); ++i)
        if (m_menus[i])
            m_menus[i]->setGeometry(rowRect(int(i)));
    fillShown();
}

void ChartBoardList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fillShown();
}

// Gathers what the row and its menu need from the controller at this moment. Later changes do not
// reach a finished row: they rebuild the list.
AppCardMenu *ChartBoardList::makeRow(int index)
{
    const ChartEntry &entry = m_lines[size_t(index)];
    const auto &cards = m_controller.boardCards.value();
    const std::optional<QString> own = openStoreId(m_controller);
    const auto &summary = m_controller.selectedSummary.value();
    const QString market = m_controller.selectedChart.value() ? m_controller.selectedChart.value()->marketCode
                                                              : m_controller.workspace().marketCode.value();
    ChartBoardRowInputs inputs;
    inputs.entry = entry;
    const auto found = cards.find(entry.storeId);
    // A card without a name counts as not read, and the store id then stands in for both id and
    // name, so that the row still has something to show.
    inputs.cardRead = found != cards.end() && !found->second.card.name.isEmpty();
    if (inputs.cardRead) {
        inputs.card = found->second.card;
    } else {
        inputs.card.id = entry.storeId;
        inputs.card.name = entry.storeId;
    }
    const bool isOwn = own && entry.storeId == *own;
    // Tested only when the app is not the open one, so own and followed exclude each other in the
    // standing and in the menu.
    const bool followed = !isOwn && m_controller.workspace().isRivalOfOpenApp(entry.storeId);
    inputs.standing = isOwn ? BoardStanding::own : followed ? BoardStanding::followed : BoardStanding::other;
    inputs.daysRead = summary ? summary->daysRead : 0;
    auto *row = new ChartBoardRow(inputs);
    AppCardMenuInputs menu;
    menu.card = inputs.card;
    menu.marketCode = market;
    menu.isOpenApp = isOwn;
    menu.isRival = followed;
    // The callbacks hold their own copy of the card, since a reload replaces m_lines. They look up
    // m_follow and m_unfollow when called, so setFollowing may come after the rows are made.
    const AppCard card = inputs.card;
    menu.onAddRival = [this, card] {
        if (m_follow)
            m_follow(card);
    };
    menu.onRemoveRival = [this, card] {
        if (m_unfollow)
            m_unfollow(card);
    };
    menu.tooltip = row->hintText();
    auto *wrapped = new AppCardMenu(std::move(menu), m_services, row, this);
    wrapped->setObjectName(QStringLiteral("chartBoardRowMenu"));
    wrapped->setGeometry(rowRect(index));
    // Qt does not show a child added to a parent that is already visible, as happens while
    // scrolling.
    wrapped->show();
    return wrapped;
}

// Null for an index out of range and for a row not made yet, so a line in m_lines does not
// guarantee a row here. The cast relies on makeRow wrapping nothing but a ChartBoardRow.
ChartBoardRow *ChartBoardList::row(int index) const
{
    AppCardMenu *menu = rowMenu(index);
    return menu ? static_cast<ChartBoardRow *>(menu->child()) : nullptr;
}

AppCardMenu *ChartBoardList::rowMenu(int index) const
{
    return index >= 0 && size_t(index) < m_menus.size() ? m_menus[size_t(index)] : nullptr;
}

void ChartBoardList::setFollowing(std::function<void(const AppCard &)> follow,
                                  std::function<void(const AppCard &)> unfollow)
{
    m_follow = std::move(follow);
    m_unfollow = std::move(unfollow);
}

// The services are handed to each menu as it is made, so the existing rows have to be rebuilt to
// get them.
void ChartBoardList::setMenuServices(AppCardMenuServices services)
{
    m_services = std::move(services);
    rebuildRows();
}

// Searches the lines under the current filter and not the whole chart: an app the filter hides
// gives -1. The row itself need not have been made.
int ChartBoardList::rowOf(const QString &storeId) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].storeId == storeId)
            return int(i);
    return -1;
}

QSize ChartBoardList::sizeHint() const
{
    return QSize(320, rowHeight * int(m_lines.size()));
}

// Builds the header, the filter strip's area and the list, then connects and loads. The list is
// created before the panel connects to the same values, and Qt calls slots in the order of
// connection, so the list already has its new lines when the panel's reload asks for the own row.
ChartBoardPanel::ChartBoardPanel(ChartsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("chartBoardPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(18, 0, 18, 0);
    top->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("chartBoardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    top->addWidget(m_title, 1);
    m_placeChip = new OwnPlaceChip([this] { showOpenApp(); }, this);
    top->addSpacing(8);
    top->addWidget(m_placeChip, 0, Qt::AlignVCenter);
    top->addSpacing(8);
    m_market = new MarketLabel(QString(), this);
    m_market->setObjectName(QStringLiteral("chartBoardMarket"));
    top->addWidget(m_market, 0, Qt::AlignVCenter);
    column->addLayout(top);
    // The days read and compared: at most two lines.
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("chartBoardDays"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(true);
    m_line->setContentsMargins(18, 2, 18, 0);
    QFont lineFont = font();
    lineFont.setPixelSize(12);
    m_line->setFont(lineFont);
    m_line->setMaximumHeight(QFontMetrics(lineFont).lineSpacing() * 2 + 2);
    column->addWidget(m_line);
    column->addSpacing(10);
    // The filters scroll sideways when they do not fit.
    m_filterArea = new QScrollArea(this);
    m_filterArea->setObjectName(QStringLiteral("chartBoardFilters"));
    m_filterArea->setFrameShape(QFrame::NoFrame);
    m_filterArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filterArea->setWidgetResizable(true);
    m_filterArea->viewport()->setAutoFillBackground(false);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(18, 0, 18, 0);
    strip->addWidget(m_filterArea);
    column->addLayout(strip);
    column->addSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new ChartBoardList(controller, m_scroll);
    m_scroll->setWidget(m_list);
    // Scrolling is what fills in the rows left out at first; without this connection the list
    // would stay blank further down.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_list, &ChartBoardList::fillShown);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.selectedSummary, &controller.selectedChart,
                                                           &controller.boardCards, &controller.boardFilter})
        connect(value, &SharedValueBase::changed, this, [this] { reload(); });
    reload();
}

// Names a chart together with its filter, so each pair has its own remembered position. Empty
// without a chart, and reload stores nothing under an empty key.
QString ChartBoardPanel::scrollKey() const
{
    const auto &chart = m_controller.selectedChart.value();
    return chart ? chartKeyOf(*chart) + QLatin1Char('|') + enumName(m_controller.boardFilter.value()) : QString();
}

void ChartBoardPanel::refreshFilters()
{
    const auto &summary = m_controller.selectedSummary.value();
    const std::vector<EChartFilter> offered = offeredChartFilters(summary, m_controller.boardCards.value());
    // A filter the chart no longer offers falls back to all.
    if (std::find(offered.begin(), offered.end(), m_controller.boardFilter.value()) == offered.end()) {
        m_controller.boardFilter.set(EChartFilter::all);
        // The panel listens to boardFilter, so the change just made leads to a reload that builds
        // the strip. That ends after one round, as all is among the offered filters in every case.
        return;
    }
    const auto &filters = texts::currentTranslations().charts().filters();
    QList<SegmentOption> options;
    for (EChartFilter filter : offered) {
        QString label;
        switch (filter) {
        case EChartFilter::all:
            label = filters.all();
            break;
        case EChartFilter::climbed:
            label = filters.climbed();
            break;
        case EChartFilter::entered:
            label = filters.entered();
            break;
        case EChartFilter::left:
            label = filters.left();
            break;
        case EChartFilter::earning:
            label = filters.earning();
            break;
        case EChartFilter::unhappy:
            label = filters.unhappy();
            break;
        }
        const int count =
            summary ? int(chartFilterEntries(*summary, filter, m_controller.boardCards.value()).size()) : 0;
        // The option carries the filter as an int, which the strip's callback turns back into
        // EChartFilter. The label ends with the count: 7 climbers give the climbed label followed
        // by 7.
        options.append({int(filter), label + QLatin1Char(' ') + QString::number(count), std::nullopt});
    }
    m_filters = new SegmentedChoice(
        options, QVariant(int(m_controller.boardFilter.value())),
        [this](const QVariant &value) { m_controller.boardFilter.set(EChartFilter(value.toInt())); }, true);
    m_filters->setObjectName(QStringLiteral("chartBoardFilterStrip"));
    // The strip may be the sender of the change that rebuilt it: it goes after the event.
    if (QWidget *old = m_filterArea->takeWidget())
        old->deleteLater();
    // The old strip has to be taken out beforehand, since setWidget deletes at once a widget it
    // replaces.
    m_filterArea->setWidget(m_filters);
    m_filters->setAutoFillBackground(false);
    m_filterArea->setFixedHeight(m_filters->sizeHint().height() + 2);
    m_filterArea->setVisible(summary.has_value());
}

// Refreshes everything around the list. The old position is stored first, while m_shownKey still
// names the list being left; only then may the filter and the key change.
void ChartBoardPanel::reload()
{
    // The position of the list left, for when its chart and filter come back.
    if (!m_shownKey.isEmpty())
        m_scrollOf[m_shownKey] = m_scroll->verticalScrollBar()->value();
    refreshFilters();
    m_shownKey = scrollKey();
    const auto kept = m_scrollOf.find(m_shownKey);
    const int position = kept == m_scrollOf.end() ? 0 : kept->second;
    QPointer<QScrollArea> scroll(m_scroll);
    // Queued, because a scroll bar limits a value to its current range, which may still be that of
    // the previous list. The new range can settle before the position is set.
    QMetaObject::invokeMethod(
        this,
        [scroll, position] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(position);
        },
        Qt::QueuedConnection);
    const auto &translations = texts::currentTranslations();
    const auto &chart = m_controller.selectedChart.value();
    const auto &app = m_controller.workspace().openApp.value();
    // Both are needed: the category is named by the store of the open app, the rest of the title
    // by the chart.
    if (chart && app)
        m_title->setText(storeCategoryLabel(app->store, chart->category, translations) + QStringLiteral(" · ") +
                         chartKindLabel(chart->kind, translations));
    else
        m_title->clear();
    m_market->setCode(chart ? chart->marketCode : QString());
    m_market->setVisible(chart.has_value());
    const auto &summary = m_controller.selectedSummary.value();
    if (!summary)
        m_line->setText(translations.charts().board().none());
    else if (summary->dayBefore)
        m_line->setText(translations.charts().board().against(
            {dayAndMonthText(summary->day), dayAndMonthText(*summary->dayBefore)}));
    else
        m_line->setText(translations.charts().board().asOf({dayAndMonthText(summary->day)}));
    followTextColour(m_line, paletteMuted);
    const std::optional<QString> own = openStoreId(m_controller);
    // Stays -1 when no app is open or the filter leaves it out, and the chip is then hidden.
    const int ownRow = own ? m_list->rowOf(*own) : -1;
    m_placeChip->setVisible(ownRow >= 0);
    if (ownRow >= 0)
        m_placeChip->setPlace(m_list->placeAt(ownRow));
}

// Scrolls to the open app's row and returns false when the current list does not have it. The
// row's rectangle follows from its index, so this works before the row is made; the scrolling then
// makes it.
bool ChartBoardPanel::showOpenApp()
{
    const std::optional<QString> own = openStoreId(m_controller);
    const int row = own ? m_list->rowOf(*own) : -1;
    if (row < 0)
        return false;
    // A margin of half the view brings the row to the middle, as far as the range allows: in a
    // view 400 high at the top, a row centred at 1000 scrolls to 800.
    m_scroll->ensureVisible(0, m_list->rowRect(row).center().y(), 0, m_scroll->viewport()->height() / 2);
    return true;
}

} // namespace quorvel
