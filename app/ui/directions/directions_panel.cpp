/*
 * Draws a page of written directions as a grid of cards, and builds that page whole again when one
 * of the values tied in the constructor changes. Changes and resizes go to scheduleRebuild, and
 * rebuild then swaps the old content for a blank page while loading, the report, or an empty state
 * with one button. The report is a scrolled column of header, summary and cards, each card drawing
 * on the evidence, competitors and keywords of its direction. Buttons hand their work to the page
 * controller, the workspace or the actions given by the host, and what those change comes back as
 * another rebuild.
 */
#include "app/ui/directions/directions_panel.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/tasks/task_lines.h"
#include "app/core/util/clock.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/capped_lines_label.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/placeholders.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Asked for at each build rather than kept, so a rebuilt page takes the translations current at
// that moment.
const texts::Translations &textsNow()
{
    return texts::currentTranslations();
}

// What the AI and the idea's keywords wrote is shown as it is stored; a word longer than
// the card (an answer can hold anything) must not widen it.
QLabel *textLabel(QWidget *parent, const QString &text, int pixels, int weight, TextInk colour, bool wrap = true)
{
    QLabel *label = plainTextLabel(parent, text, pixels, weight, std::move(colour), wrap);
    // The Ignored policy leaves the text's own width out of the layout's sums, so the column
    // decides the width and the label wraps inside it. A label that does not wrap keeps its usual
    // policy, because the rows count on its natural width.
    if (wrap)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A labelled paragraph: a small heading and its text.
void addParagraph(QVBoxLayout *column, QWidget *parent, const QString &heading, const QString &text, TextInk textColour)
{
    // An empty text adds nothing at all, so callers pass optional fields unchecked and no heading
    // stands over a blank.
    if (text.isEmpty())
        return;
    column->addWidget(textLabel(parent, heading, 11, 600, paletteTextSecondary));
    column->addWidget(textLabel(parent, text, 13, 400, std::move(textColour)));
}

// A rounded, bordered surface that holds one column. Its colours are asked for while painting, not
// kept, so a repaint takes the palette of that moment.
class PanelCard : public QFrame
{
public:
    PanelCard(const QString &name, QWidget *parent) : QFrame(parent)
    {
        setObjectName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(6);
    }
    // The cast is unchecked: it holds because the constructor installs a QVBoxLayout, and it would
    // break if a card were given another kind of layout.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(paletteSurface(this));
        // A pen one pixel wide is centred on its path, so the path is drawn half a pixel inside.
        // On a card 300 wide it runs from 0.5 to 299.5 and the stroke covers 0 to 300; without the
        // inset the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// An answer's title can be any length, a word of it too: a card shows at most this many
// lines of it, the last cut with an ellipsis.
constexpr int titleLines = 3;

QString countryOf(const QString &marketCode)
{
    return countryDisplayName(countryOfMarketCode(marketCode));
}

// The switch has no default, which lets a compiler warn when a new proof is added. The unchecked
// case leaves the switch and shares the last return with a value outside the enum.
QString proofLabel(EKeywordProof proof)
{
    const auto &keywords = textsNow().keywords();
    switch (proof) {
    case EKeywordProof::confirmed:
        return keywords.filters().proofConfirmed();
    case EKeywordProof::unconfirmed:
        return keywords.proof().unconfirmed();
    case EKeywordProof::unchecked:
        break;
    }
    return keywords.proof().unchecked();
}

// Only the presence of a value is tested, so a measured 0 stays 0 and an empty one stays empty.
// Both sides of measuredToNow get the same type this way.
std::optional<qint64> asLong(std::optional<int> value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// The controller has to exist before the connections, which take references to its values, and
// m_root before the closing rebuild, which adds to it. That rebuild runs directly, so the panel
// has content as soon as it is made.
DirectionsPanel::DirectionsPanel(WorkspaceController &workspace, DirectionsPageServices services,
                                 DirectionsPanelActions actions, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_controller(std::make_unique<DirectionsPageController>(workspace, std::move(services)))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("directionsPanel"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    const auto rebuildOnChange = [this](SharedValueBase &value) {
        // The panel is the receiver, so Qt drops these connections when it is destroyed and a
        // workspace that lives longer does not call into it.
        connect(&value, &SharedValueBase::changed, this, &DirectionsPanel::scheduleRebuild);
    };
    rebuildOnChange(m_controller->directionsReport);
    rebuildOnChange(m_controller->loading);
    rebuildOnChange(m_controller->activeDirectionsTask);
    rebuildOnChange(m_workspace.loadedKeywords);
    rebuildOnChange(m_workspace.rivals);
    // Settings are optional here: without them the page is still built, but it has no settings
    // changes to follow.
    if (SettingsController *settings = m_controller->services().settings)
        rebuildOnChange(settings->settings());
    rebuild();
}

DirectionsPanel::~DirectionsPanel()
{
    // The controller is disposed while the panel still stands; its unique_ptr deletes it only
    // after this body has run.
    m_controller->dispose();
}

void DirectionsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layouts stretch the cards by themselves, so a rebuild is asked for only when the number
    // per row differs from the one buildReport stored. Dragging the window's edge therefore does
    // not rebuild a shown report at every pixel.
    if (cardsPerRowAt(event->size().width()) != m_cardsPerRow)
        scheduleRebuild();
}

// Used both for laying out the grid and for judging a resize, so the two agree on the count.
// Without a report it asks for zero cards.
int DirectionsPanel::cardsPerRowAt(int width) const
{
    const std::optional<DirectionsReport> &report = m_controller->directionsReport.value();
    // The cards stand inside the report's margins.
    return directionCardsPerRow(report ? int(report->directions.size()) : 0, width - 2 * reportMargin);
}

// Changes go through here rather than straight to rebuild, with m_rebuildScheduled marking a run
// that is already due. Callers do not count on the new content being there when this returns.
void DirectionsPanel::scheduleRebuild()
{
    runOnceQueued(this, m_rebuildScheduled, [this] { rebuild(); });
}

// Returns a copy, and an empty list where no table is loaded, so callers can loop over it without
// a null check. A caller that asks in a loop copies the table each time.
std::vector<KeywordRow> DirectionsPanel::keywordRows() const
{
    const std::shared_ptr<const KeywordTable> &table = m_workspace.loadedKeywords.value();
    return table ? table->rows : std::vector<KeywordRow>{};
}

bool DirectionsPanel::hasSmartAi() const
{
    // The host's own check, where given, is final: its false is not overruled by the settings.
    // Without that check and without settings the answer is false.
    if (m_actions.adding.hasSmartAi)
        return m_actions.adding.hasSmartAi();
    SettingsController *settings = m_controller->services().settings;
    return settings && hasSmartAiConnection(settings->settings().value());
}

// Decides whether writing can be offered for the open market. Muted rows do not count: a table
// whose two rows in that market are both muted gives false, as does a table not loaded yet.
bool DirectionsPanel::hasKeywordInMarket() const
{
    const std::shared_ptr<const KeywordTable> &table = m_workspace.loadedKeywords.value();
    if (!table)
        return false;
    const QString &market = m_workspace.marketCode.value();
    return std::any_of(table->rows.begin(), table->rows.end(), [&market](const KeywordRow &row) {
        return !row.keyword.muted && row.keyword.marketCode == market;
    });
}

void DirectionsPanel::rebuild()
{
    ++m_builds;
    // The old content leaves the layout at once, so it takes no room beside the new one, but is
    // deleted only from the event loop. Code of one of its buttons that is still running keeps its
    // widget until it returns.
    if (m_content) {
        m_root->removeWidget(m_content);
        m_content->deleteLater();
    }
    // Loading is asked first: a report still held from before is not shown meanwhile, and the
    // blank page keeps the empty state from offering to write one before the answer is known.
    if (m_controller->loading.value()) {
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("directionsLoading"));
    } else if (const std::optional<DirectionsReport> &report = m_controller->directionsReport.value()) {
        // The report is a reference into the shared value and holds for the build only. Button
        // callbacks must not capture it; they keep copies or an index.
        m_content = buildReport(*report);
    } else {
        m_content = buildEmpty();
    }
    m_root->addWidget(m_content);
}

// The order of the cases matters. A running task comes first, so it can be stopped even when no AI
// is connected any more; then a missing AI, and only then whether the market has keywords to write
// from.
QWidget *DirectionsPanel::buildEmpty()
{
    const auto &texts = textsNow();
    const auto &ideas = texts.ideas();
    // The callbacks hold this guarded pointer instead of the bare one, so a call that arrives
    // after the panel is gone does nothing.
    QPointer<DirectionsPanel> self = this;
    QString title = ideas.directionsTitle();
    QString message;
    PillButton *action = nullptr;
    if (const std::optional<TaskRecord> &task = m_controller->activeDirectionsTask.value()) {
        title = ideas.directionsWriting();
        message = taskTitleLine(*task) + QLatin1Char('\n') + ideas.directionsWritingNote();
        action = new PillButton(
            texts.common().stop(),
            [self] {
                if (self)
                    self->m_controller->stopRunningDirections();
            },
            PillButtonOptions{.hint = texts.tasks().stopHint()});
        action->setObjectName(QStringLiteral("directionsStop"));
    } else if (!hasSmartAi()) {
        message = ideas.directionsNoAi();
        action = new PillButton(
            texts.common().openSettings(),
            [self] {
                if (self && self->m_actions.openAiSettings)
                    self->m_actions.openAiSettings(self);
            },
            PillButtonOptions{.filled = true});
        action->setObjectName(QStringLiteral("directionsOpenSettings"));
    } else if (hasKeywordInMarket()) {
        message = ideas.directionsNote();
        action = new PillButton(
            ideas.directionsWrite({.country = countryOf(m_workspace.marketCode.value())}),
            [self] {
                if (self)
                    self->m_controller->startDirections();
            },
            PillButtonOptions{.filled = true});
        action->setObjectName(QStringLiteral("directionsWrite"));
    } else {
        message = ideas.directionsNeedKeywords();
        action = new PillButton(
            texts.keywords().find().title(),
            [self] {
                if (self)
                    self->findKeywordsForIdea();
            },
            PillButtonOptions{.filled = true});
        action->setObjectName(QStringLiteral("directionsFind"));
    }
    // The button was made without a parent, so it depends on the empty state to take it in.
    auto *empty = new EmptyState(AppIcon::route, title, message, action, this);
    empty->setObjectName(QStringLiteral("directionsEmpty"));
    return empty;
}

QWidget *DirectionsPanel::buildReport(const DirectionsReport &report)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("directionsReport"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(reportMargin, 20, reportMargin, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader(report));
    // Stored before the grid is built, so resizeEvent compares against what is really on screen.
    // In the constructor's build the width is the one from before the panel was laid out, so the
    // first resize may ask for another build.
    m_cardsPerRow = cardsPerRowAt(width());
    if (QWidget *summary = buildSummary(report))
        column->addWidget(summary);
    if (!report.directions.empty()) {
        auto *cards = new QWidget(content);
        cards->setObjectName(QStringLiteral("directionCards"));
        auto *grid = new QGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(directionCardGap);
        // The number is a divisor below, so it must not be zero. With 3 per row, card 4 lands in
        // row 4 / 3 = 1 and column 4 % 3 = 1.
        const int perRow = std::max(1, m_cardsPerRow);
        for (int i = 0; i < int(report.directions.size()); ++i)
            grid->addWidget(buildCard(report, i), i / perRow, i % perRow, Qt::AlignTop);
        // A short last row keeps its empty places: every card has the same width.
        for (int c = 0; c < perRow; ++c)
            grid->setColumnStretch(c, 1);
        column->addWidget(cards);
    }
    // Takes the spare height of a short report, so its cards stay at the top instead of being
    // spread over the viewport.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *DirectionsPanel::buildHeader(const DirectionsReport &report)
{
    const auto &texts = textsNow();
    const auto &ideas = texts.ideas();
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("directionsHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    SettingsController *settings = m_controller->services().settings;
    const AppSettings current = settings ? settings->settings().value() : AppSettings{};
    // Both moments become day keys under the same settings, so the age is counted between like
    // days. Without settings, default ones serve for both.
    const QString today = dayKey(current, appClock().now());
    const QString written = dayKey(current, report.writtenAt);
    QString line = ideas.directionsWritten(
        {.country = countryOf(report.marketCode), .date = relativeDaysText(written, today, texts)});
    // Judged against the keywords loaded now; a change of those rebuilds the page, which keeps the
    // mark current. A stale report is still shown in full, with a note and another colour in this
    // line only.
    const bool stale = directionsReportOutdated(report, keywordRows());
    if (stale)
        line += QStringLiteral(" · ") + ideas.directionsStale();
    auto *label = textLabel(header, line, 12, 500, stale ? TextInk(paletteScoreMid) : TextInk(paletteTextSecondary));
    label->setObjectName(QStringLiteral("directionsHeaderLine"));
    row->addWidget(label, 1);
    QPointer<DirectionsPanel> self = this;
    // The same order as in the empty state: a running task, then the AI, then the settings. A
    // market without keywords has no case of its own here.
    if (const std::optional<TaskRecord> &task = m_controller->activeDirectionsTask.value()) {
        row->addWidget(textLabel(header, taskTitleLine(*task), 12, 400, paletteTextSecondary, false));
        auto *stop = new PillButton(
            texts.common().stop(),
            [self] {
                if (self)
                    self->m_controller->stopRunningDirections();
            },
            PillButtonOptions{.hint = texts.tasks().stopHint()}, header);
        stop->setObjectName(QStringLiteral("directionsStop"));
        row->addWidget(stop);
    } else if (hasSmartAi()) {
        auto *again = new PillButton(
            ideas.directionsAgain(),
            [self] {
                if (self)
                    self->m_controller->startDirections();
            },
            {}, header);
        again->setObjectName(QStringLiteral("directionsAgain"));
        // The button stays in its place but is disabled where the open market has no unmuted
        // keyword.
        again->setEnabled(hasKeywordInMarket());
        row->addWidget(again);
    } else {
        auto *open = new PillButton(
            texts.common().openSettings(),
            [self] {
                if (self && self->m_actions.openAiSettings)
                    self->m_actions.openAiSettings(self);
            },
            PillButtonOptions{.hint = ideas.directionsNoAi()}, header);
        open->setObjectName(QStringLiteral("directionsOpenSettings"));
        row->addWidget(open);
    }
    return header;
}

// Returns null when there is nothing to say, and the caller then adds no card.
QWidget *DirectionsPanel::buildSummary(const DirectionsReport &report)
{
    const auto &ideas = textsNow().ideas();
    QStringList lines;
    auto *card = new PanelCard(QStringLiteral("directionsSummary"), this);
    const bool hasDirections = !report.directions.empty();
    // The recommended index comes with the report and may lie past its end: with two directions,
    // an index of 2 shows no line to start with instead of reading beyond the list.
    if (hasDirections && report.recommended && *report.recommended < int(report.directions.size()))
        card->column()->addWidget(
            cappedLinesLabel(card, ideas.directionsStartWith({.title = report.directions[*report.recommended].title}),
                             titleLines, 15, 600, paletteText));
    else if (!hasDirections)
        card->column()->addWidget(textLabel(card, ideas.directionsNotEnough(), 15, 600, paletteText));
    if (!report.summary.isEmpty())
        card->column()->addWidget(textLabel(card, report.summary, 13, 400, paletteText));
    // What was missing is listed only where no direction came out; beside directions these items
    // are left out.
    if (!hasDirections && !report.missing.isEmpty()) {
        card->column()->addWidget(textLabel(card, ideas.directionsMissing(), 11, 600, paletteTextSecondary));
        for (const QString &item : report.missing)
            card->column()->addWidget(textLabel(card, QStringLiteral("•  ") + item, 13, 400, paletteText));
    }
    if (!report.nextStep.isEmpty())
        card->column()->addWidget(
            textLabel(card, ideas.directionsNextStep() + QStringLiteral(": ") + report.nextStep, 13, 400, paletteText));
    // Reached only by a report that has directions but no usable recommendation, summary or next
    // step, since a report without directions has its heading. The card was already made a child
    // of the panel, so it is deleted here, or it would stay as an empty widget.
    if (card->column()->count() == 0) {
        delete card;
        return nullptr;
    }
    return card;
}

// The index does more than find the direction: it is in the card's object name and is kept by the
// button that makes an idea.
QWidget *DirectionsPanel::buildCard(const DirectionsReport &report, int index)
{
    const auto &texts = textsNow();
    const auto &ideas = texts.ideas();
    const IdeaDirection &direction = report.directions[std::size_t(index)];
    auto *card = new PanelCard(QStringLiteral("directionCard/%1").arg(index), this);
    // The minimum is never above 240, even where the usual card width is larger, so a card can
    // still give way in a narrow panel.
    card->setMinimumWidth(std::min(directionCardWidth, 240));
    QVBoxLayout *column = card->column();

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = cappedLinesLabel(card, direction.title, titleLines, 15, 600, paletteText);
    title->setObjectName(QStringLiteral("directionTitle"));
    titleRow->addWidget(title, 1);
    // An empty recommendation equals no index, so no card gets the badge then.
    if (report.recommended == index) {
        auto *first = new TagBadge(ideas.directionsFirst(), paletteScoreHigh(this).rgb(), card);
        first->setObjectName(QStringLiteral("directionFirst"));
        titleRow->addWidget(first, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);
    addParagraph(column, card, ideas.directionsAudience(), direction.audience, paletteText);
    addParagraph(column, card, ideas.directionsPositioning(), direction.positioning, paletteText);

    const std::vector<EvidencePhrase> phrases = directionEvidence(report, direction);
    if (!phrases.empty()) {
        auto *heading = new QHBoxLayout;
        heading->addWidget(textLabel(card, ideas.directionsPhrases(), 11, 600, paletteTextSecondary), 1);
        for (const QString &label : {texts.keywords().columns().volume(), texts.keywords().columns().difficulty()}) {
            auto *name = textLabel(card, label, 11, 600, paletteTextSecondary, false);
            name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Must match the width of the figures in buildPhraseRow. Heading and rows are separate
            // layouts, so only equal fixed widths keep the names above their numbers.
            name->setFixedWidth(72);
            heading->addWidget(name);
        }
        column->addLayout(heading);
        for (const EvidencePhrase &phrase : phrases)
            column->addWidget(buildPhraseRow(phrase, card));
    }
    // Checked before the heading is added, so a direction without competitors shows neither
    // heading nor list.
    if (!directionCompetitorCards(report, direction).empty()) {
        column->addWidget(textLabel(card, ideas.directionsCompetitors(), 11, 600, paletteTextSecondary));
        column->addWidget(buildCompetitors(report, direction, card));
    }
    if (!direction.firstBuild.isEmpty()) {
        column->addWidget(textLabel(card, ideas.directionsFirstBuild(), 11, 600, paletteTextSecondary));
        for (const QString &capability : direction.firstBuild)
            column->addWidget(textLabel(card, QStringLiteral("•  ") + capability, 13, 400, paletteText));
    }
    addParagraph(column, card, ideas.directionsRisks(), direction.risk, paletteScoreMid);
    addParagraph(column, card, ideas.directionsCheckNext(), direction.checkNext, paletteText);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPointer<DirectionsPanel> self = this;
    const QString label = direction.title;
    // Title and keys are copied into the button, so a click opens the keywords this card was built
    // with, whatever has happened to the report since.
    const QSet<QString> keys = directionEvidenceKeys(report, direction);
    auto *open = new PillButton(
        ideas.directionsOpenKeywords(),
        [self, label, keys] {
            if (!self)
                return;
            self->m_workspace.focusKeywords(label, keys, EKeywordFocus::direction);
        },
        {}, card);
    open->setObjectName(QStringLiteral("directionOpenKeywords"));
    const QString seed = lookCloserSeed(direction);
    auto *closer = new PillButton(
        ideas.directionsCheckMore(),
        [self, seed] {
            if (self)
                self->findKeywordsForIdea(seed);
        },
        {}, card);
    closer->setObjectName(QStringLiteral("directionLookCloser"));
    auto *make = new PillButton(
        ideas.directionsMakeIdea(),
        [self, index] {
            if (!self || !self->m_actions.makeIdea)
                return;
            // Unlike the other buttons, this one gathers its data at the click, from the app,
            // report and keywords of that moment. If they no longer fit the index, nothing is
            // opened.
            if (std::optional<DirectionIdea> idea = self->ideaOfDirection(index))
                self->m_actions.makeIdea(self, std::move(*idea));
        },
        PillButtonOptions{.filled = true}, card);
    make->setObjectName(QStringLiteral("directionMakeIdea"));
    actions->addWidget(open);
    actions->addWidget(closer);
    actions->addStretch(1);
    column->addLayout(actions);
    // The card stays 300 wide: the tonal button takes a line of its own.
    column->addWidget(make, 0, Qt::AlignLeft);
    return card;
}

// Shows a phrase's figures as the report recorded them beside those of today, with the rest of the
// evidence in the tooltip.
QWidget *DirectionsPanel::buildPhraseRow(const EvidencePhrase &phrase, QWidget *parent)
{
    const auto &texts = textsNow();
    const auto &columns = texts.keywords().columns();
    std::optional<KeywordRow> now;
    // Phrase and market must both match, since the same words in another market have other
    // figures. Rows without a measured day are passed over; if none is left, the current figures
    // stay empty.
    for (const KeywordRow &row : keywordRows())
        if (row.day() && row.keyword.phrase == phrase.phrase && row.keyword.marketCode == phrase.market) {
            now = row;
            break;
        }
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("directionPhrase"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *name = textLabel(line, phrase.phrase, 13, 500, paletteText);
    // Holds a long phrase to about two lines: with a line spacing of 17 the limit is 17 * 2 + 2 =
    // 36 pixels. The tooltip starts with the whole phrase for that reason.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(name, 1);
    const std::optional<qint64> volumeNow = now ? asLong(rowVolumeNumber(*now)) : std::nullopt;
    const std::optional<qint64> difficultyNow = now ? asLong(rowDifficultyNumber(*now)) : std::nullopt;
    for (const auto &[measured, current, key] : {std::tuple{asLong(phrase.volume), volumeNow, "volume"},
                                                 std::tuple{asLong(phrase.difficulty), difficultyNow, "difficulty"}}) {
        auto *figure = textLabel(line, measuredToNow(measured, current), 13, 600, paletteText, false);
        figure->setObjectName(QStringLiteral("phrase/") + QLatin1String(key));
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figure->setFixedWidth(72);
        row->addWidget(figure);
    }

    const QString dash(QChar(0x2013));
    QStringList tip{phrase.phrase};
    // A figure that was not measured is shown as a dash, while a measured 0 is shown as 0. The
    // lines after this one are added only where their value exists.
    tip.append(columns.volume() + QLatin1Char(' ') + (phrase.volume ? QString::number(*phrase.volume) : dash) +
               QStringLiteral(" · ") + columns.difficulty() + QLatin1Char(' ') +
               (phrase.difficulty ? QString::number(*phrase.difficulty) : dash));
    if (phrase.inTitles)
        tip.append(columns.direct() + QStringLiteral(": ") + QString::number(*phrase.inTitles));
    // An upper bound on the floor wins over a plain floor, so the tooltip carries at most one line
    // about it.
    if (phrase.entryFloorBelow)
        tip.append(columns.floor() + QStringLiteral(": ") + installsBelowText(*phrase.entryFloorBelow, texts));
    else if (phrase.entryFloor)
        tip.append(columns.floor() + QStringLiteral(": ") +
                   formatCount(*phrase.entryFloor, storeOfMarketCode(phrase.market) != EStore::appStore, texts));
    tip.append(proofLabel(phrase.proof));
    // The phrase's day is already a day key, so only today has to be turned into one before the
    // two are compared.
    if (!phrase.day.isEmpty()) {
        SettingsController *settings = m_controller->services().settings;
        const QString today = dayKey(settings ? settings->settings().value() : AppSettings{}, appClock().now());
        tip.append(texts.ideas().directionsMeasured({.date = relativeDaysText(phrase.day, today, texts)}));
    }
    line->setToolTip(tip.join(QLatin1Char('\n')));
    return line;
}

QWidget *DirectionsPanel::buildCompetitors(const DirectionsReport &report, const IdeaDirection &direction,
                                           QWidget *parent)
{
    auto *wrap = new QWidget(parent);
    wrap->setObjectName(QStringLiteral("directionCompetitors"));
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto &texts = textsNow();
    // The follow buttons need the workspace and not the panel, so that is what they guard; the
    // services and the card are captured as copies.
    QPointer<WorkspaceController> workspace = &m_workspace;
    for (const AppCard &card : directionCompetitorCards(report, direction)) {
        auto *chip = new QWidget(wrap);
        chip->setObjectName(QStringLiteral("competitor/") + card.id);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(textLabel(chip, card.name, 13, 500, paletteText, false), 1);
        // Read once for both the button's look and its action, so the two cannot disagree.
        // Following or removing a rival changes the workspace's rivals, which the constructor tied
        // to a rebuild, and that reads it afresh.
        const bool followed = m_workspace.isRivalOfOpenApp(card.id);
        const RivalFollowing following = m_actions.rivals;
        auto *button = new PillButton(
            followed ? texts.rivals().badge() : texts.common().follow(),
            [workspace, following, card, followed] {
                if (followed && following.removeRival)
                    removeRivalFromView(workspace, following, card);
                else if (!followed && following.addRival)
                    addRivalFromView(workspace, following, card);
            },
            PillButtonOptions{.selected = followed}, chip);
        button->setObjectName(QStringLiteral("competitorFollow"));
        row->addWidget(button);
        column->addWidget(chip);
    }
    return wrap;
}

std::optional<DirectionIdea> DirectionsPanel::ideaOfDirection(int index) const
{
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    const std::optional<DirectionsReport> &report = m_controller->directionsReport.value();
    // Checked again at the click, because the report may have been replaced since the card was
    // built: index 2 with a report of two directions gives no idea.
    if (!app || !report || index < 0 || index >= int(report->directions.size()))
        return std::nullopt;
    const IdeaDirection &direction = report->directions[std::size_t(index)];
    DirectionIdea idea;
    idea.store = app->store;
    idea.name = direction.title;
    idea.about = directionIdeaDescription(direction, textsNow().ideas().directionsFirstBuild());
    // An app without categories gives an empty entry here rather than a read past the list.
    idea.category = app->categories.value(0);
    // The market is the one the report was written for, which need not be the one open now.
    idea.markets = {report->marketCode};
    idea.keywords = directionKeywords(keywordRows(), *report, direction);
    idea.rivalCards = directionCompetitorCards(*report, direction);
    return idea;
}

// The buttons start this and do not wait for it. The seed is taken by value, so the coroutine has
// its own copy and does not depend on the caller's string.
QCoro::Task<void> DirectionsPanel::findKeywordsForIdea(QString seed)
{
    QPointer<DirectionsPanel> self = this;
    const std::optional<TrackedApp> app = m_workspace.openApp.value();
    if (!app)
        co_return;
    FindKeywordsDialogOptions options;
    const QList<TaskRecord> tasks = m_workspace.keywordTasks.value();
    // Markets that already have a find task are not offered again: with markets A and B and a task
    // on A, only B is left. When none is left, no dialog opens.
    for (const QString &market : app->markets)
        if (!hasFindTaskFor(tasks, market))
            options.appMarkets.append(market);
    if (options.appMarkets.isEmpty())
        co_return;
    // The open market is preselected only if it is among those offered, so the dialog does not
    // start with a choice it cannot show.
    if (options.appMarkets.contains(m_workspace.marketCode.value()))
        options.preselected = {m_workspace.marketCode.value()};
    options.isIdea = true;
    options.store = app->store;
    if (m_actions.adding.moduleSources)
        options.sources = m_actions.adding.moduleSources(app->store);
    options.hintsAvailable = m_workspace.hintsReadable.value();
    options.seedText = seed;
    // Copied before the wait, so the services used afterwards are the ones the panel had when the
    // dialog was opened.
    const KeywordAddingServices adding = m_actions.adding;
    const std::optional<FindKeywordsChoice> choice = co_await showFindKeywordsDialog(this, std::move(options));
    // The panel can be destroyed while the dialog is open, so self is tested before a member is
    // touched. A cancelled dialog and a choice without markets both end here with nothing changed.
    if (!self || !choice || choice->markets.isEmpty())
        co_return;
    applyFindKeywordsResult(adding, self->m_workspace.openApp.value(), *choice);
}

} // namespace quorvel
