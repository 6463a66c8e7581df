/*
 * Shows one keyword as a rounded card whose labels are filled once, in the constructor; of the row
 * only the uid is kept, so that rowKey can tell which keyword the card stands for.
 */
#include "app/ui/workspace/keyword_detail_slot.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

KeywordDetailSlot::KeywordDetailSlot(const KeywordRow &row, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_key(row.keyword.uid)
{
    setObjectName(QStringLiteral("keywordDetail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 16);
    auto *top = new QHBoxLayout;
    m_phrase = new QLabel(row.keyword.phrase, this);
    // A label guesses the format by default, and a phrase containing tags would be rendered as
    // rich text; this shows it as it is.
    m_phrase->setTextFormat(Qt::PlainText);
    m_phrase->setObjectName(QStringLiteral("detailPhrase"));
    QFont font = m_phrase->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    m_phrase->setFont(font);
    m_phrase->setWordWrap(true);
    // The phrase takes the spare width and wraps, while the close button stays at the top beside
    // its first line.
    top->addWidget(m_phrase, 1);
    auto *closeButton = new SquareIconButton(AppIcon::close, texts::currentTranslations().common().close(),
                                             std::move(close), 28, std::nullopt, this);
    closeButton->setObjectName(QStringLiteral("detailClose"));
    top->addWidget(closeButton, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *market = new QLabel(marketFlagAndName(row.keyword.marketCode), this);
    market->setTextFormat(Qt::PlainText);
    column->addWidget(market);
    // Takes up the height left over, which keeps the labels at the top.
    column->addStretch(1);
}

void KeywordDetailSlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteBorder(this), 1));
    painter.setBrush(paletteSurface(this));
    // The one-pixel pen is centred on its path, so half a pixel of inset keeps the border inside
    // the widget: at a width of 300 the path runs from 0.5 to 299.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace quorvel
