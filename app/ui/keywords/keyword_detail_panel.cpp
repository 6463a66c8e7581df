/*
 * Shows one keyword in full: a header of actions above a scrolling body with the phrase, numbers,
 * verdict, history and top apps. The constructor and setRow both go through buildBody, which
 * throws the old widgets away and makes new ones from m_row, while the typed phrase and the picked
 * metric live in members and so outlast it. The scan and check slots are filled apart from the
 * rest, so a change of the watched tasks or of hintsReadable redraws just that slot. User actions
 * leave through the callbacks in m_inputs, which may be empty and are tested before each call.
 */
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_marks.h"

#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_lines.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/keywords/ops/store_search_url.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_history_block.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/number_explanation.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/phrase_title_row.h"
#include "app/ui/keywords/source_numbers_panel.h"
#include "app/ui/keywords/stat_tile.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/keywords/top_app_row.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/score_gauge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Plain text keeps a phrase or note holding "<b>" as typed instead of reading it as markup. The
// pixel size is cut to a whole number, so 12.5 sets 12.
QLabel *textLabel(const QString &text, double pixels, PaletteColour colour, QWidget *parent, int weight = 400)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(int(pixels));
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(colour));
    return label;
}

// A function of the widget, not a fixed colour, so that followTextColour can ask again for the
// colour that fits the widget's theme.
QColor secondary(const QWidget *w)
{
    return paletteTextSecondary(w);
}

QColor muted(const QWidget *w)
{
    return paletteMuted(w);
}

// A box tinted with the verdict's colour: filled at 7 %, its border at 22 %.
class TintedBox : public QWidget
{
public:
    static constexpr double radius = 10;

    TintedBox(EStance verdict, QWidget *parent) : QWidget(parent), m_verdict(verdict) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a change of theme needs no more than a repaint.
        const QColor tint = verdictColour(this, m_verdict);
        QColor fill = tint;
        fill.setAlphaF(0.07);
        QColor border = tint;
        border.setAlphaF(0.22);
        // The fill under the whole box, the border's line over its outer pixels.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1 px line is drawn half to each side of its path. Moving the path in by 0.5 puts the
        // line wholly inside the box, and the radius drops from 10 to 9.5 to keep the corners
        // parallel to the fill's.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

private:
    EStance m_verdict;
};

// The verdict's icon, 18 px, in the verdict's colour.
class VerdictMark : public QWidget
{
public:
    static constexpr int side = 18;

    VerdictMark(EStance verdict, QWidget *parent) : QWidget(parent), m_verdict(verdict) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, verdictAppIcon(m_verdict), QRectF(rect()), verdictColour(this, m_verdict));
    }

private:
    EStance m_verdict;
};

// The volume or difficulty the row shows: the chosen source's, else the built-in one.
std::optional<int> shownNumber(const KeywordRow &row, NumberKind kind)
{
    return kind == NumberKind::volume ? shownVolume(row) : shownDifficulty(row);
}

} // namespace

// A look whose icon name is not in the table falls back to the help circle, so a new verdict icon
// needs its line here to show its own drawing.
AppIcon verdictAppIcon(EStance verdict)
{
    // The verdict looks name their icons; these are the app's drawings of them.
    static const QHash<QString, AppIcon> icons{
        {QStringLiteral("gps_fixed"), AppIcon::target},
        {QStringLiteral("north_east"), AppIcon::arrowUpRight},
        {QStringLiteral("shield"), AppIcon::shield},
        {QStringLiteral("check"), AppIcon::check},
        {QStringLiteral("help_outline"), AppIcon::helpCircle},
        {QStringLiteral("landscape"), AppIcon::mountain},
        {QStringLiteral("swap_horiz"), AppIcon::swapKind},
        {QStringLiteral("rule"), AppIcon::listCheck},
        {QStringLiteral("block"), AppIcon::ban},
        {QStringLiteral("question_mark"), AppIcon::questionMark},
        {QStringLiteral("remove_circle_outline"), AppIcon::circleMinus},
        {QStringLiteral("hourglass_empty"), AppIcon::hourglass},
    };
    return icons.value(verdictIconAndLabel(verdict).icon.name, AppIcon::helpCircle);
}

// Cuts the white space at both ends and turns each inner run into one space: "  photo   editor "
// becomes "photo editor". A text of spaces alone becomes empty, which updateSave and save treat as
// nothing to save.
QString editedPhrase(const QString &text)
{
    return text.simplified();
}

// The lines come in a fixed order: where the phrase stands in the listing, the reach, the median
// of the top apps, the entry floor and the targeting count. An idea has no place in the listing,
// so it skips the first two and is the one that gets the entry floor. The targeting line is added
// without a condition, so the list is never empty.
QStringList verdictReasonLines(const KeywordRow &row, bool isIdea, EStore store)
{
    const auto &texts = texts::currentTranslations();
    QStringList lines;
    if (!isIdea) {
        const auto &spots = texts.spots();
        const QString name = nameFieldLabel(store);
        const QString subtitle = subtitleFieldLabel(store);
        switch (row.spot) {
        case EListingSpot::name:
            lines << spots.sheetName({name});
            break;
        case EListingSpot::subtitle:
            lines << spots.sheetSubtitle({subtitle});
            break;
        case EListingSpot::field:
            // The App Store has a keyword field, other stores are worded by their description, so
            // this one spot needs two texts.
            lines << (store == EStore::appStore ? spots.sheetKeywordField({name, subtitle})
                                                : spots.sheetDescription({name, subtitle}));
            break;
        case EListingSpot::spread:
            lines << spots.sheetSpread({name, subtitle});
            break;
        case EListingSpot::none:
            lines << spots.sheetNone();
            break;
        }
        if (row.reach) {
            const auto &reach = texts.reach();
            lines << (*row.reach == EReach::near          ? reach.near()
                          : *row.reach == EReach::stretch ? reach.stretch()
                                                          : reach.far());
        }
    }
    // The flag passed to formatCount is true outside the App Store; it sets apart counts of
    // installs from counts of ratings.
    if (row.builtIn.topMedian)
        lines << texts.keywords().detail().topMedian(
            {formatCount(*row.builtIn.topMedian, store != EStore::appStore, texts)});
    if (isIdea)
        if (const std::optional<qint64> floor = entryFloorOf(row))
            lines << texts.keywords().detail().entryFloor({formatCount(*floor, store != EStore::appStore, texts)});
    lines << texts.keywords().detail().targeting({qint64(row.builtIn.targetingApps)});
    return lines;
}

KeywordDetailPanel::KeywordDetailPanel(KeywordRow row, bool floating, KeywordDetailInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_row(std::move(row))
    , m_floating(floating)
    , m_inputs(std::move(inputs))
{
    // The typed text is held here and not only in the field, since buildBody replaces the field
    // and fills the new one from this member.
    m_editedText = m_row.keyword.phrase;
    m_metric = startingHistoryMetric(m_row, !m_inputs.facts.isIdea);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    m_surface = new SurfacePanel(m_body,
                                 SurfacePanelOptions{.padding = QMargins(16, 12, 16, 16),
                                                     .colour = std::nullopt,
                                                     .radius = 14,
                                                     .tapAction = {},
                                                     .blurred = floating,
                                                     .lightThemeBorder = true},
                                 this);
    m_surface->setObjectName(QStringLiteral("surface"));
    outer->addWidget(m_surface);
    // The slot builders return when their slot is null, so a watch that fires before the body
    // stands does no harm. The handles are collected in m_watches, and the inputs are optional:
    // without a task list the scan button simply stays.
    if (m_inputs.scanTasks)
        m_watches << watchSharedValue(*m_inputs.scanTasks, this,
                                      [this](const QList<TaskRecord> &) { buildScanSlot(); });
    if (m_inputs.hintsReadable)
        m_watches << watchSharedValue(*m_inputs.hintsReadable, this, [this](bool) { buildCheckSlot(); });
    buildBody();
}

// The row is replaced before the rebuild because buildBody and its helpers read m_row, not an
// argument. Text typed so far is put back into the new field.
void KeywordDetailPanel::setRow(KeywordRow row)
{
    m_row = std::move(row);
    buildBody();
}

// Changes the mark on the existing lines instead of rebuilding, which keeps the scroll position,
// the field's focus and the history block as they are.
void KeywordDetailPanel::refreshFollowed()
{
    if (!m_inputs.isFollowed)
        return;
    for (TopAppRow *line : m_body->findChildren<TopAppRow *>())
        line->setFollowed(m_inputs.isFollowed(line->storeId()));
}

// Finds a part at any depth by the object name given to it while building, so those names are
// keys: renaming one makes the lookup return null.
QWidget *KeywordDetailPanel::piece(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void KeywordDetailPanel::buildBody()
{
    // A widget holds one layout at a time, so the old one must go before a new one can be
    // installed on m_body. Deleting a layout leaves its widgets alive, which is why the loop below
    // removes them itself.
    delete m_body->layout();
    // Direct children are enough, as each takes its own children with it. They are hidden now and
    // deleted later, because the rebuild may be started by a click or signal of one of these very
    // widgets.
    for (QWidget *child : m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // The old widgets still exist until the event loop deletes them, so these pointers are cleared
    // to keep the slot builders and updateSave off them until the new ones are set.
    m_scanSlot = m_checkSlot = nullptr;
    m_history = nullptr;
    m_field = nullptr;
    m_save = nullptr;

    const auto &texts = texts::currentTranslations();
    const auto &detail = texts.keywords().detail();
    const DBKeywordItem &keyword = m_row.keyword;
    const EStore store = storeOfMarketCode(keyword.marketCode);
    const bool isIdea = m_inputs.facts.isIdea;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);

    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("bodyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(0);
    scroll->setWidget(content);
    // While the body scrolls, its content stands clear of the scroll bar beside it.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, content, [body](int minimum, int maximum) {
        const int right = maximum > minimum ? scrollBarGap : 0;
        if (body->contentsMargins().right() != right)
            body->setContentsMargins(0, 8, right, 0);
    });
    // After setWidget, which turns the content's fill on: the panel's surface shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The phrase's title line: the market's flag and name, the brand badge and, after them,
    // the proof badge.
    TagBadge *proofBadge = nullptr;
    // The stored text of the proof state; an unknown text reads as not checked.
    const EKeywordProof proof = tryEnumFromName<EKeywordProof>(keyword.proof).value_or(EKeywordProof::unchecked);
    // A confirmed phrase has no badge, so the pointer stays null and the title row gets none. An
    // unconfirmed one takes the middle score colour, an unchecked one has no colour of its own.
    if (proof != EKeywordProof::confirmed) {
        const bool unconfirmed = proof == EKeywordProof::unconfirmed;
        proofBadge =
            new TagBadge(unconfirmed ? texts.keywords().proof().unconfirmed() : texts.keywords().proof().unchecked(),
                         unconfirmed ? std::optional<QRgb>(paletteScoreMid(this).rgb()) : std::nullopt);
        proofBadge->setObjectName(QStringLiteral("proofBadge"));
        proofBadge->setToolTip(unconfirmed ? texts.keywords().proof().unconfirmedHint()
                                           : texts.keywords().proof().uncheckedHint());
    }
    PhraseTitleRow::Look title;
    title.title = marketFlagAndName(keyword.marketCode);
    title.store = store;
    title.dimmed = true;
    title.badge = keyword.brand;
    auto *marketLine = new PhraseTitleRow(title, proofBadge, content);
    marketLine->setObjectName(QStringLiteral("marketLine"));
    // The title row makes the brand badge itself and gives null when there is none to name.
    if (TagBadge *brand = marketLine->badge())
        brand->setObjectName(QStringLiteral("brandBadge"));
    body->addWidget(marketLine);
    body->addSpacing(8);

    // The phrase, editable in place, with its save button while it is edited.
    auto *phraseRow = new QHBoxLayout;
    phraseRow->setSpacing(6);
    m_field = new TextField(content);
    m_field->setObjectName(QStringLiteral("phraseField"));
    m_field->setText(m_editedText);
    QFont phraseFont = m_field->font();
    phraseFont.setPixelSize(17);
    phraseFont.setWeight(QFont::DemiBold);
    m_field->setFont(phraseFont);
    phraseRow->addWidget(m_field, 1);
    m_save = new SquareIconButton(
        AppIcon::check, detail.save(), [this] { save(); }, 30, paletteScoreHigh(this), content);
    m_save->setObjectName(QStringLiteral("saveButton"));
    phraseRow->addWidget(m_save);
    body->addLayout(phraseRow);
    // Connected after the field was filled, so that first text does not pass through here; the
    // direct call of updateSave below sets the button's first state instead.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_editedText = text;
        updateSave();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Return saves under the same condition as the button: an empty or unchanged phrase hides
        // it, and then the key does nothing.
        if (m_save->isVisible())
            save();
    });
    updateSave();

    if (keyword.meaning && !keyword.meaning->trimmed().isEmpty()) {
        auto *meaning = textLabel(*keyword.meaning, 13, secondary, content);
        meaning->setObjectName(QStringLiteral("meaning"));
        body->addSpacing(4);
        body->addWidget(meaning);
    }

    if (keyword.muted) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("hiddenBox"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(10, 6, 6, 6);
        auto *text = textLabel(keyword.note.trimmed().isEmpty() ? detail.hidden() : detail.hiddenNote({keyword.note}),
                               12.5, secondary, box);
        row->addWidget(text, 1);
        const auto run = m_inputs.runAction;
        // The button keeps copies of the callback and the row, so a click acts on the keyword that
        // was shown when it was built, without reaching back into the panel.
        const KeywordRow shown = m_row;
        PagePillLook look;
        look.expandMark = false;
        look.bare = true;
        auto *again = new PagePill(
            texts.keywords().hidden().targetAgain(), look,
            [run, shown] {
                if (run)
                    run(KeywordRowAction::unhide, {shown});
            },
            box);
        again->setObjectName(QStringLiteral("showAgain"));
        row->addWidget(again);
        body->addSpacing(10);
        body->addWidget(box);
    }

    // The numbers line.
    body->addSpacing(12);
    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    const auto &columns = texts.keywords().columns();
    if (isIdea) {
        // An idea has no rank of its own, so the first tile tells how many top apps hold the
        // phrase in their titles.
        const QString value = rankOfTotalText(m_row);
        auto *tile = new StatTile(
            columns.direct(), new LineLabel(value, 20, 600, [](const QWidget *w) { return paletteText(w); }), content);
        tile->setObjectName(QStringLiteral("inTitlesTile"));
        tile->setToolTip(texts.keywords().directHint());
        numbers->addWidget(tile, 1);
    } else {
        auto *rankValue = new QWidget;
        auto *rankRow = new QHBoxLayout(rankValue);
        rankRow->setContentsMargins(0, 0, 0, 0);
        rankRow->setSpacing(2);
        auto *badge = new RankBadge(m_row.rank(), std::nullopt, m_row.day().has_value(), 24, rankValue);
        badge->setObjectName(QStringLiteral("rankBadge"));
        rankRow->addWidget(badge);
        if (m_row.rank() && m_row.rankBefore()) {
            // The change is the rank before minus the rank now: from 12 to 5 gives 7, from 5 to 12
            // gives -7, so a positive number is a climb. It needs both ranks; with either missing
            // no change is shown.
            auto *change = new RankChangeBadge(int(*m_row.rankBefore() - *m_row.rank()), 13, rankValue);
            change->setObjectName(QStringLiteral("rankChange"));
            rankRow->addWidget(change);
        }
        auto *tile = new StatTile(columns.rank(), rankValue, content);
        tile->setObjectName(QStringLiteral("rankTile"));
        numbers->addWidget(tile, 1);
    }
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        const bool volume = kind == NumberKind::volume;
        QString caption = volume ? columns.volume() : columns.difficulty();
        // The source that gave the number is added to the caption when it has a custom label.
        // Volume and difficulty may come from different sources, so each tile looks up its own.
        if (m_row.numberResults) {
            const NumberResult &result = volume ? m_row.numberResults->volume : m_row.numberResults->difficulty;
            if (const std::optional<QString> label = customNumberSourceLabel(m_inputs.sources, result.source, kind))
                caption += QStringLiteral(" · ") + *label;
        }
        const std::optional<int> number = shownNumber(m_row, kind);
        // No number stays an empty score and does not become 0, which would read as a real value.
        const std::optional<double> score = number ? std::optional<double>(*number) : std::nullopt;
        auto *gauge =
            new ScoreGauge(volume ? QvMetricKind::volume : QvMetricKind::difficulty, score, std::nullopt, 0, 22);
        // The score colours are the theme's: read again on a switch of theme or a new parent.
        followColours(gauge, [gauge, score, volume] {
            gauge->setScore(score, std::nullopt, scoreColour(gauge, score, !volume).rgb());
        });
        gauge->setObjectName(volume ? QStringLiteral("volumeGauge") : QStringLiteral("difficultyGauge"));
        // The same explanation as the list's cell of the number.
        attachNumberExplanation(gauge, m_row, kind, m_inputs.sources, store);
        auto *tile = new StatTile(caption, gauge, content);
        tile->setObjectName(volume ? QStringLiteral("volumeTile") : QStringLiteral("difficultyTile"));
        numbers->addWidget(tile, 1);
    }
    body->addLayout(numbers);

    // Every source's numbers, when another source than the built-in one is chosen or has any.
    if (showsOtherSourceNumbers(m_row, m_inputs.sources)) {
        body->addSpacing(10);
        auto *sources = new SourceNumbersPanel(m_row, m_inputs.sources, content);
        sources->setObjectName(QStringLiteral("sourceNumbers"));
        body->addWidget(sources);
    }

    // The verdict box with its reasons.
    body->addSpacing(12);
    // The idea flag is passed on because the same verdict may be worded differently for an idea,
    // while the icon and colour below depend on the stance alone.
    const VerdictLook look = verdictIconAndLabel(m_row.verdict, isIdea);
    const EStance stance = m_row.verdict;
    auto *verdict = new TintedBox(stance, content);
    verdict->setObjectName(QStringLiteral("verdictBox"));
    auto *verdictColumn = new QVBoxLayout(verdict);
    verdictColumn->setContentsMargins(12, 10, 12, 10);
    verdictColumn->setSpacing(4);
    auto *verdictLine = new QHBoxLayout;
    verdictLine->setSpacing(6);
    auto *verdictIcon = new VerdictMark(stance, verdict);
    verdictIcon->setObjectName(QStringLiteral("verdictIcon"));
    verdictLine->addWidget(verdictIcon);
    auto *verdictLabel = new LineLabel(
        look.label, 14, 600, [stance](const QWidget *w) { return verdictColour(w, stance); }, verdict);
    verdictLabel->setObjectName(QStringLiteral("verdictLabel"));
    verdictLine->addWidget(verdictLabel);
    verdictLine->addStretch(1);
    verdictColumn->addLayout(verdictLine);
    verdictColumn->addWidget(textLabel(look.hint, 12.5, secondary, verdict));
    // The reasons rest on a search's results, so a phrase never searched shows the verdict and its
    // hint without them. The running index names the lines reason0, reason1 and so on.
    if (m_row.day()) {
        int index = 0;
        for (const QString &line : verdictReasonLines(m_row, isIdea, store)) {
            auto *reason = textLabel(QStringLiteral("• ") + line, 12.5, secondary, verdict);
            reason->setObjectName(QStringLiteral("reason%1").arg(index++));
            verdictColumn->addWidget(reason);
        }
    }
    body->addWidget(verdict);

    // The history block.
    body->addSpacing(20);
    // The block reports the metric the user picks and the panel stores it, so the next rebuild
    // opens the history on that metric and not on the starting one.
    KeywordHistoryInputs history{.history = m_inputs.history,
                                 .failed = m_inputs.historyFailed,
                                 .openHistory = m_inputs.openHistory,
                                 .metricChosen = [this](HistoryMetric metric) { m_metric = metric; }};
    m_history = new KeywordHistoryBlock(m_row, !isIdea, m_metric, std::move(history), content);
    m_history->setObjectName(QStringLiteral("historyBlock"));
    body->addWidget(m_history);

    // The top apps of the phrase.
    body->addSpacing(20);
    body->addWidget(new LineLabel(
        columns.top(), 13, 600, [](const QWidget *w) { return paletteText(w); }, content));
    if (m_row.day()) {
        auto *caption =
            new LineLabel(detail.topCaption({compactCount(m_row.answerSize, texts), dayAndMonthText(*m_row.day())}), 11,
                          400, muted, content);
        caption->setTabular(true);
        caption->setObjectName(QStringLiteral("topCaption"));
        body->addWidget(caption);
    }
    // An empty list has two meanings: a searched phrase that found no apps, or a phrase that was
    // never searched. The day tells them apart.
    if (m_row.leaders().size() == 0) {
        auto *none =
            textLabel(m_row.day() ? texts.keywords().tops().noApps() : detail.neverSearched(), 12.5, muted, content);
        none->setObjectName(QStringLiteral("noTopApps"));
        body->addWidget(none);
    }
    // The table's rows are asked for once and held by the shared pointer through the whole loop,
    // so they cannot go away between two lines. Without them every app's ahead count is 0.
    const std::shared_ptr<const std::vector<KeywordRow>> tableRows =
        m_inputs.tableRows ? m_inputs.tableRows() : nullptr;
    for (std::size_t i = 0; i < m_row.leaders().size(); ++i) {
        const AppCard &card = m_row.leaders()[i];
        TopAppRowInputs top{.ownStoreId = m_inputs.ownStoreId,
                            .followed = m_inputs.isFollowed && m_inputs.isFollowed(card.id),
                            .aheadCount = tableRows ? topAppAheadCount(*tableRows, keyword.marketCode, card.id) : 0,
                            .follow = m_inputs.follow,
                            .unfollow = m_inputs.unfollow};
        // The relevance list may be shorter than the leaders: with 10 apps and 8 relevances, the
        // last two get 0 instead of a read past the end.
        const double relevance = i < m_row.leaderRelevance().size() ? m_row.leaderRelevance()[i] : 0;
        auto *line = new TopAppRow(int(i) + 1, card, relevance, keyword.marketCode, top, content);
        // Names and places count from 1, the vector from 0: leaders()[0] is place 1 and is named
        // topApp1.
        line->setObjectName(QStringLiteral("topApp%1").arg(i + 1));
        body->addWidget(line);
    }
    body->addStretch(1);
    // The slots come from buildHeader, which left them empty; both are filled here, after the
    // row's other widgets stand.
    buildScanSlot();
    buildCheckSlot();
}

void KeywordDetailPanel::buildHeader(QVBoxLayout *column)
{
    const auto &texts = texts::currentTranslations();
    const auto &detail = texts.keywords().detail();
    const KeywordRow shown = m_row;
    const auto run = m_inputs.runAction;
    // Makes a click handler for an action. It holds its own copies of the callback and the row, so
    // it still names the right keyword if m_row is replaced while the handler runs.
    const auto runOnRow = [run, shown](KeywordRowAction action) {
        return [run, shown, action] {
            if (run)
                run(action, {shown});
        };
    };
    auto *header = new QWidget(m_body);
    header->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addStretch(1);
    // Buttons are made without a parent; this gives them the header as parent and the name that
    // piece() looks for, in the order they stand in the line.
    const auto add = [row, header](QWidget *button, const char *name) {
        button->setParent(header);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
    };
    // A hidden keyword has no star, and further on its hide button is replaced by one that shows
    // it again.
    if (!m_row.keyword.muted) {
        auto *star =
            new FavoriteStar(m_row.keyword.favorite,
                             runOnRow(m_row.keyword.favorite ? KeywordRowAction::unstar : KeywordRowAction::star));
        add(star, "star");
    }
    m_scanSlot = new QWidget;
    // The fixed size keeps the buttons beside it in place when the scan button gives way to the
    // smaller task mark.
    m_scanSlot->setFixedSize(30, 30);
    new QHBoxLayout(m_scanSlot);
    m_scanSlot->layout()->setContentsMargins(0, 0, 0, 0);
    add(m_scanSlot, "scanSlot");
    m_checkSlot = new QWidget;
    new QHBoxLayout(m_checkSlot);
    m_checkSlot->layout()->setContentsMargins(0, 0, 0, 0);
    add(m_checkSlot, "checkSlot");
    add(new SquareIconButton(AppIcon::copy, texts.keywords().actions().copyPhrases(),
                             runOnRow(KeywordRowAction::copyPhrases), 30),
        "copy");
    const EStore store = storeOfMarketCode(m_row.keyword.marketCode);
    const auto open = m_inputs.openUrl;
    // Built from the stored phrase, so the store opens on that one even while another is typed in
    // the field.
    const QString url = storeSearchUrl(m_row.keyword.marketCode, m_row.keyword.phrase);
    add(new SquareIconButton(
            AppIcon::storefront, texts.keywords().openIn({storeDisplayName(store)}),
            [open, url] {
                if (open)
                    open(url);
            },
            30),
        "openInStore");
    QPointer<KeywordDetailPanel> self = this;
    add(new SquareIconButton(
            AppIcon::edit, detail.edit(),
            [self] {
                // The field is read at the click through the guarded pointer, not captured now:
                // when the header is built, m_field is still null and is set later in buildBody.
                if (self && self->m_field)
                    self->m_field->setFocus(Qt::OtherFocusReason);
            },
            30),
        "edit");
    if (m_row.keyword.muted)
        add(new SquareIconButton(AppIcon::eye, texts.keywords().hidden().targetAgain(),
                                 runOnRow(KeywordRowAction::unhide), 30),
            "unhide");
    else
        add(new SquareIconButton(AppIcon::hidden, texts.keywords().actions().hide(), runOnRow(KeywordRowAction::hide),
                                 30),
            "hide");
    add(new SquareIconButton(AppIcon::remove, texts.keywords().deleteKeyword(), runOnRow(KeywordRowAction::delete_),
                             30),
        "delete");
    const auto close = m_inputs.close;
    add(new SquareIconButton(
            AppIcon::close, texts.common().close(),
            [close] {
                if (close)
                    close();
            },
            30),
        "close");
    column->addWidget(header);
}

// Shows either the mark of a running scan that covers this keyword or the button that starts one.
// It runs at each rebuild and at each change of the task list, so it first empties the slot and
// keeps the slot's own widget.
void KeywordDetailPanel::buildScanSlot()
{
    if (!m_scanSlot)
        return;
    QLayout *slot = m_scanSlot->layout();
    // takeAt hands the layout item over, so it is deleted here, while its widget is a separate
    // object. The widget goes later because a click on the scan button can change the task list
    // and lead back here before that click has ended.
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The first task that lists the keyword's uid wins, and a copy is kept, so the mark does not
    // depend on the list after the loop.
    std::optional<TaskRecord> covering;
    if (m_inputs.scanTasks)
        for (const TaskRecord &task : m_inputs.scanTasks->value())
            if (task.keywordIds.contains(m_row.keyword.uid)) {
                covering = task;
                break;
            }
    if (covering) {
        auto *box = new QWidget(m_scanSlot);
        box->setObjectName(QStringLiteral("scanMark"));
        auto *centre = new QHBoxLayout(box);
        // Margins of 7 in a slot of 30 leave 30 - 14 = 16 px for the icon.
        centre->setContentsMargins(7, 7, 7, 7);
        centre->addWidget(new TaskStateIcon(*covering, box));
        new HoverHint(box, taskTitleLine(*covering));
        slot->addWidget(box);
        return;
    }
    const auto run = m_inputs.runAction;
    // The row is copied at building time; buildBody fills the slot again for a new row, which
    // keeps this copy in step with m_row.
    const KeywordRow shown = m_row;
    auto *scan = new SquareIconButton(
        AppIcon::refresh, texts::currentTranslations().keywords().actions().scan(),
        [run, shown] {
            if (run)
                run(KeywordRowAction::scan, {shown});
        },
        30, std::nullopt, m_scanSlot);
    scan->setObjectName(QStringLiteral("scanButton"));
    slot->addWidget(scan);
}

void KeywordDetailPanel::buildCheckSlot()
{
    if (!m_checkSlot)
        return;
    QLayout *slot = m_checkSlot->layout();
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Without a hintsReadable input the check counts as possible; with one, its present value
    // decides. When it is false the whole slot is hidden, so it takes no room in the header, and
    // no button is made.
    const bool readable = !m_inputs.hintsReadable || m_inputs.hintsReadable->value();
    m_checkSlot->setVisible(readable);
    if (!readable)
        return;
    const auto check = m_inputs.checkPhrase;
    // The check gets the stored keyword, not the text being typed in the field.
    const DBKeywordItem keyword = m_row.keyword;
    auto *button = new SquareIconButton(
        AppIcon::checkCircle, texts::currentTranslations().keywords().proof().checkHint(),
        [check, keyword] {
            if (check)
                check(keyword);
        },
        30, std::nullopt, m_checkSlot);
    button->setObjectName(QStringLiteral("checkButton"));
    slot->addWidget(button);
}

// Both sides are compared after editedPhrase has evened out the typed spaces, so adding a blank at
// the end does not bring the button up. Called at each change of the text and once per rebuild.
void KeywordDetailPanel::updateSave()
{
    if (!m_save)
        return;
    const QString edited = editedPhrase(m_editedText);
    m_save->setVisible(!edited.isEmpty() && edited != m_row.keyword.phrase);
}

// Tests the text again instead of relying on the button being hidden, and also stops when there is
// no rephrase callback. The stored row is not changed here; a new phrase reaches the panel through
// setRow.
void KeywordDetailPanel::save()
{
    const QString edited = editedPhrase(m_editedText);
    if (edited.isEmpty() || edited == m_row.keyword.phrase || !m_inputs.rephrase)
        return;
    m_field->clearFocus();
    QPointer<KeywordDetailPanel> self = this;
    const auto rephrase = m_inputs.rephrase;
    NoticeService *notices = m_inputs.facts.notices;
    const DBKeywordItem keyword = m_row.keyword;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine's parameters
    // are copied into its frame, while captures would die with the temporary lambda at the first
    // wait. The notice service is passed as a plain pointer and must outlive the call.
    [](QPointer<KeywordDetailPanel> panel, decltype(rephrase) call, NoticeService *notices, DBKeywordItem item,
       QString text) -> QCoro::Task<void> {
        try {
            const bool done = co_await call(item, text);
            // False means the phrase was not accepted because the market already has it, and the
            // notice names that market's country.
            if (!done && notices)
                notices->showErrorNotice(texts::currentTranslations().keywords().messages().phraseTaken(
                    {countryDisplayName(item.marketCode)}));
        } catch (const std::exception &error) {
            if (notices)
                notices->showErrorNotice(QString::fromUtf8(error.what()));
        }
        (void)panel;
    }(self, rephrase, notices, keyword, m_field->text());
}

} // namespace quorvel
