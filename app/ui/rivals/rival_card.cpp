/*
 * Draws one competitor as a rounded card, laid out in a single row: titles, two or three figures,
 * then the action buttons. The constructor builds everything from the numbers it is given, and the
 * card has no way to refresh itself, so changed figures call for a new card. Button presses go out
 * through the RivalCardActions callbacks with a copy of the app card. The text colours follow the
 * theme through followTextColour, while paintEvent looks up the box colours on each paint.
 */
#include "app/ui/rivals/rival_card.h"

#include "app/keywords/rivals/rival_columns.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// The font starts from the label's own, so the family is kept and just size and weight change. The
// colour is handed over as a TextInk rather than a fixed colour, which lets followTextColour
// resolve it for the label.
QLabel *textLabel(const QString &text, QWidget *parent, int pixels, int weight, TextInk colour)
{
    auto *label = new QLabel(text, parent);
    // Card texts come from stores: never markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(colour));
    return label;
}

} // namespace

RivalCard::RivalCard(RivalCardNumbers numbers, EStore store, bool followed, bool idea, RivalCardActions actions,
                     QWidget *parent)
    : QWidget(parent)
    , m_numbers(std::move(numbers))
{
    setObjectName(QStringLiteral("rivalCard"));
    const auto &translations = texts::currentTranslations();
    const auto &texts = translations.rivals();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = textLabel(m_numbers.card.name, this, 14, 600, paletteText);
    name->setObjectName(QStringLiteral("rivalCardName"));
    name->setWordWrap(true);
    name->setMinimumWidth(80);
    nameRow->addWidget(name, 1);
    // The result is kept so that lowRatingShown() agrees with the badge without asking
    // isLowRatedLeader again.
    m_lowRating = isLowRatedLeader(store, m_numbers.card);
    if (m_lowRating) {
        auto *badge = textLabel(texts.unhappy(), this, 11, 600, paletteScoreMid);
        badge->setObjectName(QStringLiteral("rivalLowRating"));
        badge->setToolTip(texts.unhappyHint());
        nameRow->addWidget(badge);
    }
    titles->addLayout(nameRow);
    // Parts that are missing are left out before joining, so no stray separator appears: a
    // developer and stars without a size give two parts and one dot between them. With nothing
    // known the line is an empty label.
    QStringList details;
    if (!m_numbers.card.developer.isEmpty())
        details.append(m_numbers.card.developer);
    const QString size = appSizeText(m_numbers.card, translations);
    if (!size.isEmpty())
        details.append(size);
    if (m_numbers.card.stars)
        details.append(QStringLiteral("★ ") + formatDecimal(1, *m_numbers.card.stars, translations));
    auto *detail = textLabel(details.join(QStringLiteral(" · ")), this, 12, 400, paletteTextSecondary);
    detail->setWordWrap(true);
    titles->addWidget(detail);
    row->addLayout(titles, 1);

    // Adds a value over its caption as the next column of the row, so the order of the calls below
    // is the order from left to right. Capturing by reference is fine because the lambda is used
    // just inside this constructor.
    const auto number = [&](const QString &value, const QString &label, const TextInk &colour) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(textLabel(value, this, 18, 600, colour), 0, Qt::AlignHCenter);
        column->addWidget(textLabel(label, this, 11, 400, paletteMuted), 0, Qt::AlignHCenter);
        row->addLayout(column);
    };
    number(QString::number(m_numbers.keywords), texts.columnKeywords(), paletteText);
    // An idea gets no column for how often the rival is ahead. For other apps the figure takes the
    // warning colour from 1 upward and the plain text colour at 0.
    if (!idea)
        number(QString::number(m_numbers.above), texts.columnAhead(),
               m_numbers.above >= 1 ? TextInk(paletteScoreMid) : TextInk(paletteText));
    number(typicalText(), texts.columnTypical(), paletteText);

    // The button callbacks outlive the constructor, so they hold copies of the card and the
    // actions. They call the action without testing it, and an empty std::function throws when
    // called, so the caller must set those the card offers: unfollow for a followed app, follow
    // and ignore otherwise.
    const AppCard card = m_numbers.card;
    if (followed) {
        m_unfollow = new PillButton(
            translations.common().unfollow(), [actions, card] { actions.unfollow(card); }, {}, this);
        m_unfollow->setObjectName(QStringLiteral("rivalUnfollow"));
        row->addWidget(m_unfollow);
    } else {
        m_follow = new PillButton(
            translations.common().follow(), [actions, card] { actions.follow(card); }, {}, this);
        m_follow->setObjectName(QStringLiteral("rivalFollow"));
        row->addWidget(m_follow);
        m_ignore = new PillButton(
            QStringLiteral("⊘"), [actions, card] { actions.ignore(card); }, {.hint = texts.ignoreHint()}, this);
        m_ignore->setObjectName(QStringLiteral("rivalIgnore"));
        row->addWidget(m_ignore);
    }
}

QString RivalCard::typicalText() const
{
    // A rank without any keyword behind it says nothing, so zero keywords gives the dash even when
    // typicalRank is set.
    if (!m_numbers.typicalRank || m_numbers.keywords == 0)
        return QStringLiteral("–");
    const double median = *m_numbers.typicalRank;
    // A median of an even count can fall between two places. 3.0 equals its floor and reads "#3",
    // while 3.5 goes through formatDecimal to keep its fraction.
    const bool whole = std::floor(median) == median;
    return QStringLiteral("#") +
        (whole ? QString::number(qint64(median)) : formatDecimal(1, median, texts::currentTranslations()));
}

void RivalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
    // border fully on the outermost pixels, where it would otherwise be cut in half by the
    // widget's edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, paletteSurface(this));
    painter.setPen(QPen(paletteBorder(this), 1));
    painter.drawPath(box);
}

} // namespace quorvel
