/*
 * Lays a mark, a title and a wrapped note over a rounded, tinted box that the widget paints
 * itself. The box and the mark look up the middle-score colour at every paint, while the two
 * labels hold their text colours and get new ones in changeEvent().
 */
#include "app/ui/drafts/draft_beta_note.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int iconSide = 18;

// The mark at the start of the note, in the middle-score colour.
class BetaMark : public QWidget
{
public:
    explicit BetaMark(QWidget *parent) : QWidget(parent) { setFixedSize(iconSide, iconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::alertTriangle, QRectF(rect()), paletteScoreMid(this));
    }
};

} // namespace

DraftBetaNote::DraftBetaNote(QWidget *parent) : QWidget(parent)
{
    const auto &launch = texts::currentTranslations().drafts().launch();
    m_title = plainTextLabel(this, launch.betaTitle(), 13, 700, paletteText);
    m_note = plainTextLabel(this, launch.betaNote(), 12, 400, paletteTextSecondary, true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Aligned to the top so that the mark stays beside the title when the note wraps to several
    // lines.
    row->addWidget(new BetaMark(this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_title);
    column->addWidget(m_note);
    row->addLayout(column, 1);
}

QColor DraftBetaNote::tint() const
{
    QColor colour = paletteScoreMid(this);
    // Multiplies the colour's own alpha instead of replacing it: an opaque colour ends at 0.08, a
    // half-transparent one at 0.04.
    colour.setAlphaF(colour.alphaF() * tintOpacity);
    return colour;
}

void DraftBetaNote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!takesNewColours(event))
        return;
    setTextColour(m_title, paletteText(this));
    setTextColour(m_note, paletteTextSecondary(this));
}

void DraftBetaNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the box has no outline, only its fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace quorvel
