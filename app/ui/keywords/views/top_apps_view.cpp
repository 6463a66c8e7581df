/*
 * Fills a KeywordTableView with extra columns: the rank or titles figure, the number columns
 * borrowed from KeywordListColumns, and a row of app icons. The constructor fixes the widths of
 * the first two parts; the width of the view then decides the icon column through columnForWidth.
 * New rows, a refresh or a changed icon column all end in rebuild, which replaces the whole table
 * rather than updating it. The table calls back into headers and cells, which must give the same
 * columns in the same order and widths.
 */
#include "app/ui/keywords/views/top_apps_view.h"

#include "app/keywords/table/keyword_sort_choice.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/views/top_app_icon.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr double firstSize = 13.5;
constexpr int appsHeadingInset = 14;
// The gap is what is left of a step after the icon, so each icon starts exactly one iconStep after
// the one before it.
constexpr int iconGap = TopAppsColumn::iconStep - TopAppIcon::side;

// The list's columns come as rank and move (or titles and entry bar), the number columns,
// then the verdict: the number columns are the ones between.
QList<QWidget *> numberPart(QList<QWidget *> all, const KeywordListColumns &columns)
{
    // Two number columns are fixed and each extra adds one. With one extra the count is 3: entries
    // 2 to 4 are kept, while 0, 1 and everything from 5 on are deleted, as nothing else will place
    // them.
    const qsizetype count = 2 + qsizetype(columns.numbers().extras.size());
    QList<QWidget *> part = all.mid(2, count);
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i < 2 || i >= 2 + count)
            delete all[i];
    return part;
}

// A fixed-width cell holding one piece at its end, centred in the line's height.
QWidget *endAlignedCell(QWidget *piece, int width)
{
    auto *cell = new QWidget;
    cell->setFixedWidth(width);
    auto *row = new QHBoxLayout(cell);
    // The stretch before the piece pushes it to the right, and the margin holds it 8 pixels off
    // the next column.
    row->setContentsMargins(0, 0, 8, 0);
    row->addStretch();
    piece->setParent(cell);
    row->addWidget(piece, 0, Qt::AlignVCenter);
    return cell;
}

} // namespace

TopAppsView::TopAppsView(TopAppsViewInputs inputs, std::vector<KeywordRow> rows, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_rows(std::move(rows))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // These settings must be in place before KeywordListColumns is made below: it is built once
    // from m_inputs.numbers and kept as a const object for all later rebuilds.
    m_inputs.numbers.context = this;
    m_inputs.numbers.workspace = m_inputs.workspace;
    m_inputs.numbers.roomLeft = 0; // no trend column here
    m_inputs.numbers.wideVerdict = false;
    // Without a trend column the list's history is never read here: not copied, not kept.
    m_inputs.numbers.trendDays.clear();
    m_inputs.numbers.history = {};
    m_numbers = std::make_shared<const KeywordListColumns>(this, m_inputs.numbers);
    // Both this width and m_first are measured only here, and columnForWidth reads them, so they
    // have to be set before it is called.
    m_numbersWidth = m_numbers->numbers().total();
    const auto &headings = texts::currentTranslations().keywords().columns();
    m_first = m_inputs.host->isIdeaOpen() ? keywordColumnWidth(this, headings.direct(), directLeast)
                                          : keywordColumnWidth(this, headings.rank(), rankLeast);
    // The widget has not been laid out yet, so this width is provisional; resizeEvent corrects the
    // column once the real size is known.
    m_apps = columnForWidth(width());
    rebuild();
}

void TopAppsView::setRows(std::vector<KeywordRow> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void TopAppsView::refresh()
{
    rebuild();
}

TopAppsColumn TopAppsView::columnForWidth(int width) const
{
    const int keywordBlock = keywordNameColumnWidth(true, m_inputs.host->isAllMarketsView());
    return topAppsColumnFor(width, keywordBlock, m_first, m_numbersWidth);
}

void TopAppsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const TopAppsColumn column = columnForWidth(event->size().width());
    // Most pixels of a drag leave the icon column as it was. Stopping here avoids making every
    // row's widgets again for each of them.
    if (column == m_apps)
        return;
    m_apps = column;
    rebuild();
}

void TopAppsView::rebuild()
{
    if (m_table) {
        layout()->removeWidget(m_table);
        m_table->hide();
        // Deletion waits for the event loop, so a rebuild reached from a handler inside the old
        // table does not destroy it in the middle of that call. Until then it is still a child of
        // this view, hence the hide and the removal from the layout.
        m_table->deleteLater();
    }
    KeywordTableOptions options;
    // The table keeps these callbacks, so they hold a guarded pointer: once the view is gone they
    // give empty lists instead of reaching into a dead object.
    QPointer<TopAppsView> self(this);
    options.extraHeaders = [self] { return self ? self->headers() : QList<QWidget *>(); };
    options.cells = [self](const KeywordRow &row) { return self ? self->cells(row) : QList<QWidget *>(); };
    // This has to equal the sum of the fixed widths that headers and cells give their widgets, so
    // a column added there must be counted here too.
    options.extraWidth = m_first + m_numbersWidth + m_apps.width;
    options.pickingColumn = true;
    m_table = new KeywordTableView(m_inputs.host, m_rows, std::move(options), this);
    m_table->setObjectName(QStringLiteral("topAppsTable"));
    layout()->addWidget(m_table);
}

QList<QWidget *> TopAppsView::headers() const
{
    const auto &texts = texts::currentTranslations();
    const auto &headings = texts.keywords().columns();
    KeywordWorkspace &workspace = *m_inputs.workspace;
    QList<QWidget *> cells;
    if (m_inputs.host->isIdeaOpen())
        cells << keywordHeaderCell(workspace, headings.direct(), KeywordColumn::direct, texts.keywords().directHint(),
                                   true, m_first);
    else
        cells << keywordHeaderCell(workspace, headings.rank(), KeywordColumn::rank, {}, true, m_first);
    cells << numberPart(m_numbers->headers(), *m_numbers);
    auto *apps = new QWidget;
    apps->setObjectName(QStringLiteral("appsHeading"));
    // The heading takes the same width and left inset as appsCell, which puts its text above the
    // first icon.
    apps->setFixedWidth(m_apps.width);
    auto *row = new QHBoxLayout(apps);
    row->setContentsMargins(appsHeadingInset, 0, 0, 0);
    auto *label = new LineLabel(
        texts.keywords().topAppsView().apps(), 11, 600, [](const QWidget *w) { return paletteMuted(w); }, apps);
    row->addWidget(label, 1, Qt::AlignVCenter);
    cells << apps;
    return cells;
}

QList<QWidget *> TopAppsView::cells(const KeywordRow &row) const
{
    QList<QWidget *> cells;
    cells << firstCell(row);
    cells << numberPart(m_numbers->cells(row), *m_numbers);
    cells << appsCell(row);
    return cells;
}

QWidget *TopAppsView::firstCell(const KeywordRow &row) const
{
    // A row without a day counts as not searched: an idea's figure is then muted, and the badge is
    // told so through its flag.
    const bool searched = row.day().has_value();
    if (m_inputs.host->isIdeaOpen()) {
        auto *figure =
            new ColumnFigure(rankOfTotalText(row), searched ? paletteText(this) : paletteMuted(this), firstSize);
        return endAlignedCell(figure, m_first);
    }
    return endAlignedCell(new RankBadge(row.rank(), std::nullopt, searched, firstSize), m_first);
}

QWidget *TopAppsView::appsCell(const KeywordRow &row) const
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("topApps"));
    cell->setFixedWidth(m_apps.width);
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(appsHeadingInset, 0, 0, 0);
    line->setSpacing(iconGap);
    const QString market = row.keyword.marketCode;
    // A keyword can have fewer leaders than the column has room for: with 10 places and 4 leaders,
    // 4 icons are made and the stretch at the end keeps them to the left.
    const int shown = std::min<int>(m_apps.icons, int(row.leaders().size()));
    for (int i = 0; i < shown; ++i) {
        const AppCard &card = row.leaders()[std::size_t(i)];
        // The open app is tested first, so it never shows as a rival even if isRival would say
        // yes. Without a store id no card is the open app, and an unset isRival means no rivals.
        const bool own = m_inputs.ownStoreId && card.id == *m_inputs.ownStoreId;
        const bool rival = !own && m_inputs.isRival && m_inputs.isRival(card.id);
        const TopAppStanding standing = own ? TopAppStanding::openApp
            : rival                         ? TopAppStanding::rival
                                            : TopAppStanding::other;
        // The index counts from 0 but the place shown in the hint counts from 1.
        auto *icon = new TopAppIcon(card, i + 1, market, standing);
        AppCardMenuInputs menu;
        menu.card = card;
        menu.marketCode = market;
        menu.isOpenApp = own;
        menu.isRival = rival;
        menu.showName = true;
        menu.tooltip = icon->hintText();
        menu.setFollowing(m_inputs.follow, m_inputs.unfollow);
        auto *wrapped = new AppCardMenu(std::move(menu), m_inputs.menus, icon, cell);
        wrapped->setFixedSize(TopAppIcon::side, TopAppIcon::side);
        line->addWidget(wrapped, 0, Qt::AlignVCenter);
    }
    line->addStretch();
    return cell;
}

} // namespace quorvel
