/*
 * The constructor works out the row's texts from the card and the inputs, then lays out place,
 * icon, text column and button from left to right. Later changes touch just the button:
 * setFollowed replaces it through buildAction, while the labels keep what they were built with.
 * The row changes no follow state itself; a click calls the owner's function, and the owner
 * reports the result back through setFollowed.
 */
#include "app/ui/keywords/top_app_row.h"

#include "app/keywords/views/top_apps_layout.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
QLabel *wrappedLabel(const QString &text, int pixels, int weight, TextInk colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names and subtitles come from app cards, so the format is fixed to plain text and any markup
    // in them shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(colour));
    // At most two lines.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 1);
    return label;
}
} // namespace

int topAppAheadCount(const std::vector<KeywordRow> &rows, const QString &marketCode, const QString &storeId)
{
    // The store id goes before the market here, the reverse of this function's own parameters.
    // Both are strings, so swapping them would still compile.
    return rivalOutranksCount(rows, storeId, marketCode);
}

TopAppRow::TopAppRow(int place, AppCard card, double titleScore, QString marketCode, TopAppRowInputs inputs,
                     QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_inputs(inputs)
    , m_followed(inputs.followed)
{
    const auto &texts = texts::currentTranslations();
    // Without a known own store id no row counts as the open app's.
    m_own = inputs.ownStoreId && card.id == *inputs.ownStoreId;
    m_bold = titleScore >= 0.8;
    m_name = m_own ? texts.sheet().thisApp({card.name}) : card.name;
    QStringList sub;
    if (!card.subtitle.isEmpty())
        sub << card.subtitle;
    // A count of 1 adds nothing to the line; the text starts at 2. The own row never shows it.
    if (!m_own && inputs.aheadCount > 1)
        sub << texts.sheet().aboveYou({qint64(inputs.aheadCount)});
    m_subline = sub.join(QStringLiteral(" · "));
    // Installs stand for the size when the card has them, otherwise the number of ratings does.
    m_size = card.installs ? compactCount(*card.installs, texts) : compactCount(card.ratings, texts);
    // The stars with one decimal; the stores' rating wording comes with the charts screens.
    if (card.stars)
        m_size += QStringLiteral(" · ★ ") + formatDecimal(1, *card.stars, texts);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    auto *placeLabel = new LineLabel(
        QString::number(place), 12, 500, [](const QWidget *w) { return paletteMuted(w); }, this);
    placeLabel->setTabular(true);
    placeLabel->setFixedWidth(22);
    row->addWidget(placeLabel, 0, Qt::AlignTop);
    row->addWidget(new app_images::AppIcon(card.iconUrl, 30, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = wrappedLabel(m_name, 13, m_bold ? 600 : 500, paletteText, this);
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    // An empty subline gets no label, so the column keeps no blank line for it.
    if (!m_subline.isEmpty()) {
        auto *subline = wrappedLabel(m_subline, 11, 400, paletteTextSecondary, this);
        subline->setObjectName(QStringLiteral("subline"));
        column->addWidget(subline);
    }
    auto *size = wrappedLabel(m_size, 11, 400, paletteMuted, this);
    size->setObjectName(QStringLiteral("size"));
    column->addWidget(size);
    row->addLayout(column, 1);
    // The own row reserves 26 px, the width the button has in other rows, so the text columns end
    // at the same place.
    if (m_own)
        row->addSpacing(26);
    else
        buildAction();
}

void TopAppRow::setFollowed(bool followed)
{
    // The own row stops here too, which keeps buildAction from giving it a button.
    if (m_own || followed == m_followed)
        return;
    m_followed = followed;
    buildAction();
}

void TopAppRow::buildAction()
{
    const auto &texts = texts::currentTranslations();
    // The cast relies on the constructor having installed a QHBoxLayout as this row's layout.
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (m_action) {
        row->removeWidget(m_action);
        m_action->hide();
        // The deletion is delayed because a click on this very button can lead to setFollowed, and
        // the button must live until its event is done.
        m_action->deleteLater();
    }
    const AppCard card = m_card;
    if (m_followed) {
        // The function and the card are copied into the click, so it reads nothing from the row,
        // and an empty function makes the click do nothing.
        const auto unfollow = m_inputs.unfollow;
        m_action = new SquareIconButton(
            AppIcon::users, texts.common().unfollow(),
            [unfollow, card] {
                if (unfollow)
                    unfollow(card);
            },
            26, paletteScoreMid(this), this);
    } else {
        const auto follow = m_inputs.follow;
        m_action = new SquareIconButton(
            AppIcon::userPlus, texts.common().follow(),
            [follow, card] {
                if (follow)
                    follow(card);
            },
            26, std::nullopt, this);
    }
    m_action->setObjectName(QStringLiteral("follow"));
    // The button is added at the end of the row, so a rebuilt one lands where the old one stood.
    row->addWidget(m_action, 0, Qt::AlignVCenter);
}

void TopAppRow::paintEvent(QPaintEvent *)
{
    if (!m_own)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteSelectedFill(this));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace quorvel
