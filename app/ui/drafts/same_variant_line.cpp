/*
 * Sets a sign and a wording side by side once, in the constructor; nothing here changes them
 * afterwards.
 */
#include "app/ui/drafts/same_variant_line.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/variant_card_labels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

SameVariantLine::SameVariantLine(const QString &goalLabel, std::optional<int> sameAs, QWidget *parent) : QWidget(parent)
{
    const auto &drafts = texts::currentTranslations().drafts();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Two horizontal bars: the sign of "the same".
    row->addWidget(cardLabel(QStringLiteral("\u2550"), {.colour = paletteTextSecondary(this), .wrap = false}, this), 0,
                   Qt::AlignTop);
    // The test is whether a number is there, not its value: a sameAs of 0 would still name another
    // variant.
    const QString text = sameAs ? drafts.sameAsVariant({.variant = goalLabel, .otherVariant = *sameAs})
                                : drafts.sameAsNow({.variant = goalLabel});
    m_text = cardLabel(text, {.colour = paletteTextSecondary(this)}, this);
    // Stretch 1 against the sign's 0 hands the spare width to the wording.
    row->addWidget(m_text, 1);
}

} // namespace quorvel
