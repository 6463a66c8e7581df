/*
 * Builds a read-only picture of a listing once, in the constructor: captions over rounded boxes,
 * then a line on the tracked keywords when there are some. Each box keeps its whole value and cuts
 * a copy of it to fit at every resize, so the width decides what is shown. The boxes' labels are
 * also gathered in m_values, in the order the blocks are added. Nothing here follows the listing,
 * so a changed one needs a new preview.
 */
#include "app/ui/listing/listing_now_preview.h"

#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Sets both the label's fixed height and the height at which a text is cut; the two must agree, or
// a cut text would leave a gap or lose a line.
constexpr int valueLines = 2;

QLabel *plainLabel(const QString &text, QWidget *parent, TextInk colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    followTextColour(label, std::move(colour));
    return label;
}

// A rounded box in the fill colour holding its text in at most two lines, cut with an ellipsis.
class PreviewBox : public QFrame
{
public:
    PreviewBox(const QString &value, const QString &placeholder, QWidget *parent) : QFrame(parent), m_value(value)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 6, 10, 6);
        const bool empty = value.isEmpty();
        text = plainLabel(empty ? placeholder : value, this, empty ? TextInk(paletteMuted) : TextInk(paletteText));
        text->setWordWrap(true);
        text->setFixedHeight(text->fontMetrics().lineSpacing() * valueLines);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(text);
    }

    QLabel *text = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteFill(this));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

    // Cuts from m_value each time, not from the text on show, so a box made wider gets words back.
    // Qt lets the layout place the label before this handler runs, so its width is already the new
    // one. A placeholder is left as it is.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        if (m_value.isEmpty())
            return;
        // Two lines of the box's width, the rest cut with an ellipsis.
        const QFontMetrics metrics = text->fontMetrics();
        const int width = qMax(1, text->width());
        QString shown = m_value;
        if (metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, shown).height() >
            metrics.lineSpacing() * valueLines) {
            int keep = shown.size();
            // Drops about a tenth per step until text and ellipsis fit: 100 characters become 90,
            // then 81, then 72. That takes few measurings but may cut a little more than needed.
            // Rounding down takes 1 to 0, so the loop ends even when nothing fits.
            while (keep > 0 &&
                   metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                        shown.left(keep) + QStringLiteral("\u2026"))
                           .height() > metrics.lineSpacing() * valueLines)
                keep = keep * 9 / 10;
            shown = shown.left(keep) + QStringLiteral("\u2026");
        }
        text->setText(shown);
    }

private:
    QString m_value;
};

} // namespace

ListingNowPreview::ListingNowPreview(const StoreListing &listing, EStore store,
                                     std::optional<ListingHeldCount> heldCount, QWidget *parent)
    : QWidget(parent)
{
    const texts::Translations &texts = texts::currentTranslations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *title = plainLabel(texts.drafts().now(), this, paletteText);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    column->addWidget(title);

    const auto addBlock = [&](const QString &label, const QString &value, const QString &placeholder) {
        QLabel *caption = plainLabel(label, this, paletteMuted);
        QFont small = caption->font();
        small.setPixelSize(11);
        caption->setFont(small);
        column->addWidget(caption);
        auto *box = new PreviewBox(value, placeholder, this);
        m_values.append(box->text);
        column->addWidget(box);
    };
    const QString dash = QStringLiteral("\u2014");
    addBlock(nameFieldLabel(store), listing.name, dash);
    addBlock(subtitleFieldLabel(store), listing.subtitle, dash);
    // Keywords are trimmed first, so a field of spaces alone counts as empty and shows its
    // placeholder.
    if (store == EStore::appStore)
        addBlock(texts.fields().keywords(), listing.keywords.trimmed(), texts.drafts().fieldNotEntered());

    if (heldCount && heldCount->total > 0) {
        m_held =
            plainLabel(texts.drafts().heldNow({.count = qint64(heldCount->total), .held = qint64(heldCount->held)}),
                       this, paletteTextSecondary);
        m_held->setObjectName(QStringLiteral("listingHeldNow"));
        column->addWidget(m_held);
    }
}

} // namespace quorvel
