/*
 * Builds the line once from its Look, from left to right, with the subtitle in an outer column
 * below; there are no setters, so a changed look needs a new row.
 */
#include "app/ui/keywords/phrase_title_row.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"

#include <QBoxLayout>

namespace quorvel {

// A piece the look does not ask for is not created, and its accessor returns null.
PhraseTitleRow::PhraseTitleRow(const Look &look, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    column->addLayout(line);
    if (look.spot) {
        m_spot = new SpotDot(*look.spot, look.store, true, this);
        line->addWidget(m_spot);
    }
    m_title = new LineLabel(look.title, 13, 500, look.dimmed ? paletteTextSecondary : paletteText, this);
    // The title gives way first when the line is short; the pieces after it stay whole.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    line->addWidget(m_title, 0);
    if (look.badge) {
        const auto &texts = texts::currentTranslations().keywords();
        m_badge = new TagBadge(texts.brand(), std::nullopt, this);
        new HoverHint(m_badge, texts.brandHint());
        line->addWidget(m_badge);
    }
    if (trailing) {
        trailing->setParent(this);
        line->addWidget(trailing);
    }
    // The stretch takes the room left over, so the trailing piece follows the title directly
    // instead of moving to the right edge.
    line->addStretch(1);
    // Added to the column and not to the line, so it starts at the row's left edge, under the dot
    // when there is one.
    if (look.subtitle) {
        m_subtitle = new LineLabel(*look.subtitle, 11.5, 400, paletteTextSecondary, this);
        column->addWidget(m_subtitle);
    }
}

} // namespace quorvel
