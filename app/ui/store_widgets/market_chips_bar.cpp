/*
 * Lays out a bar of market chips, led by one for all markets, in centred lines that wrap to the
 * width. setMarkets builds the pieces: single chips, or frames around markets that share a
 * listing. The bar itself keeps the counts and the selection, and updateStates pushes them into
 * the chips, so they outlast a rebuild. The size hints and placePieces both go through linesFor,
 * so the reported height matches the placement. Piece sizes are cached, and whatever may change
 * one has to clear the cache. A tap reports its market through the callback; the bar's own
 * selection changes in setSelected.
 */
#include "app/ui/store_widgets/market_chips_bar.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/surface_shape.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel {

// A market without a flag shows its short text alone, without the two spaces.
QString marketChipLabel(const QString &code)
{
    const QString flag = marketFlag(code);
    return flag.isEmpty() ? marketShortText(code) : flag + QStringLiteral("  ") + marketShortText(code);
}

QString marketChipTooltip(const QString &code)
{
    return texts::currentTranslations().markets().countryHint({countryDisplayName(code), marketLanguageLabel(code)});
}

// Markets that share one listing: a frame 3 around one small chip per member, on the
// selected fill while it holds the selected market.
class MarketChipGroup : public QWidget
{
public:
    static constexpr int padding = 3;

    MarketChipGroup(const QStringList &members, QWidget *parent) : QWidget(parent), m_members(members) {}

    const QStringList &members() const { return m_members; }
    QList<MarketChip *> chips;

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override
    {
        // There is one gap fewer than there are chips: three chips 60 wide need 6 + 180 plus two
        // spacings. The max keeps a frame without chips from counting -1 gaps.
        int width = 2 * padding + MarketChipsBar::spacing * std::max(0, int(chips.size()) - 1);
        int height = 0;
        for (const MarketChip *chip : chips) {
            width += chip->sizeHint().width();
            height = std::max(height, chip->sizeHint().height());
        }
        return QSize(width, height + 2 * padding);
    }

    // The chips take their hinted sizes whatever the frame's own size is, so the frame has to be
    // resized to its sizeHint as well. updateStates calls this directly because a resize to the
    // same size sends no event, even when one chip grew by what another lost.
    void placeChips()
    {
        int x = padding;
        for (MarketChip *chip : std::as_const(chips)) {
            chip->setGeometry(QRect(QPoint(x, padding), chip->sizeHint()));
            x += chip->sizeHint().width() + MarketChipsBar::spacing;
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeChips(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a unit inwards, so that the border, 1 wide, lies wholly inside the widget instead
        // of being cut at its edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = SurfaceShape::pill().path(box);
        if (m_selected)
            painter.fillPath(path, paletteSelectedFill(this));
        painter.strokePath(path, QPen(paletteBorder(this), 1));
    }

private:
    QStringList m_members;
    bool m_selected = false;
};

// The chips call onSelect without a test, so it must not be empty.
MarketChipsBar::MarketChipsBar(SelectionAction onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A parent layout asks for heightForWidth only when the policy says so; without this a wrapped
    // bar would be given the height of a single line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarketChipsBar::setMarkets(const QStringList &markets, const QList<QStringList> &groups)
{
    // A chip's own tap may have led here: the old chips go once their events are done.
    QList<QWidget *> old = m_pieces;
    // The chip for all markets is kept outside m_pieces, so it has to be added to the old ones by
    // hand.
    if (m_allChip)
        old.append(m_allChip);
    for (QWidget *piece : std::as_const(old)) {
        piece->hide();
        piece->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so every container pointing at
    // them is emptied now, or the placing below would still reach them. The size cache is keyed by
    // address, and a later widget may be given the address of a deleted one.
    m_pieces.clear();
    m_pieceSizes.clear();
    m_chips.clear();
    m_groupOf.clear();
    m_allChip = nullptr;
    m_markets = markets;
    m_groups.clear();
    // A group of one market is no group; a market stands in one group at most.
    for (const QStringList &group : groups)
        if (group.size() > 1)
            m_groups.append(group);
    const auto &texts = texts::currentTranslations();
    m_allChip = new MarketChip(
        texts.common().allCountries(), 0, texts.markets().allHint(), false, [this] { m_onSelect(std::nullopt); }, this);
    m_allChip->setObjectName(QStringLiteral("market/all"));
    for (const QString &code : markets) {
        // The first group that contains the market wins.
        const auto group = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                        [&](const QStringList &members) { return members.contains(code); });
        if (group == m_groups.cend()) {
            auto *chip = new MarketChip(
                marketChipLabel(code), 0, marketChipTooltip(code), false, [this, code] { m_onSelect(code); }, this);
            chip->setObjectName(QStringLiteral("market/") + code);
            m_pieces.append(chip);
            m_chips[code] = chip;
            continue;
        }
        // A group stands where its first member does, and the other members are passed over
        // because the frame already holds their chips. Markets A, B, C, D with the group B, C give
        // chip A, frame B C, chip D. The first member has to be among the markets, or the frame is
        // not made.
        if (group->first() != code)
            continue;
        auto *frame = new MarketChipGroup(*group, this);
        frame->setObjectName(QStringLiteral("marketGroup/") + code);
        QStringList countries;
        for (const QString &member : *group)
            countries.append(countryDisplayName(member));
        const QString language = marketLanguageLabel(group->first());
        for (const QString &member : *group) {
            const QString hint = texts.markets().listingCountryHint(
                {countryDisplayName(member), countries.join(QStringLiteral(", ")), language});
            // The chip's parent is the frame, so it moves and is destroyed with it; m_pieces gets
            // the frame alone.
            auto *chip = new MarketChip(
                marketChipLabel(member), 0, hint, false, [this, member] { m_onSelect(member); }, frame);
            chip->setObjectName(QStringLiteral("market/") + member);
            frame->chips.append(chip);
            m_chips[member] = chip;
            m_groupOf[member] = frame;
        }
        m_pieces.append(frame);
    }
    // States come before placing, because the counts decide how wide the chips are and the frames
    // take their size from them.
    updateStates();
    // Children added to a parent that is already visible stay hidden until shown. The chip for all
    // markets is left out here, as updateStates has just set its visibility.
    for (QWidget *piece : std::as_const(m_pieces))
        piece->show();
    placeIfShown();
    updateGeometry();
}

void MarketChipsBar::setCounts(const std::map<QString, int> &counts)
{
    m_counts = counts;
    updateStates();
    placeIfShown();
    updateGeometry();
}

int MarketChipsBar::countOf(const QString &code) const
{
    const auto it = m_counts.find(code);
    return it == m_counts.end() ? 0 : it->second;
}

// Sums over the bar's own markets, not over the counts: with markets A and B and counts A 3 and C
// 5 the total is 3.
int MarketChipsBar::total() const
{
    int sum = 0;
    for (const QString &code : m_markets)
        sum += countOf(code);
    return sum;
}

// Nothing is placed again, since selection changes a chip's colours and not its width. A code
// without a chip leaves all chips unselected, the one for all markets included, as that one is
// selected only when no code is set.
void MarketChipsBar::setSelected(const std::optional<QString> &code)
{
    m_selected = code;
    updateStates();
}

// Changes whether the chip is offered and leaves the selection as it is.
void MarketChipsBar::setAllMarketsOffered(bool offered)
{
    if (offered == m_allOffered)
        return;
    m_allOffered = offered;
    updateStates();
    placeIfShown();
    updateGeometry();
}

void MarketChipsBar::setTrailing(QWidget *trailing)
{
    if (trailing == m_trailing)
        return;
    // The bar owns the trailing widget: the one before is deleted at once, and passing null just
    // removes it. It is not among the pieces, so it survives setMarkets.
    delete m_trailing;
    m_trailing = trailing;
    m_pieceSizes.clear();
    if (trailing) {
        trailing->setParent(this);
        trailing->show();
    }
    placeIfShown();
    updateGeometry();
}

// The pointer holds until the next setMarkets, which replaces every chip.
MarketChip *MarketChipsBar::chip(const QString &code) const
{
    const auto it = m_chips.find(code);
    return it == m_chips.end() ? nullptr : it->second;
}

QWidget *MarketChipsBar::groupOf(const QString &code) const
{
    const auto it = m_groupOf.find(code);
    return it == m_groupOf.end() ? nullptr : it->second;
}

void MarketChipsBar::updateStates()
{
    m_pieceSizes.clear();
    if (m_allChip) {
        m_allChip->setCount(total());
        m_allChip->setSelected(!m_selected);
        m_allChip->setVisible(m_allOffered);
    }
    // Chips before frames: a frame's size is the sum of its chips' hints, which the new counts may
    // have changed.
    for (const auto &[code, chip] : m_chips) {
        chip->setCount(countOf(code));
        chip->setSelected(m_selected && *m_selected == code);
    }
    // The map has an entry per member, so a frame of three is visited three times, each time with
    // the same result.
    for (const auto &[code, frame] : m_groupOf) {
        frame->setSelected(m_selected && frame->members().contains(*m_selected));
        frame->placeChips();
        frame->resize(frame->sizeHint());
    }
}

// A unit is what a line break may not split. The trailing widget joins the last unit, so it never
// wraps onto a line alone while there is a chip to stand beside.
QList<QList<QWidget *>> MarketChipsBar::units() const
{
    QList<QList<QWidget *>> made;
    if (m_allChip && m_allOffered)
        made.append({m_allChip});
    for (QWidget *piece : m_pieces)
        made.append({piece});
    if (m_trailing) {
        if (made.isEmpty())
            made.append({m_trailing});
        else
            made.last().append(m_trailing);
    }
    return made;
}

QList<MarketChipsBar::Line> MarketChipsBar::linesFor(int width) const
{
    QList<Line> lines;
    for (const QList<QWidget *> &unit : units()) {
        // Starting at minus one spacing cancels the one added before the first piece: with a
        // spacing of 6, pieces of 40 and 60 give -6 + 46 + 66 = 106. heightForWidth counts its
        // lines in the same way.
        int unitWidth = -spacing;
        int unitHeight = 0;
        for (const QWidget *piece : unit) {
            unitWidth += spacing + pieceSize(piece).width();
            unitHeight = std::max(unitHeight, pieceSize(piece).height());
        }
        // With a width of 200 and a spacing of 6, three units of 90 fill a line to 186, and the
        // third would reach 282, so it starts a new one. A line that is still empty takes any
        // unit, so one wider than the bar gets a line to itself.
        if (lines.isEmpty() || (!lines.last().pieces.isEmpty() && lines.last().width + spacing + unitWidth > width))
            lines.append(Line{});
        Line &line = lines.last();
        line.width += (line.pieces.isEmpty() ? 0 : spacing) + unitWidth;
        line.height = std::max(line.height, unitHeight);
        line.pieces.append(unit);
    }
    return lines;
}

int MarketChipsBar::heightForWidth(int width) const
{
    const QList<Line> lines = linesFor(width);
    int height = lines.isEmpty() ? 0 : -spacing;
    for (const Line &line : lines)
        height += spacing + line.height;
    return height;
}

QSize MarketChipsBar::sizeHint() const
{
    // Measured at the greatest width Qt allows a widget, so that everything falls on one line.
    const QList<Line> lines = linesFor(QWIDGETSIZE_MAX);
    return lines.isEmpty() ? QSize(0, 0) : QSize(lines.first().width, lines.first().height);
}

// Units are never split, so the widest one sets the least width, and the height is what the lines
// need at that width.
QSize MarketChipsBar::minimumSizeHint() const
{
    int widest = 0;
    for (const QList<QWidget *> &unit : units()) {
        int width = -spacing;
        for (const QWidget *piece : unit)
            width += spacing + pieceSize(piece).width();
        widest = std::max(widest, width);
    }
    return QSize(widest, heightForWidth(widest));
}

void MarketChipsBar::placeIfShown()
{
    // A hidden bar is placed when it shows or is resized: the changes while it builds cost
    // one pass.
    if (isVisible())
        placePieces();
}

void MarketChipsBar::placePieces()
{
    int top = 0;
    for (const Line &line : linesFor(width())) {
        int x = std::max(0, (width() - line.width) / 2);
        for (QWidget *piece : line.pieces) {
            const QSize size = pieceSize(piece);
            piece->setGeometry(QRect(QPoint(x, top + (line.height - size.height()) / 2), size));
            x += size.width() + spacing;
        }
        top += line.height + spacing;
    }
}

// The hint is raised to the piece's minimum and then cut to its maximum, so the maximum wins where
// the two disagree. Measuring and placing both read this value, which keeps them in step.
QSize MarketChipsBar::pieceSize(const QWidget *piece) const
{
    auto known = m_pieceSizes.constFind(piece);
    if (known == m_pieceSizes.cend())
        known = m_pieceSizes.insert(piece,
                                    piece->sizeHint().expandedTo(piece->minimumSize()).boundedTo(piece->maximumSize()));
    return *known;
}

bool MarketChipsBar::event(QEvent *event)
{
    // A piece that changed its size hint asks its parent to lay it out again.
    if (event->type() == QEvent::LayoutRequest)
        m_pieceSizes.clear();
    return QWidget::event(event);
}

void MarketChipsBar::changeEvent(QEvent *event)
{
    // Texts measure anew in another font, style or screen.
    m_pieceSizes.clear();
    QWidget::changeEvent(event);
}

void MarketChipsBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePieces();
}

void MarketChipsBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pieces that changed while the bar was hidden told nobody.
    m_pieceSizes.clear();
    placePieces();
}

} // namespace quorvel
