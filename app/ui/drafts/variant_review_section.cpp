/*
 * Turns a variant's review into a list of widgets for its card, and words the label of a removed
 * keyword. reviewSection picks the pieces by review state and creates them under the given parent;
 * it puts the fixes in a ReviewFixList and the remarks in a block of their own. Each fix line
 * reports apply or undo through the caller's callback together with its index in variant.fixes, so
 * that order has to stay the same between building the lines and handling the callback.
 */
#include "app/ui/drafts/variant_review_section.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/review_fix_line.h"
#include "app/ui/drafts/variant_card_labels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int reviewTextSize = 12;

// Colours are read from the palette when the block is built, so the block keeps them until it is
// built again.
QWidget *remarksBlock(const QStringList &remarks, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    column->addWidget(cardLabel(
        texts::currentTranslations().drafts().review().noticed(),
        {.colour = paletteTextSecondary(block), .pixelSize = reviewTextSize, .weight = QFont::DemiBold}, block));
    for (const QString &remark : remarks) {
        QLabel *line = cardLabel(QStringLiteral("\u2022 ") + remark,
                                 {.colour = paletteText(block), .pixelSize = reviewTextSize}, block);
        // Line height 1.4 of the 12-pixel text.
        line->setContentsMargins(8, 3 + 2, 0, 2);
        line->setObjectName(QStringLiteral("reviewRemark"));
        column->addWidget(line);
    }
    return block;
}

} // namespace

ReviewFixList::ReviewFixList(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    QLabel *heading = cardLabel(
        title, {.colour = paletteTextSecondary(this), .pixelSize = reviewTextSize, .weight = QFont::DemiBold}, this);
    heading->setObjectName(QStringLiteral("reviewFixTitle"));
    column->addWidget(heading);
}

// The list becomes the line's parent and so its owner. The cast holds because the constructor
// installs a QVBoxLayout and nothing here replaces it.
void ReviewFixList::addLine(ReviewFixLine *line)
{
    line->setParent(this);
    static_cast<QVBoxLayout *>(layout())->addWidget(line);
    m_lines.append(line);
}

QList<QWidget *> reviewSection(const DraftVariant &variant, const std::optional<VariantAssessment> &assessment,
                               EStore store, const FixAction &onFix, QWidget *parent)
{
    // The texts are looked up on each call, so pieces built after a language change use the new
    // wording.
    const auto &review = texts::currentTranslations().drafts().review();
    QList<QWidget *> pieces;
    switch (variant.review) {
    case EDraftReview::none:
        return pieces;
    case EDraftReview::failed: {
        QLabel *line = cardLabel(review.failed({.error = variant.reviewTrouble.value_or(QString())}),
                                 {.colour = paletteScoreMid(parent), .pixelSize = reviewTextSize}, parent);
        line->setContentsMargins(0, 8, 0, 0);
        line->setObjectName(QStringLiteral("reviewFailed"));
        pieces.append(line);
        return pieces;
    }
    // Only a finished review goes on to the fixes and remarks below.
    case EDraftReview::done:
        break;
    }
    if (variant.fixes.empty() && variant.remarks.isEmpty()) {
        QLabel *line = cardLabel(review.clean(), {.colour = paletteMuted(parent), .pixelSize = reviewTextSize}, parent);
        line->setContentsMargins(0, 8, 0, 0);
        line->setObjectName(QStringLiteral("reviewClean"));
        pieces.append(line);
        return pieces;
    }
    if (!variant.fixes.empty()) {
        auto *list = new ReviewFixList(review.fixed({.count = qint64(variant.fixes.size())}), parent);
        for (int index = 0; index < int(variant.fixes.size()); ++index) {
            std::optional<FixAssessment> state;
            // The assessment may be absent or shorter than the fixes. With 3 fixes and 2 assessed,
            // index 2 gets an empty state instead of a read past the end.
            if (assessment && index < int(assessment->fixes.size()))
                state = assessment->fixes[size_t(index)];
            auto *line = new ReviewFixLine(variant.fixes[size_t(index)], state, store, list);
            // The callback and index are captured by value because the line outlives this call.
            // The line is also the context object, so the connection ends with it. An empty onFix
            // makes the buttons do nothing.
            QObject::connect(line, &ReviewFixLine::applyRequested, line, [onFix, index](bool apply) {
                if (onFix)
                    onFix(index, apply);
            });
            list->addLine(line);
        }
        pieces.append(list);
    }
    // The remarks follow the fixes, and either piece can appear without the other.
    if (!variant.remarks.isEmpty())
        pieces.append(remarksBlock(variant.remarks, parent));
    return pieces;
}

QString removedWordLabel(const RemovedWord &removed)
{
    const auto &texts = texts::currentTranslations().drafts().removed();
    switch (removed.why) {
    case ERemovedWhy::repeated:
        return texts.repeated({.word = removed.word});
    case ERemovedWhy::doubled:
        return texts.doubled({.word = removed.word});
    case ERemovedWhy::filler:
        return texts.filler({.word = removed.word});
    }
    // Reached only for a value outside the cases above; the bare word is then shown without a
    // reason.
    return removed.word;
}

} // namespace quorvel
