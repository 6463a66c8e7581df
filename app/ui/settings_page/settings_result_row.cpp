/*
 * Shows one search hit as a row that can be tapped: the texts are child labels, while the hover
 * layers, arrow and halo are painted by the row itself. The plain texts are kept beside the
 * labels, because fillTexts() marks the matches afresh from them when the search text or the mark
 * colour changes. m_markedWith holds the colour last used, which lets changeEvent() skip the work
 * when it is still the same.
 */
#include "app/ui/settings_page/settings_result_row.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/match_marks.h"
#include "app/ui/core/wrapped_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int sidePadding = 18;
constexpr int verticalPadding = 10;
constexpr int arrowGap = 12;
constexpr double markOpacity = 0.14;
} // namespace

SettingsResultRow::SettingsResultRow(const SettingsEntry &row, const QString &searchText,
                                     std::function<void()> tapAction, QWidget *parent)
    : PressableControl(std::move(tapAction), parent)
    , m_labelSource(row.title)
    , m_descriptionSource(row.description)
    , m_search(searchText)
    , m_label(new WrappedLabel(13, 500, PaletteRole::text))
{
    setAccessibleName(row.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(this);
    // The arrow is painted and unknown to the layout, so the right margin keeps its room free: 18
    // + 16 + 12 = 46.
    line->setContentsMargins(sidePadding, verticalPadding, sidePadding + int(arrowSide) + arrowGap, verticalPadding);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_label);
    if (!row.description.isEmpty()) {
        m_description = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.35);
        column->addWidget(m_description);
    }
    line->addLayout(column, 1);
    // Comes after both labels are made, as it fills the description only if that label exists.
    fillTexts();
}

QColor SettingsResultRow::markColour() const
{
    QColor colour = paletteText(this);
    colour.setAlphaF(float(markOpacity));
    return colour;
}

void SettingsResultRow::setSearchText(const QString &searchText)
{
    if (searchText == m_search)
        return;
    m_search = searchText;
    fillTexts();
}

void SettingsResultRow::fillTexts()
{
    const QColor mark = markColour();
    m_markedWith = mark;
    m_label->setMarkedText(matchPieces(m_labelSource, m_search), mark);
    if (m_description)
        m_description->setMarkedText(matchPieces(m_descriptionSource, m_search), mark);
}

QRectF SettingsResultRow::arrowRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.right() - sidePadding - arrowSide, box.center().y() - arrowSide / 2, arrowSide, arrowSide);
}

void SettingsResultRow::changeEvent(QEvent *event)
{
    // The mark colour is read through this widget, so a new parent can change it too.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) &&
        markColour() != m_markedWith)
        fillTexts();
    PressableControl::changeEvent(event);
}

void SettingsResultRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Child widgets are painted after their parent, so the labels lie above these layers.
    paintHoverLayers(painter, boxShape().path(boxRect()));
    paintIconFromCacheWhereItLies(painter, AppIcon::chevronRight, arrowRect(), paletteMuted(this));
    paintFocusHalo(painter);
}

} // namespace quorvel
