/*
 * Builds the history dialog of one keyword and keeps it in step with the workspace while it is
 * open. showPhraseHistoryDialog() makes the body, puts it in a dialog layer, connects it to the
 * workspace and waits for the layer's result. Changed rows reach takeRows(), which replaces m_row
 * and has the panel reload; the panel's load callback reads m_row at that moment.
 */
#include "app/ui/keywords/phrase_history_dialog.h"

#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

// Only these fields count: a rank going from 12 to 9 gives true, while a change in some other
// field neither reloads the history nor updates the body's row.
bool historyRowChanged(const KeywordRow &before, const KeywordRow &after)
{
    return before.keyword != after.keyword || before.day() != after.day() || before.takenAt() != after.takenAt() ||
        before.rank() != after.rank() || before.rankBefore() != after.rankBefore() ||
        before.answerSize != after.answerSize || before.builtIn != after.builtIn;
}

// The market is read from m_row because the parameter has been moved from by then; this relies on
// m_row being declared before m_market.
PhraseHistoryBody::PhraseHistoryBody(KeywordRow row, bool idea, std::optional<HistoryMetric> metric, Load load,
                                     QWidget *parent)
    : QWidget(parent)
    , m_row(std::move(row))
    , m_load(std::move(load))
    , m_market(marketFlagAndName(m_row.keyword.marketCode))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *market = new QLabel(m_market, this);
    market->setObjectName(QStringLiteral("market"));
    market->setTextFormat(Qt::PlainText);
    market->setFont(LogicalFont(13, 500).font()); // whole pixels: a label draws the font as it is
    followTextColour(market, paletteTextSecondary);
    header->addWidget(market, 1);
    m_close = new SquareIconButton(
        AppIcon::close, texts::currentTranslations().common().close(), [this] { emit closeRequested(); }, 30,
        std::nullopt, this);
    header->addWidget(m_close);
    column->addLayout(header);
    // Each load reads the row as it is then.
    m_panel = new PhraseHistoryPanel(
        idea, metric, [this] { return m_load(m_row); }, this);
    column->addWidget(m_panel, 1);
}

QString PhraseHistoryBody::marketText() const
{
    return m_market;
}

// The first row with the same uid ends the search. When none has it, for instance after the
// keyword left the table, the last known row and its history stay.
void PhraseHistoryBody::takeRows(const std::vector<KeywordRow> &rows)
{
    for (const KeywordRow &row : rows) {
        if (row.keyword.uid != m_row.keyword.uid)
            continue;
        if (historyRowChanged(m_row, row)) {
            // The row must be replaced before the reload, since the load callback passes m_row on.
            m_row = row;
            m_panel->reload();
        }
        return;
    }
}

// The title is taken from the row once, here. The body's close request finishes the layer without
// a value.
DialogLayer *buildPhraseHistoryDialog(QWidget *context, PhraseHistoryBody *body)
{
    auto *dialog = new AppDialog(body->row().keyword.phrase, body, 920, 560);
    auto *layer = new DialogLayer(context, dialog);
    QObject::connect(body, &PhraseHistoryBody::closeRequested, layer, [layer] { layer->finish(std::nullopt); });
    layer->relayout();
    return layer;
}

QCoro::Task<void> showPhraseHistoryDialog(QWidget *context, KeywordWorkspace *workspace, KeywordRow row, bool idea,
                                          PhraseHistoryBody::Load load, std::optional<HistoryMetric> metric)
{
    // Without a context it completes at once, and the load is not run.
    if (!context)
        co_return;
    auto *body = new PhraseHistoryBody(std::move(row), idea, metric, std::move(load));
    DialogLayer *layer = buildPhraseHistoryDialog(context, body);
    // With the body as the receiver, the connection ends when either the body or the workspace is
    // destroyed, so the raw pointers in the lambda are not used after that. A null workspace just
    // means no updates.
    if (workspace)
        QObject::connect(workspace, &KeywordWorkspace::shownRowsChanged, body,
                         [body, workspace] { body->takeRows(workspace->table().rows); });
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    co_await result;
}

} // namespace quorvel
