#include "app/ui/drafts/review_fix_line.h"

#include "app/keywords/listings/listing_issue_text.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/drafts/variant_card_texts.h"
#include "app/ui/keywords/wrap_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

ReviewFixLine::ReviewFixLine(const DraftChange &change, const std::optional<FixAssessment> &state, EStore store,
                             QWidget *parent)
    : QWidget(parent)
{
    const auto &review = texts::currentTranslations().drafts().review();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    const QString changeText = review.change({.field = listingFieldLabel(change.field, store),
                                              .before = quotedPhrase(change.before),
                                              .after = quotedPhrase(change.after)});
    m_change = cardLabel(changeText, {.colour = change.applied ? paletteText(this) : paletteTextSecondary(this)}, this);
    column->addWidget(m_change);
    if (!change.reason.isEmpty()) {
        m_reason = cardLabel(change.reason, {.colour = paletteMuted(this)}, this);
        column->addWidget(m_reason);
    }
    if (!state)
        return;

    auto *holder = new QWidget(this);
    auto *row = new WrapLayout(8, 4, holder);
    row->setContentsMargins(0, 0, 0, 0);
    PillButtonOptions small;
    small.padding = QMarginsF(8, 3, 8, 3);
    switch (state->state) {
    case EFixState::applied:
        m_action = new PillButton(
            review.undo(), [this] { emit applyRequested(false); }, small, holder);
        row->addWidget(m_action);
        break;
    case EFixState::open:
        m_action = new PillButton(
            review.apply(), [this] { emit applyRequested(true); }, small, holder);
        row->addWidget(m_action);
        break;
    case EFixState::refused: {
        QStringList reasons;
        for (const ListingFinding &finding : state->violations)
            reasons.append(listingIssueText(finding, store));
        m_status = cardLabel(review.refused({.error = reasons.join(QStringLiteral("; "))}),
                             {.colour = paletteScoreLow(this)}, holder);
        row->addWidget(m_status);
        break;
    }
    case EFixState::stale:
        m_status = cardLabel(review.stale(), {.colour = paletteMuted(this), .wrap = false}, holder);
        row->addWidget(m_status);
        break;
    }
    if (state->state == EFixState::open && state->comparison) {
        const CoverageComparison &cost = *state->comparison;
        const auto addCost = [&](const QString &text, const QColor &colour) {
            QLabel *label = cardLabel(text, {.colour = colour, .wrap = false}, holder);
            m_costs.append(label);
            row->addWidget(label);
        };
        if (!cost.lost.isEmpty())
            addCost(review.losesTop({.phrases = phraseListText(cost.lost)}), paletteScoreLow(this));
        if (!cost.weakened.isEmpty())
            addCost(review.weakensTop({.phrases = phraseListText(cost.weakened)}), paletteScoreLow(this));
        if (cost.winnableGain < 0)
            addCost(review.losesWinnable({.value = -cost.winnableGain}), paletteScoreMid(this));
        if (cost.reachGain < 0)
            addCost(review.losesReach({.value = -cost.reachGain}), paletteScoreMid(this));
    }
    column->addWidget(holder);
}

} // namespace quorvel
