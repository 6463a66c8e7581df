/*
 * Shows the open app's keyword figures as a scrolling column of cards, with a keyword's detail
 * panel floating over it. The cards are not updated in place: a change in the controller's or the
 * workspace's values queues a rebuild, which clears the column and builds it again from the values
 * of that moment. What has to outlast a rebuild, such as the folded state of the moves and the
 * wide or narrow arrangement, is therefore kept in the page. The panel is a child of the page and
 * not of the column, so a rebuild leaves it alone; updatePanel() replaces it when the selected
 * keyword changes. The card builders read the open app and the keyword table without checking
 * them, so they may run only after rebuild() has found both.
 */
#include "app/ui/overview/overview_page.h"

#include "app/keywords/notices/tray_menu_controller.h"
#include "app/keywords/overview/overview_actions.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/core/controllers/settings_controller.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/capped_lines_label.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/overview/attention_lines.h"
#include "app/ui/overview/overview_texts.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/views/map_panel.h"
#include "app/keywords/map/keyword_map_model.h"
#include "app/keywords/table/keyword_groups.h"
#include "app/keywords/views/map_difficulty_bars.h"
#include "app/ui/plots/keyword_map.h"
#include "app/ui/plots/rank_band_bars.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Asked for at each use and not stored, so a build takes the translations in force at that time.
const texts::Translations &textsNow()
{
    return texts::currentTranslations();
}

// A rounded card on the page's surface; with a press action the whole card runs it.
class OverviewCard : public QFrame
{
public:
    OverviewCard(const QString &name, QWidget *parent, std::function<void()> press = {})
        : QFrame(parent)
        , m_press(std::move(press))
    {
        setObjectName(QStringLiteral("card/") + name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
        if (m_press)
            setCursor(Qt::PointingHandCursor);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the card another kind
    // of layout would break the callers.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Without an action the press goes to the base class, which leaves it unaccepted, so it
        // travels on to the parent widget.
        if (!m_press || event->button() != Qt::LeftButton)
            return QFrame::mousePressEvent(event);
        // The queued call has the card as its context, so Qt drops it if the card is destroyed
        // first. The lambda holds its own copy of the action, which stays alive even if running it
        // removes the card.
        event->accept();
        // The press may rebuild the page that owns this card: run it after the event.
        QMetaObject::invokeMethod(
            this, [press = m_press] { press(); }, Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(paletteSurface(this));
        // The half pixel inset centres the one pixel border on the pixel grid and keeps it inside
        // the widget, where it would otherwise be cut at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    std::function<void()> m_press;
};

// A row that runs its action when pressed, with the click cursor and an optional fill.
class PressRow : public QFrame
{
public:
    PressRow(const QString &name, std::function<void()> press, bool selected, QWidget *parent)
        : QFrame(parent)
        , m_press(std::move(press))
        , m_selected(selected)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        // With this attribute Qt repaints the row when the pointer enters or leaves; the hover
        // fill in paintEvent() depends on that.
        setAttribute(Qt::WA_Hover);
    }
    bool isSelected() const { return m_selected; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QFrame::mousePressEvent(event);
        // Accepting the press also keeps it from reaching the card around the row, which may have
        // an action of its own.
        event->accept();
        // The press may rebuild the page that owns this row: run it after the event.
        QMetaObject::invokeMethod(
            this, [press = m_press] { press(); }, Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent *) override
    {
        // A row neither selected nor hovered paints nothing, so the card's surface shows through.
        // When both hold, the selected fill wins.
        if (!m_selected && !underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? paletteSelectedFill(this) : paletteHover(this));
        painter.drawRoundedRect(rect(), 8, 8);
    }

private:
    std::function<void()> m_press;
    bool m_selected;
};

// The visibility as a ring: the arc's share of the circle in the score's colour over a
// track in the fill colour, the score in its middle and "of 100" under it.
class VisibilityRing : public QWidget
{
public:
    static constexpr int side = 108;

    VisibilityRing(std::optional<double> visibility, QWidget *parent) : QWidget(parent), m_visibility(visibility)
    {
        setObjectName(QStringLiteral("visibilityRing"));
        setFixedSize(side, side);
    }
    std::optional<double> visibility() const { return m_visibility; }
    // The score is rounded to a whole number before its colour is picked, as in the visibility
    // column of the countries card, so one score has the same colour in both places. Without a
    // score the colour is muted.
    QColor scoreColourNow() const
    {
        return m_visibility ? scoreColour(this, std::round(*m_visibility)) : paletteMuted(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 10 wide and reaches 5 beyond the box on each side, so the inset of 6 keeps
        // the whole stroke inside the widget with one pixel to spare.
        const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
        painter.setPen(QPen(paletteFill(this), 10, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(box);
        const QColor colour = scoreColourNow();
        // The clamp keeps a figure outside 0 to 100 from drawing a backward arc or more than a
        // full turn. An unknown visibility gives share 0 and leaves the bare track.
        const double share = m_visibility ? std::clamp(*m_visibility / 100.0, 0.0, 1.0) : 0.0;
        // Nothing is drawn at share 0, since the round cap could leave a dot at the top even for
        // an empty arc.
        if (share > 0) {
            painter.setPen(QPen(colour, 10, Qt::SolidLine, Qt::RoundCap));
            // Qt counts angles in sixteenths of a degree, with 0 at three o'clock and positive
            // values anticlockwise. The arc starts at twelve o'clock and runs clockwise: a
            // visibility of 25 gives a span of -1440, which is 90 degrees and ends at three
            // o'clock.
            painter.drawArc(box, 90 * 16, -int(share * 360 * 16));
        }
        const texts::Translations &texts = textsNow();
        QFont font = this->font();
        font.setPixelSize(26);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(colour);
        // The figure is aligned to the bottom of this box and the caption to the top of the next.
        // At a height of 108 the figure's box ends at 64 and the caption's begins at 66, so the
        // two do not overlap whatever the digits are.
        const QRectF top(0, 0, width(), height() / 2.0 + 10);
        painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom,
                         m_visibility ? formatDecimal(1, *m_visibility, texts) : QStringLiteral("\u2013"));
        font.setPixelSize(11);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(paletteTextSecondary(this));
        // No share is known without the volumes it is weighed by: "no data", not a 0.
        painter.drawText(QRectF(0, height() / 2.0 + 12, width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                         m_visibility ? texts.overview().visibility().of100() : texts.overview().visibility().noData());
    }

private:
    std::optional<double> m_visibility;
};

// The six band counts as one bar, each part as wide as its share, in its band's colour.
class BandBar : public QWidget
{
public:
    BandBar(std::vector<std::pair<int, QColor>> parts, QWidget *parent) : QWidget(parent), m_parts(std::move(parts))
    {
        setObjectName(QStringLiteral("bands/bar"));
        setFixedHeight(12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        // The clip rounds the ends of the bar, so the parts can be painted as plain rectangles
        // without knowing which is first or last.
        painter.setClipPath(clip);
        painter.fillRect(rect(), paletteFill(this));
        int total = 0;
        for (const auto &[count, colour] : m_parts)
            total += count;
        // With no keywords counted the empty track stays, and the division by the total below is
        // not reached.
        if (total == 0)
            return;
        double x = 0;
        for (const auto &[count, colour] : m_parts) {
            // Widths stay fractional so that rounding does not open gaps or leave a rest at the
            // end. Counts of 1 and 3 in a bar 200 wide give parts of 50 and 150.
            const double width = double(this->width()) * count / total;
            painter.fillRect(QRectF(x, 0, width, height()), colour);
            x += width;
        }
    }

private:
    std::vector<std::pair<int, QColor>> m_parts;
};

// "▲ 0.1" in the high-score colour, "▼ 2" in the low one; nothing when the change rounds to 0.
QLabel *changeBadge(QWidget *parent, double value, int decimals, int pixels)
{
    const QString size = formatDecimal(decimals, std::abs(value), textsNow());
    // The formatted texts are compared, not the numbers, so the formatter's own rounding decides:
    // with one decimal a change of 0.04 prints like 0 and gets no badge. Callers must check for
    // null before adding the result to a layout.
    if (formatDecimal(decimals, 0, textsNow()) == size)
        return nullptr;
    const bool up = value > 0;
    // The number was formatted without its sign, so the arrow and the colour carry the direction.
    auto *badge = plainTextLabel(parent, (up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + size, pixels,
                                 600, up ? TextInk(paletteScoreHigh) : TextInk(paletteScoreLow));
    badge->setObjectName(QStringLiteral("changeBadge"));
    return badge;
}

// The rank ranges read the same in all languages and stay in the code; the name for keywords
// without a rank is the one that is translated.
QString bandLabel(ERankBand band)
{
    switch (band) {
    case ERankBand::first:
        return QStringLiteral("#1");
    case ERankBand::topThree:
        return QStringLiteral("#2\u20133");
    case ERankBand::topTen:
        return QStringLiteral("#4\u201310");
    case ERankBand::topFifty:
        return QStringLiteral("#11\u201350");
    case ERankBand::beyond:
        return QStringLiteral("#51+");
    case ERankBand::unranked:
        return textsNow().overview().bands().unranked();
    }
    return {};
}

// A band with no entry in the counts reads as 0, so callers can walk all the bands without first
// checking which are present.
int countOf(const BandCounts &bands, ERankBand band)
{
    const auto found = bands.find(band);
    return found == bands.end() ? 0 : found->second;
}

// Scales the opacity the colour already has instead of replacing it: a palette colour at 0.5 taken
// at 0.5 ends at 0.25.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

// The three best bands share one colour that fades as the rank gets worse, and the others use
// neutral colours. The bar, the legend squares and the daily bars all take their colours from
// here, which keeps them matching. The widget passed in supplies the palette.
QColor bandColour(const QWidget *look, ERankBand band)
{
    switch (band) {
    case ERankBand::first:
        return paletteScoreHigh(look);
    case ERankBand::topThree:
        return withAlpha(paletteScoreHigh(look), 0.66);
    case ERankBand::topTen:
        return withAlpha(paletteScoreHigh(look), 0.36);
    case ERankBand::topFifty:
        return withAlpha(paletteTextSecondary(look), 0.5);
    case ERankBand::beyond:
        return withAlpha(paletteMuted(look), 0.5);
    case ERankBand::unranked:
        break;
    }
    return paletteSelectedFill(look);
}

// Empties a layout together with the widgets and nested layouts in it. Deleting the item alone
// would leave its widget behind as a child of the page, still on screen.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The widgets are deleted later, from the event loop, so one that is still handling an
        // event is not destroyed under it.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a widget this frees the small item that held it. For a nested layout the item is the
        // layout itself, already emptied by the call above.
        delete item;
    }
}

// The small square before a band's name, in the band's colour of the theme in force.
class BandSquare : public QWidget
{
public:
    BandSquare(ERankBand band, QWidget *parent) : QWidget(parent), m_band(band) { setFixedSize(8, 8); }

protected:
    // The colour is looked up at paint time, so a repaint is enough to bring the square in line
    // with a new theme.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), bandColour(this, m_band)); }

private:
    ERankBand m_band;
};

} // namespace

// The scroll area and its column are made once and kept; what rebuild() replaces is the content of
// the column. The workspace is held by reference and has to outlive the page. The signals are
// connected before the first build, so a change that follows the build is not missed.
OverviewPage::OverviewPage(WorkspaceController &workspace, OverviewServices services, OverviewPageActions actions,
                           QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_controller(std::make_unique<OverviewPageController>(workspace, std::move(services)))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("overviewPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so the cards stretch and wrap with the window.
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("overviewContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(16);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);

    const auto again = [this] { scheduleRebuild(); };
    OverviewPageController &c = *m_controller;
    // The report, the listing issues, the market summaries and the top rivals are not watched one
    // by one; this signal stands for them, so a build sees figures of the same computation.
    connect(&c, &OverviewPageController::recomputed, this, again);
    // A new period is shown once the controller has recomputed for it (its `recomputed`):
    // building the cards on the change itself would build them over the old figures first.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &c.countryOrder, &c.countryOrderAscending, &c.focusedPhrase, &m_workspace.rivals,
             &m_workspace.keywordsLoading, &m_workspace.openApp, &m_workspace.loadedKeywords})
        connect(value, &SharedValueBase::changed, this, again);
    // The panel layer follows only its own two values.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&c.focusedPhrase, &m_workspace.selectedRow})
        connect(value, &SharedValueBase::changed, this, &OverviewPage::updatePanel);
    // The first build runs at once and not through the queue, so the page has content before it is
    // first shown.
    rebuild();
}

OverviewPage::~OverviewPage()
{
    // Runs before any member is destroyed, while the page and the workspace the controller works
    // on are still there.
    m_controller->dispose();
}

void OverviewPage::updatePanel()
{
    const std::shared_ptr<const KeywordRow> row = m_workspace.selectedRow.value();
    const std::optional<QString> &open = m_controller->focusedPhrase.value();
    // A panel needs both values to name the same keyword. They change one after the other, so
    // between the two signals they can disagree; the key is then empty and no panel for the wrong
    // keyword is built.
    const QString key = row && open && row->keyword.uid == *open ? *open : QString();
    // The same keyword with its panel still there needs no work, and neither does an empty key
    // repeated. A key whose panel is gone passes, and the panel is built again.
    if (key == m_panelKey && (key.isEmpty() || m_panel))
        return;
    if (m_panel) {
        // Deletion waits for the event loop, so the old panel is hidden now to keep it from
        // showing together with its successor.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    m_panelKey = key;
    if (key.isEmpty())
        return;
    KeywordDetailInputs inputs;
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    inputs.facts.isIdea = app && app->kind == EAppKind::idea;
    inputs.facts.notices = m_controller->services().notices;
    // The panel gets addresses of values that live in the workspace and the page, not copies, so
    // it can follow them but must not outlive their owners.
    inputs.scanTasks = &m_workspace.phraseScans;
    inputs.hintsReadable = &m_workspace.hintsReadable;
    inputs.history = &m_panelHistory;
    inputs.historyFailed = &m_workspace.selectedNumbersFailed;
    // Without a numbers state the sources keep the default of the inputs.
    if (const std::optional<WorkspaceNumbersState> &numbers = m_workspace.numbersState.value())
        inputs.sources = numbers->choices;
    // The callbacks below may be called after the workspace is gone. The guarded pointer is then
    // null, and they do nothing, answer false or return no rows.
    QPointer<WorkspaceController> workspace = &m_workspace;
    // Closing does not remove the panel here. It asks the workspace to select no row, and the
    // panel goes when that change reaches updatePanel() with an empty key.
    inputs.close = [workspace] {
        if (workspace)
            workspace->selectRow(std::nullopt);
    };
    inputs.ownStoreId = app ? app->storeId : std::nullopt;
    inputs.isFollowed = [workspace](const QString &storeId) {
        return workspace && workspace->isRivalOfOpenApp(storeId);
    };
    inputs.tableRows = [workspace]() -> std::shared_ptr<const std::vector<KeywordRow>> {
        // The returned pointer shares ownership of the table while pointing at its rows. The rows
        // therefore stay valid for as long as the panel holds it, even if the workspace loads
        // another table meanwhile.
        const std::shared_ptr<const KeywordTable> table = workspace ? workspace->loadedKeywords.value() : nullptr;
        return table ? std::shared_ptr<const std::vector<KeywordRow>>(table, &table->rows) : nullptr;
    };
    if (m_actions.follow)
        inputs.follow = m_actions.follow;
    auto *panel = new KeywordDetailPanel(*row, true, std::move(inputs), this);
    panel->setObjectName(QStringLiteral("overview/keywordPanel"));
    // The member is set before layOutPanel(), which reads it, and the geometry is set before
    // show(), so the panel does not appear at a default place first.
    m_panel = panel;
    layOutPanel();
    panel->show();
}

void OverviewPage::layOutPanel()
{
    if (!m_panel)
        return;
    // The panel hangs on the right edge at a fixed width and leaves the margin above and below.
    // Raising it keeps it over the scroll area, which is its sibling.
    m_panel->setGeometry(width() - panelMargin - panelWidth, panelMargin, panelWidth, height() - 2 * panelMargin);
    m_panel->raise();
}

void OverviewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutPanel();
    const bool wide = event->size().width() >= wideFrom;
    // The width matters to the cards just at the moment it crosses the limit, since pairOfCards()
    // turns a pair from a row into a column there. Comparing with the stored state avoids a
    // rebuild on each step of a resize.
    if (wide != m_wide) {
        m_wide = wide;
        scheduleRebuild();
    }
}

void OverviewPage::scheduleRebuild()
{
    // Queued because a rebuild removes the widgets the request may have come from, and because
    // several watched values can change together. The flag remembers that a rebuild is already
    // waiting.
    runOnceQueued(this, m_rebuildScheduled, [this] { rebuild(); });
}

void OverviewPage::rebuild()
{
    ++m_builds;
    // The column is emptied before any of the branches below, each of which fills it anew.
    clearLayout(m_column);
    const auto &texts = textsNow().overview();
    const std::shared_ptr<const KeywordTable> &table = m_workspace.loadedKeywords.value();
    // This check is the precondition of all the card builders, which dereference the open app and
    // the table freely. While keywords load the placeholder is shown even if an older table is
    // still there.
    if (m_workspace.keywordsLoading.value() || !m_workspace.openApp.value() || !table) {
        m_column->addWidget(buildPlaceholder());
        m_column->addStretch(1);
        return;
    }
    // Hidden keywords do not count, so an app whose keywords are all muted gets the same
    // invitation to add some as an app that has none.
    const bool anyActive =
        std::any_of(table->rows.begin(), table->rows.end(), [](const KeywordRow &row) { return !row.keyword.muted; });
    if (!anyActive) {
        auto *add = new PillButton(
            texts.addKeywords(), [this] { m_workspace.selectTab(EWorkspaceTab::keywords); },
            PillButtonOptions{.filled = true});
        add->setObjectName(QStringLiteral("overview/addKeywords"));
        auto *empty = new EmptyState(AppIcon::showChart, texts.emptyTitle(), texts.emptyNote(), add, m_content);
        empty->setObjectName(QStringLiteral("overview/empty"));
        m_column->addSpacing(80);
        m_column->addWidget(empty);
        m_column->addStretch(1);
        return;
    }

    m_column->addWidget(buildStatus());
    m_column->addWidget(buildStanding());
    m_column->addWidget(buildAttention());
    auto *moves = new QWidget(m_content);
    moves->setObjectName(QStringLiteral("overview/moves"));
    auto *movesRow = new QHBoxLayout(moves);
    movesRow->setContentsMargins(0, 0, 0, 0);
    movesRow->setSpacing(16);
    movesRow->addWidget(buildMoves(true), 1);
    movesRow->addWidget(buildMoves(false), 1);
    m_column->addWidget(moves);
    // C++ does not fix which of the two arguments is built first, so buildDays() and
    // buildSweetSpot() must not depend on each other. Both cards start as children of the content
    // widget and are moved into the pair.
    m_column->addWidget(pairOfCards(QStringLiteral("overview/daysAndMap"), buildDays(), buildSweetSpot()));
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    // With a single market there is nothing to compare between countries, so the card of the apps
    // above takes the full width alone.
    if (app->markets.size() > 1)
        m_column->addWidget(pairOfCards(QStringLiteral("overview/countriesAndAbove"), buildCountries(), buildAbove()));
    else
        m_column->addWidget(buildAbove());
    // The stretch takes up the height left over, so that a tall window does not pull the cards
    // apart.
    m_column->addStretch(1);
}

QWidget *OverviewPage::buildStatus()
{
    auto *status = new QWidget(m_content);
    status->setObjectName(QStringLiteral("overview/status"));
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    const auto &texts = textsNow().overview();
    const HistorySummary &summary = m_controller->summary.value()->summary;
    // No active market means that all countries are shown together, and the status line then says
    // so in place of a country's name.
    const std::optional<QString> active = m_workspace.activeMarketCode();
    const QString market = active ? marketFlagAndName(*active) : textsNow().common().allCountries();
    const EStore store = m_workspace.openApp.value()->store;
    SettingsController *settings = m_workspace.settingsController();
    // Without a settings controller it cannot be told whether the store is switched off, and the
    // page then behaves as if it were on.
    const bool noModule = settings && !isStoreEnabled(settings->settings().value(), enumName(store));
    QString line;
    // A store switched off is told first, even when an earlier scan exists; the date of the last
    // scan appears when neither of the first two cases applies.
    if (noModule)
        line = texts.noModule({.market = market, .store = storeDisplayName(store)});
    else if (!summary.lastScan)
        line = texts.notScanned({.market = market});
    else
        line = texts.scanned(
            {.market = market, .date = relativeDaysText(summary.lastScan, m_controller->today(), textsNow())});
    auto *label = plainTextLabel(status, line, 12, 400, paletteTextSecondary, true);
    label->setObjectName(QStringLiteral("overview/statusLine"));
    // The line may wrap to two lines and no further: with a line spacing of 15 the limit is 32,
    // which leaves two pixels of slack.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(label, 1);
    if (noModule) {
        auto *open = new PillButton(textsNow().settings().sections().sources(), sourceSettingsOpener(this), {}, status);
        open->setObjectName(QStringLiteral("overview/openSources"));
        row->addWidget(open);
    }
    row->addStretch(1);
    // The number of an option is the period in days handed to the controller, and 0 stands for the
    // time since the last scan. periodPhrase() and the daily card receive the same number.
    const QList<SegmentOption> options{SegmentOption{0, texts.sinceLastScan(), std::nullopt},
                                       SegmentOption{7, texts.periodDays({.count = 7}), std::nullopt},
                                       SegmentOption{30, texts.periodDays({.count = 30}), std::nullopt}};
    auto *choice = new SegmentedChoice(
        options, m_controller->overviewPeriod.value(),
        [this](const QVariant &value) { m_controller->setOverviewPeriod(value.toInt()); }, true, status);
    choice->setObjectName(QStringLiteral("overview/period"));
    choice->setToolTip(texts.periodHint());
    row->addWidget(choice);
    return status;
}

QWidget *OverviewPage::buildStanding()
{
    const auto &texts = textsNow().overview();
    const HistorySummary &summary = m_controller->summary.value()->summary;
    const QString period = periodPhrase(m_controller->overviewPeriod.value(), textsNow());
    auto *standing = new QWidget(m_content);
    standing->setObjectName(QStringLiteral("overview/standing"));
    // Side by side at every width, as the moves cards: only the pairs below stack.
    auto *row = new QHBoxLayout(standing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // Kept apart from visibilityKnown because the two can differ: the ring needs both a scan and a
    // known figure before it shows a number.
    const bool scanned = summary.scanned > 0;
    auto *visibility = new OverviewCard(QStringLiteral("visibility"), standing);
    auto *figure = new QHBoxLayout;
    auto *words = new QVBoxLayout;
    auto *title = plainTextLabel(visibility, texts.visibility().title(), 13, 600, paletteText);
    title->setToolTip(texts.visibility().hint());
    words->addWidget(title);
    words->addSpacing(10);
    // The badge shows the difference from the start of the period with one decimal. It is left out
    // where the visibility is unknown, as the difference would then mean nothing.
    if (summary.visibilityKnown)
        if (QLabel *badge = changeBadge(visibility, summary.visibility - summary.visibilityBefore, 1, 13))
            words->addWidget(badge);
    words->addStretch(1);
    // When all keywords have been scanned one number is enough; otherwise the text gives both, for
    // instance 12 scanned of 40.
    const QString scannedText = summary.scanned == summary.keywords
        ? texts.visibility().allScanned({.count = summary.keywords})
        : texts.visibility().partScanned({.scanned = summary.scanned, .total = summary.keywords});
    words->addWidget(plainTextLabel(visibility, scannedText, 12, 400, paletteTextSecondary, true));
    words->addSpacing(3);
    auto *moved = plainTextLabel(
        visibility, texts.visibility().moved({.up = summary.climbed, .down = summary.slipped, .period = period}), 12,
        400, paletteTextSecondary, true);
    moved->setObjectName(QStringLiteral("visibility/moved"));
    words->addWidget(moved);
    figure->addLayout(words, 1);
    figure->addSpacing(16);
    // Passing no value makes the ring draw its bare track, a dash and the "no data" text. That
    // keeps a missing figure apart from a real 0, which would be shown as a number.
    figure->addWidget(new VisibilityRing(scanned && summary.visibilityKnown ? std::optional<double>(summary.visibility)
                                                                            : std::nullopt,
                                         visibility),
                      0, Qt::AlignVCenter);
    visibility->column()->addLayout(figure);

    auto *bands = new OverviewCard(QStringLiteral("bands"), standing);
    auto *head = new QHBoxLayout;
    head->addWidget(plainTextLabel(bands, texts.bands().title(), 13, 600, paletteText));
    head->addSpacing(8);
    const int topNow = topTenCount(summary.bands);
    head->addWidget(plainTextLabel(bands, texts.bands().inTop({.count = topNow}), 12, 600, paletteTextSecondary));
    // The change is counted in keywords, not in places: 9 keywords in the top ten after 7 before
    // give a badge of 2.
    if (const int change = topNow - topTenCount(summary.bandsBefore); change != 0)
        if (QLabel *badge = changeBadge(bands, change, 0, 12))
            head->addWidget(badge);
    head->addStretch(1);
    bands->column()->addLayout(head);
    bands->column()->addSpacing(8);
    std::vector<std::pair<int, QColor>> parts;
    // The parts follow the order of the enumerators, as the legend below does, so the colours of
    // the bar read in the same order as the names.
    for (ERankBand band : enumMembers<ERankBand>())
        parts.emplace_back(countOf(summary.bands, band), bandColour(this, band));
    bands->column()->addWidget(new BandBar(std::move(parts), bands));
    bands->column()->addSpacing(8);
    // The legend wraps onto more lines where the card is narrow: every band's name whole.
    auto *legendBox = new QWidget(bands);
    legendBox->setObjectName(QStringLiteral("bands/legend"));
    auto *legend = new WrapLayout(22, 12, legendBox);
    legend->setContentsMargins(0, 0, 0, 0);
    for (ERankBand band : enumMembers<ERankBand>()) {
        // The labels are created as children of the card and the cell has no owner yet.
        // setLayout() further down moves the cell and its labels into the box, so clearing the
        // card takes them along.
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto *name = new QHBoxLayout;
        name->setSpacing(6);
        auto *square = new BandSquare(band, bands);
        name->addWidget(square);
        name->addWidget(plainTextLabel(bands, bandLabel(band), 11, 400, paletteTextSecondary));
        name->addStretch(1);
        cell->addLayout(name);
        auto *figures = new QHBoxLayout;
        figures->setSpacing(5);
        auto *count = plainTextLabel(bands, QString::number(countOf(summary.bands, band)), 17, 600, paletteText);
        count->setObjectName(QStringLiteral("band/") + enumName(band));
        figures->addWidget(count);
        if (const int change = countOf(summary.bands, band) - countOf(summary.bandsBefore, band); change != 0) {
            // More keywords in a band is not good in itself, as it depends on which band it is;
            // the tone is therefore asked for with both the band and the change.
            const EChangeTone tone = bandChangeTone(band, change);
            const TextInk colour = tone == EChangeTone::secondary ? TextInk(paletteTextSecondary)
                : tone == EChangeTone::good                       ? TextInk(paletteScoreHigh)
                                                                  : TextInk(paletteScoreLow);
            auto *mark = plainTextLabel(bands, bandChangeText(change), 11, 600, colour);
            mark->setObjectName(QStringLiteral("bandChange/") + enumName(band));
            figures->addWidget(mark, 0, Qt::AlignBottom);
        }
        figures->addStretch(1);
        cell->addLayout(figures);
        auto *box = new QWidget(legendBox);
        box->setObjectName(QStringLiteral("legend/") + enumName(band));
        // The shared minimum width gives the cells a common step, so that wrapped lines tend to
        // stand under each other even when the counts differ in length.
        box->setMinimumWidth(84);
        box->setLayout(cell);
        legend->addWidget(box);
    }
    bands->column()->addWidget(legendBox);
    bands->column()->addStretch(1);
    // The stretch factors divide the row 2 to 3, and the first row of the placeholder uses the
    // same ones.
    row->addWidget(visibility, 2);
    row->addWidget(bands, 3);
    return standing;
}

QWidget *OverviewPage::buildAttention()
{
    const auto &texts = textsNow().overview().attention();
    auto *card = new OverviewCard(QStringLiteral("attention"), m_content);
    card->column()->addWidget(plainTextLabel(card, texts.title(), 13, 600, paletteText));
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    const std::vector<AttentionItem> &items = m_controller->listingIssues.value();
    const std::vector<RivalGain> &overtakers = m_controller->summary.value()->rivals;
    // The note that nothing needs attention requires both lists to be empty, since rivals alone
    // are enough to fill the card.
    if (items.empty() && overtakers.empty()) {
        auto *none = plainTextLabel(card, texts.none(), 12, 400, paletteTextSecondary);
        none->setObjectName(QStringLiteral("attention/none"));
        card->column()->addWidget(none);
        return card;
    }
    // Builds one line for either kind of entry, so rivals and listing issues look alike. An empty
    // detail adds no label, which leaves no gap under the title.
    const auto addLine = [&](const QString &name, const QString &title, const QString &detail, QWidget *button) {
        auto *line = new QWidget(card);
        line->setObjectName(name);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(plainTextLabel(line, title, 13, 600, paletteText, true));
        if (!detail.isEmpty())
            words->addWidget(plainTextLabel(line, detail, 12, 400, paletteTextSecondary, true));
        row->addLayout(words, 1);
        // The buttons arrive without having been given a line as parent, and this hands them over
        // so that they go when the line goes.
        button->setParent(line);
        row->addWidget(button, 0, Qt::AlignVCenter);
        card->column()->addWidget(line);
    };
    // Rivals that gained on the app come before the listing issues.
    for (const RivalGain &gain : overtakers) {
        // A rival already followed can be compared at once; for any other app the button offers to
        // follow it. The card is copied into that lambda, because the report it comes from may
        // have been replaced by the time of the press.
        const bool followed = m_workspace.isRivalOfOpenApp(gain.card.id);
        PillButton *button = followed
            ? new PillButton(texts.compare(),
                             [this] { openKeywordsWithFilters(m_workspace, {}, EKeywordView::competitors); })
            : new PillButton(textsNow().common().follow(), [this, card = gain.card] {
                  if (m_actions.follow)
                      m_actions.follow(card);
              });
        // Comparing needs nothing from outside the page, while following depends on an action the
        // page may have been built without.
        button->setEnabled(followed || bool(m_actions.follow));
        addLine(QStringLiteral("attention/overtaken"), texts.overtaken({.count = gain.count, .name = gain.card.name}),
                texts.overtakenDetail(), button);
    }
    for (const AttentionItem &item : items) {
        const AttentionLineText line = attentionLineText(item, app->store, int(app->markets.size()), textsNow());
        // The item is copied into the lambda, since the list it is read from belongs to the
        // controller and can change before the press.
        auto *button = new PillButton(line.button, [this, item] { runAttention(item); });
        button->setObjectName(QStringLiteral("attention/button/") + enumName(item.kind));
        // The line stays visible with its button disabled, so the issue is still told when the
        // listing tab cannot be opened, and the tooltip gives the reason.
        if (line.action == EAttentionAction::openListing && !m_actions.listingTabBuilt) {
            button->setEnabled(false);
            button->setToolTip(m_actions.listingTabMissing);
        }
        if (line.action == EAttentionAction::scan && !m_actions.scan)
            button->setEnabled(false);
        addLine(QStringLiteral("attention/") + enumName(item.kind), line.title, line.detail, button);
    }
    return card;
}

// The press is decided here by the item's kind, while the button's label and enabled state come
// from the action attentionLineText() picks. The two must agree: a new kind needs its case in
// both, or the button would promise something other than what it does.
void OverviewPage::runAttention(const AttentionItem &item)
{
    switch (item.kind) {
    case EAttentionKind::overLimit:
    case EAttentionKind::noSubtitle:
    case EAttentionKind::fieldRoom:
    case EAttentionKind::repeatedWords:
    case EAttentionKind::fieldUnknown:
        // The market is selected before the tab, so the listing opens on the first market the
        // issue concerns. An issue without markets keeps the current one.
        if (!item.markets.isEmpty())
            m_workspace.selectMarket(item.markets.first());
        m_workspace.selectTab(EWorkspaceTab::listing);
        return;
    case EAttentionKind::staleScan:
    case EAttentionKind::neverScanned:
        // The button is disabled without a scan action; the check here keeps an empty function
        // from being called in any case.
        if (m_actions.scan)
            m_actions.scan();
        return;
    case EAttentionKind::toSwap:
        // The keywords are opened narrowed to the stance that the line counted, so the list shown
        // matches what the line is about.
        openKeywordsWithFilters(m_workspace, {EStance::swap});
        return;
    case EAttentionKind::dead:
        openKeywordsWithFilters(m_workspace, {EStance::dead});
        return;
    }
}

// Builds the card of the keywords that fell or, with false, of those that climbed. The two differ
// in their list, their texts and their fold state; the rows are made the same way.
QWidget *OverviewPage::buildMoves(bool dropped)
{
    const auto &texts = textsNow().overview().moves();
    // Holding the shared pointer keeps the report alive while the code below works with references
    // into it.
    const std::shared_ptr<const HistoryReport> report = m_controller->summary.value();
    const std::vector<KeywordRankChange> &moves = dropped ? report->slipped : report->climbed;
    // This refers to a member of the page, not to a local copy, so the choice to unfold a list
    // survives the rebuild that follows it.
    bool &open = dropped ? m_droppedOpen : m_climbedOpen;
    auto *card = new OverviewCard(dropped ? QStringLiteral("dropped") : QStringLiteral("climbed"), m_content);
    auto *head = new QHBoxLayout;
    head->addWidget(plainTextLabel(card, dropped ? texts.dropped() : texts.climbed(), 13, 600, paletteText));
    head->addStretch(1);
    auto *count = plainTextLabel(card, QString::number(moves.size()), 13, 600,
                                 moves.empty() ? TextInk(paletteMuted) : TextInk(paletteTextSecondary));
    count->setObjectName(QStringLiteral("moves/count"));
    head->addWidget(count);
    card->setToolTip(texts.hint());
    card->column()->addLayout(head);
    const QString period = periodPhrase(m_controller->overviewPeriod.value(), textsNow());
    if (moves.empty()) {
        auto *none = plainTextLabel(
            card, dropped ? texts.noneDropped({.period = period}) : texts.noneClimbed({.period = period}), 12, 400,
            paletteTextSecondary, true);
        none->setObjectName(QStringLiteral("moves/none"));
        card->column()->addWidget(none);
        return card;
    }
    const bool allMarkets = !m_workspace.activeMarketCode();
    // Unfolded, the whole list is shown; folded, no more than movesShownFolded rows, or fewer if
    // the list is shorter.
    const size_t shown = open ? moves.size() : std::min<size_t>(moves.size(), movesShownFolded);
    for (size_t i = 0; i < shown; ++i) {
        const KeywordRankChange &move = moves[i];
        const QString uid = move.row.keyword.uid;
        // The lambda takes a copy of the keyword's row, as the report may be replaced before the
        // press. The row is drawn as selected when its keyword is the one in focus, and a change
        // of focus is among the signals that rebuild the page.
        auto *row = new PressRow(
            QStringLiteral("move/") + uid,
            [this, keywordRow = move.row] { m_controller->toggleKeywordSelection(keywordRow); },
            m_controller->focusedPhrase.value() == uid, card);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 4, 6, 4);
        if (move.row.keyword.favorite)
            line->addWidget(plainTextLabel(row, QStringLiteral("\u2605"), 13, 400, paletteStar));
        line->addWidget(plainTextLabel(row, move.row.keyword.phrase, 13, 500, paletteText, true), 1);
        // The flag is needed just when markets are mixed, since the same phrase can then appear
        // once per country.
        if (allMarkets)
            line->addWidget(plainTextLabel(row, marketFlag(move.row.keyword.marketCode), 12, 400, paletteText));
        // Not all moves earn a tag; without one the row goes straight on to the two ranks.
        if (const std::optional<QString> tag = moveTagText(keywordMoveOf(move.before, move.after), textsNow())) {
            auto *badge =
                plainTextLabel(row, *tag, 11, 600,
                               [score = move.after ? std::optional<double>(100.0 - *move.after)
                                                   : std::nullopt](const QWidget *w) { return scoreColour(w, score); });
            badge->setObjectName(QStringLiteral("move/tag"));
            line->addWidget(badge);
        }
        line->addWidget(plainTextLabel(row, rankOrDash(move.before), 12, 400, paletteTextSecondary));
        line->addWidget(plainTextLabel(row, QStringLiteral("\u2192"), 12, 400, paletteTextSecondary));
        // The sign of the gain picks the colour, not a comparison of the two ranks, either of
        // which may be missing.
        auto *now = plainTextLabel(row, rankOrDash(move.after), 13, 600,
                                   move.gain > 0 ? TextInk(paletteScoreHigh) : TextInk(paletteScoreLow));
        // The minimum width keeps the arrows of the rows roughly under each other when ranks have
        // one, two or three digits.
        now->setMinimumWidth(38);
        line->addWidget(now);
        card->column()->addWidget(row);
    }
    // A list that fits when folded gets no fold row. Otherwise the row names the number still
    // hidden: with 3 more than the limit it offers 3 more, and once unfolded it offers to show
    // less.
    if (moves.size() > movesShownFolded) {
        const QString text =
            open ? textsNow().common().showLess() : texts.more({.count = int(moves.size() - movesShownFolded)});
        auto *fold = new PressRow(
            QStringLiteral("moves/fold"),
            [this, &open] {
                // The captured reference leads to the page's member, so it remains valid after
                // this method has returned. Flipping it changes nothing on screen by itself; the
                // queued rebuild reads it.
                open = !open;
                scheduleRebuild();
            },
            false, card);
        auto *line = new QHBoxLayout(fold);
        line->setContentsMargins(6, 4, 6, 4);
        line->addWidget(plainTextLabel(fold, text, 12, 500, paletteTextSecondary));
        line->addStretch(1);
        card->column()->addWidget(fold);
    }
    return card;
}

QWidget *OverviewPage::buildDays()
{
    const auto &texts = textsNow().overview().days();
    const std::shared_ptr<const HistoryReport> report = m_controller->summary.value();
    auto *card = new OverviewCard(QStringLiteral("days"), m_content);
    card->setToolTip(texts.hint());
    card->column()->addWidget(plainTextLabel(card, texts.title(), 13, 600, paletteText));
    const int period = m_controller->overviewPeriod.value();
    const int days = int(report->daily.size());
    // A single day is named as such whatever the period. Otherwise the time since the last scan is
    // called two weeks, and a chosen period gives the days actually in the report: 30 days chosen
    // with 12 in the report reads as 12.
    const QString span = days == 1 ? texts.oneDay() : period <= 0 ? texts.twoWeeks() : texts.lastDays({.count = days});
    card->column()->addWidget(plainTextLabel(card, span, 12, 400, paletteTextSecondary, true));
    if (report->daily.empty()) {
        auto *none = plainTextLabel(card, texts.none(), 12, 400, paletteTextSecondary, true);
        none->setObjectName(QStringLiteral("days/none"));
        card->column()->addSpacing(22);
        card->column()->addWidget(none);
        card->column()->addStretch(1);
        return card;
    }
    RankBandBarsInputs inputs;
    const std::vector<ERankBand> bands = enumMembers<ERankBand>();
    for (const DayBands &day : report->daily) {
        QList<int> counts;
        bool any = false;
        // The counts are added in the order of the enumerators. The band labels and colours below
        // use the same list, and the bars match the three by position.
        for (ERankBand band : bands) {
            counts << countOf(day.bands, band);
            any = any || counts.last() > 0;
        }
        // A day without a counted keyword is passed as a default column instead of a column of
        // zeros, which lets the chart tell it from a day with figures.
        inputs.columns << (any ? RankBandColumn(counts) : RankBandColumn());
        inputs.dayLabels << dayAndMonthText(day.day);
        inputs.dayTitles << dayAndMonthText(day.day);
    }
    for (ERankBand band : bands)
        inputs.bandLabels << bandLabel(band);
    auto *bars = new RankBandBars(card);
    bars->setObjectName(QStringLiteral("days/bars"));
    // The counts go in before the colours, because the callback below starts from the inputs the
    // bars already hold.
    bars->setInputs(std::move(inputs));
    // Copies the current inputs and swaps the colours alone, so the counts and labels survive a
    // switch of theme. The comparison avoids setting the inputs again when the colours have not
    // changed.
    followColours(bars, [bars, bands] {
        RankBandBarsInputs coloured = bars->inputs();
        // The bars in the same colours as the places card's bar and legend.
        coloured.bandColours.clear();
        for (ERankBand band : bands)
            coloured.bandColours << bandColour(bars, band);
        if (coloured.bandColours != bars->inputs().bandColours)
            bars->setInputs(std::move(coloured));
    });
    card->column()->addWidget(bars);
    return card;
}

QWidget *OverviewPage::buildPlaceholder()
{
    // Grey bars in empty cards, laid out like the page they stand for.
    auto *placeholder = new QWidget(m_content);
    placeholder->setObjectName(QStringLiteral("overviewPlaceholder"));
    auto *column = new QVBoxLayout(placeholder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Makes one card of a fixed height with a bar for the title and the given number of bars under
    // it. There are four widths to choose from, so the number must not be above 4.
    const auto card = [placeholder](int height, int bars) {
        auto *box = new OverviewCard(QStringLiteral("placeholder"), placeholder);
        box->setFixedHeight(height);
        box->column()->addWidget(new SkeletonBar(96, 12, box));
        const int widths[] = {180, 140, 210, 120};
        for (int i = 0; i < bars; ++i)
            box->column()->addWidget(new SkeletonBar(widths[i], 10, box));
        box->column()->addStretch(1);
        return box;
    };
    // Puts cards side by side, each with its stretch factor, and adds the row to the column.
    const auto row = [placeholder, column](std::initializer_list<std::pair<QWidget *, int>> cards) {
        auto *line = new QHBoxLayout;
        line->setSpacing(16);
        for (const auto &[widget, flex] : cards)
            line->addWidget(widget, flex);
        column->addLayout(line);
    };
    auto *title = new QHBoxLayout;
    title->addWidget(new SkeletonBar(220, 14, placeholder));
    title->addStretch(1);
    title->addWidget(new SkeletonBar(180, 24, placeholder));
    column->addLayout(title);
    // From here the rows mirror the page: standing at 2 to 3, attention alone, the two moves cards
    // in equal halves and a pair at 3 to 2. A change to the stretch factors of the real cards
    // should be repeated here, or the page jumps when loading ends.
    row({{card(108, 2), 2}, {card(108, 3), 3}});
    row({{card(52, 1), 1}});
    row({{card(168, 4), 1}, {card(168, 4), 1}});
    row({{card(200, 4), 3}, {card(200, 3), 2}});
    return placeholder;
}

// Places two finished cards side by side or, on a narrow page, one under the other. The direction
// is fixed when the pair is built, which is why crossing the width limit asks for a rebuild.
QWidget *OverviewPage::pairOfCards(const QString &name, QWidget *first, QWidget *second)
{
    auto *pair = new QWidget(m_content);
    pair->setObjectName(name);
    auto *row =
        m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout(pair)) : static_cast<QBoxLayout *>(new QVBoxLayout(pair));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    first->setParent(pair);
    second->setParent(pair);
    // In a row the cards share the width 3 to 2: of 1000 pixels about 600 and 400. Stacked, the
    // factor is 0 and the cards take the height they ask for.
    row->addWidget(first, m_wide ? 3 : 0);
    row->addWidget(second, m_wide ? 2 : 0);
    return pair;
}

QWidget *OverviewPage::buildSweetSpot()
{
    const auto &texts = textsNow().keywords();
    // The whole card opens the keywords on their map.
    auto *card = new OverviewCard(QStringLiteral("sweetSpot"), m_content,
                                  [this] { openKeywordsWithFilters(m_workspace, {}, EKeywordView::map); });
    // The reference is good for this method. The lambda below copies the shared pointer itself, so
    // the table stays alive for as long as the input does.
    const std::shared_ptr<const KeywordTable> &table = m_workspace.loadedKeywords.value();
    KeywordMapInput input;
    input.rules = m_controller->verdictRules();
    input.allMarketsView = !m_workspace.activeMarketCode();
    input.idea = m_workspace.openApp.value() && m_workspace.openApp.value()->kind == EAppKind::idea;
    input.compact = true;
    input.selectedMarket = m_workspace.marketCode.value();
    // The page is built only over a loaded table.
    input.difficultyBarOf = [table, rules = input.rules](const QString &market) {
        return marketDifficultyBar(*table, market, rules);
    };
    // Every keyword that is not hidden, whatever the keywords tab's filters and search
    // leave shown there: the card tells where all of them stand. The tab's own groups are
    // taken while they hold them all, and the rows grouped here only when they do not.
    const bool everyMarket = m_workspace.allMarkets.value();
    const QString &market = m_workspace.marketCode.value();
    // Counts the rows that are not hidden in the market shown, or in all of them. This is the
    // number the keywords tab must hold for its groups to be used.
    const auto visibleCount = std::count_if(table->rows.begin(), table->rows.end(), [&](const KeywordRow &row) {
        return !row.keyword.muted && (everyMarket || row.keyword.marketCode == market);
    });
    const KeywordWorkspace &keywords = m_workspace.keywords();
    // Both lists are declared outside the branch that fills them, because the groups pointer may
    // lead to the second one and is still read after the branch ends.
    std::vector<KeywordRow> visible;
    std::vector<KeywordGroup> regrouped;
    const std::vector<KeywordGroup> *groups = &keywords.groups();
    // Default filters are not enough, since a search can shorten the list too, so the numbers are
    // compared as well. With 40 keywords visible and 12 left by a search, the rows are grouped
    // again here.
    if (!(keywords.filters() == KeywordFilters{}) || keywords.shownRows().size() != std::size_t(visibleCount)) {
        visible = m_workspace.visibleKeywordRows();
        regrouped = groupKeywordRows(KeywordSort{}, visible, visible);
        groups = &regrouped;
    }
    const KeywordMapModel model = buildKeywordMapModel(input, *groups);
    auto *head = new QHBoxLayout;
    auto *title = plainTextLabel(card, texts.map().title(), 13, 600, paletteText);
    head->addWidget(title);
    head->addStretch(1);
    // The number of targets is shown together with the map; with no points the card says why it is
    // empty instead of showing a 0.
    if (!model.points.empty()) {
        const int targets =
            int(std::count_if(model.points.begin(), model.points.end(),
                              [](const KeywordMapPoint &point) { return point.verdict == EStance::target; }));
        auto *count = plainTextLabel(card, texts.insights().targets({.count = targets}), 13, 600, paletteTarget);
        count->setObjectName(QStringLiteral("sweetSpot/targets"));
        head->addWidget(count);
    }
    card->column()->addLayout(head);
    if (model.points.empty()) {
        auto *empty = plainTextLabel(card, texts.map().emptyNote(), 12, 400, paletteTextSecondary, true);
        empty->setObjectName(QStringLiteral("sweetSpot/empty"));
        card->column()->addSpacing(22);
        card->column()->addWidget(empty);
        card->column()->addSpacing(22);
    } else {
        auto *map = new KeywordMap(card);
        map->setObjectName(QStringLiteral("sweetSpot/map"));
        // The model becomes a plot using this page as the widget for its colours.
        map->setPlot(keywordMapPlotOf(model, this));
        map->setFixedHeight(184);
        // The map lets the mouse through, so a press on it lands on the card and opens the
        // keywords on their map. If it took the clicks itself, most of the card would be dead.
        map->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->column()->addWidget(map);
    }
    card->column()->addStretch(1);
    return card;
}

QWidget *OverviewPage::buildCountries()
{
    const auto &texts = textsNow().overview().countries();
    auto *card = new OverviewCard(QStringLiteral("countries"), m_content);
    card->column()->addWidget(plainTextLabel(card, texts.title(), 13, 600, paletteText));
    // The columns from left to right with their least widths. A width of 0 marks the one that
    // stretches to take what the others leave.
    const struct
    {
        EMarketColumn column;
        QString label;
        int width;
    } columns[] = {
        {EMarketColumn::country, texts.country(), 0},         {EMarketColumn::keywords, texts.keywords(), 70},
        {EMarketColumn::topThree, texts.top3(), 62},          {EMarketColumn::topTen, texts.top10(), 62},
        {EMarketColumn::visibility, texts.visibility(), 100}, {EMarketColumn::moved, texts.moved(), 84},
        {EMarketColumn::scanned, texts.scanned(), 84}};
    auto *header = new QHBoxLayout;
    // A column is as wide as the layout gives it, or more where its heading with the sort
    // arrow needs it (a longer word of the language): the rows take the same widths.
    QFont headFont = card->font();
    headFont.setPixelSize(12);
    headFont.setWeight(QFont::DemiBold);
    const QFontMetrics headMetrics(headFont);
    std::map<EMarketColumn, int> widths;
    std::map<EMarketColumn, QWidget *> heads;
    for (const auto &column : columns) {
        QString label = column.label;
        // The arrow goes on the column the rows are sorted by and tells the direction; pressing a
        // heading hands the column to the controller, which decides on both.
        if (m_controller->countryOrder.value() == column.column)
            label +=
                m_controller->countryOrderAscending.value() ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        auto *press = new PressRow(
            QStringLiteral("countries/header/") + enumName(column.column),
            [this, which = column.column] { m_controller->pressCountryColumn(which); }, false, card);
        auto *box = new QHBoxLayout(press);
        box->setContentsMargins(4, 2, 4, 2);
        box->addWidget(plainTextLabel(press, label, 12, 600, paletteTextSecondary));
        if (column.width > 0) {
            // Measured with an arrow whether or not the column is sorted, so sorting does not
            // shift the columns. The 8 covers the side margins of 4 and the 2 is slack: a heading
            // of 60 pixels needs 70, which widens a column of 62 but not one of 84.
            const int needed = headMetrics.horizontalAdvance(column.label + QStringLiteral(" \u25BC")) + 8 + 2;
            widths[column.column] = std::max(column.width, needed);
            press->setFixedWidth(widths[column.column]);
            heads[column.column] = press;
            header->addWidget(press);
        } else {
            press->setMinimumWidth(headMetrics.horizontalAdvance(label) + 8 + 2);
            header->addWidget(press, 1);
        }
    }
    card->column()->addLayout(header);
    const std::map<QString, HistorySummary> &summaries = m_controller->marketSummaries.value();
    const std::optional<QString> active = m_workspace.activeMarketCode();
    const QString today = m_controller->today();
    // The days since a scan read longer in some languages ("3 дня назад"): the column takes
    // its longest.
    QFont dayFont = headFont;
    dayFont.setWeight(QFont::Normal);
    // Goes through all the summaries before any row is made, because the rows take their widths
    // from this map as they are built.
    for (const auto &[market, summary] : summaries)
        widths[EMarketColumn::scanned] = std::max(
            widths[EMarketColumn::scanned],
            QFontMetrics(dayFont).horizontalAdvance(relativeDaysText(summary.lastScan, today, textsNow())) + 2);
    // The heading was given its width before the dates were measured, so it is set again to stay
    // over its column. The entry exists because this column has a width above 0.
    heads[EMarketColumn::scanned]->setFixedWidth(widths[EMarketColumn::scanned]);
    for (const QString &market : m_controller->sortedMarkets()) {
        const auto found = summaries.find(market);
        // A market without a summary still gets its row, from an empty one, so no country of the
        // app is missing from the list.
        const HistorySummary summary = found == summaries.end() ? HistorySummary{} : found->second;
        // A press selects the market before it opens the keywords tab. The row is highlighted when
        // its market is the active one; while all countries are shown the optional is empty and no
        // row matches.
        auto *row = new PressRow(
            QStringLiteral("countries/row/") + market,
            [this, market] {
                m_workspace.selectMarket(market);
                m_workspace.selectTab(EWorkspaceTab::keywords);
            },
            active == market, card);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        auto *name = cappedLinesLabel(row, marketFlagAndName(market), 1, 13, 500, paletteText);
        name->setObjectName(QStringLiteral("countries/name"));
        line->addWidget(name, 1, Qt::AlignVCenter);
        // Adds one right-aligned figure at the width of its heading. A 0 is muted whatever colour
        // was asked for, so the countries with results stand out.
        const auto number = [&](int value, const TextInk &colour, EMarketColumn column) {
            const int width = widths[column];
            auto *label =
                plainTextLabel(row, QString::number(value), 13, 600, value == 0 ? TextInk(paletteMuted) : colour);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFixedWidth(width);
            line->addWidget(label);
        };
        number(summary.keywords, paletteText, EMarketColumn::keywords);
        number(topThreeCount(summary.bands), paletteScoreHigh, EMarketColumn::topThree);
        number(topTenCount(summary.bands), paletteScoreHigh, EMarketColumn::topTen);
        const bool scanned = summary.scanned > 0;
        // The same condition as for the ring: without a scan or a known figure the cell shows a
        // dash and not a 0.
        auto *visibility = scanned && summary.visibilityKnown
            ? plainTextLabel(
                  row, formatDecimal(1, summary.visibility, textsNow()), 13, 600,
                  [score = std::round(summary.visibility)](const QWidget *w) { return scoreColour(w, score); })
            : plainTextLabel(row, QStringLiteral("\u2013"), 13, 600, paletteMuted);
        visibility->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        visibility->setFixedWidth(widths[EMarketColumn::visibility]);
        line->addWidget(visibility);
        // The dash stays when nothing moved. Otherwise the parts above 0 are written, so 3 up and
        // 2 down read "+3  −2" and 3 up alone reads "+3".
        QString moved = QStringLiteral("\u2013");
        if (summary.climbed > 0 || summary.slipped > 0) {
            QStringList parts;
            if (summary.climbed > 0)
                parts << QStringLiteral("+") + QString::number(summary.climbed);
            if (summary.slipped > 0)
                parts << QStringLiteral("\u2212") + QString::number(summary.slipped);
            moved = parts.join(QStringLiteral("  "));
        }
        // The text keeps one neutral colour because it can hold a gain and a loss at once.
        auto *movedLabel = plainTextLabel(row, moved, 12, 600, paletteTextSecondary);
        movedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        movedLabel->setFixedWidth(widths[EMarketColumn::moved]);
        line->addWidget(movedLabel);
        auto *scannedLabel =
            plainTextLabel(row, relativeDaysText(summary.lastScan, today, textsNow()), 12, 400, paletteTextSecondary);
        scannedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        scannedLabel->setFixedWidth(widths[EMarketColumn::scanned]);
        line->addWidget(scannedLabel);
        card->column()->addWidget(row);
    }
    // As high as the apps in front beside it: the rows stay under their headings.
    card->column()->addStretch(1);
    return card;
}

QWidget *OverviewPage::buildAbove()
{
    const auto &texts = textsNow().overview().above();
    auto *card = new OverviewCard(QStringLiteral("above"), m_content);
    auto *title = cappedLinesLabel(card, texts.title(), 2, 13, 600, paletteText);
    title->setObjectName(QStringLiteral("above/title"));
    title->setToolTip(texts.hint());
    card->column()->addWidget(title);
    const std::vector<TopRival> &rivals = m_controller->topRivals.value();
    if (rivals.empty()) {
        auto *none = plainTextLabel(card, texts.none(), 12, 400, paletteTextSecondary, true);
        none->setObjectName(QStringLiteral("above/none"));
        card->column()->addWidget(none);
        // The card stands as high as the countries beside it: its texts stay at the top.
        card->column()->addStretch(1);
        return card;
    }
    // Copied, because the menus made below are set up with the market that was current when the
    // card was built.
    const QString market = m_workspace.marketCode.value();
    for (const TopRival &rival : rivals) {
        const QString id = rival.card.id;
        // The app (icon, name and line) opens its card's menu; the button beside it stays
        // its own, since the menu's card takes no clicks of its own.
        auto *line = new QWidget(card);
        line->setObjectName(QStringLiteral("above/") + id);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Created without a parent, since it is handed to the menu below together with the line
        // that holds them both.
        auto *app = new QWidget;
        app->setObjectName(QStringLiteral("above/app"));
        auto *appRow = new QHBoxLayout(app);
        appRow->setContentsMargins(4, 4, 4, 4);
        appRow->setSpacing(10);
        auto *icon = new app_images::AppIcon(rival.card.iconUrl, aboveIconSide, app);
        icon->setObjectName(QStringLiteral("above/icon"));
        icon->setFixedSize(aboveIconSide, aboveIconSide);
        appRow->addWidget(icon, 0, Qt::AlignTop);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        auto *name = cappedLinesLabel(app, rival.card.name, 2, 13, 600, paletteText);
        name->setObjectName(QStringLiteral("above/name"));
        words->addWidget(name);
        QString size;
        // The size of an app is told by the first figure available: an upper bound on installs,
        // then a count of installs, and otherwise the number of ratings.
        if (rival.card.installsBelow)
            size = installsBelowText(*rival.card.installsBelow, textsNow());
        else if (rival.card.installs)
            size = formatCount(*rival.card.installs, true, textsNow());
        else
            size = formatCount(rival.card.ratings, false, textsNow());
        auto *detail = cappedLinesLabel(app, texts.line({.count = rival.aboveYou, .amount = size}), 2, 12, 400,
                                        paletteTextSecondary);
        detail->setObjectName(QStringLiteral("above/line"));
        words->addWidget(detail);
        appRow->addLayout(words, 1);
        const bool followed = m_workspace.isRivalOfOpenApp(rival.card.id);
        AppCardMenuInputs inputs;
        inputs.card = rival.card;
        inputs.marketCode = market;
        inputs.isRival = followed;
        // The menu receives both actions, so following and unfollowing can be offered there, while
        // the button beside it can just follow.
        inputs.setFollowing(m_actions.follow, m_actions.unfollow);
        auto *menu = new AppCardMenu(std::move(inputs), m_actions.menus, app, line);
        menu->setObjectName(QStringLiteral("above/menu"));
        row->addWidget(menu, 1);
        // An app already followed shows a tag where the others have the button, so the state is
        // visible without opening the menu.
        if (followed) {
            auto *tag = plainTextLabel(line, textsNow().rivals().badge(), 12, 600, paletteViolet);
            tag->setObjectName(QStringLiteral("above/competitor"));
            row->addWidget(tag, 0, Qt::AlignVCenter);
        } else {
            // The card is copied for the press, since the list of rivals can be replaced while
            // this button still exists.
            auto *follow = new PillButton(textsNow().common().follow(), [this, card = rival.card] {
                if (m_actions.follow)
                    m_actions.follow(card);
            });
            follow->setParent(line);
            follow->setObjectName(QStringLiteral("above/follow"));
            // Without a follow action the button stays in its place but is disabled, as in the
            // attention card.
            follow->setEnabled(bool(m_actions.follow));
            row->addWidget(follow, 0, Qt::AlignVCenter);
        }
        card->column()->addWidget(line);
    }
    card->column()->addStretch(1);
    return card;
}

} // namespace quorvel
