#pragma once
// The bar of market chips over an app's pages: the all-markets chip when offered (its count
// the total), then one chip per market in the app's order (its flag, two spaces and its
// country code, with the market's count; a missing count is 0), or, for markets that share
// one listing, one framed chip holding a small chip per member. The chips flow in lines 6
// apart both ways, each line centred; the caller's trailing piece (the edit button) stays
// on the line of the last chip. With no chips only the trailing piece shows.
#include "app/ui/store_widgets/market_chip.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

class MarketChipGroup;

// A market's chip label: its flag (none when unknown), two spaces and its country code in
// capitals (the code itself when unknown).
QString marketChipLabel(const QString &code);
// The country, " · searched in " and the market's main language.
QString marketChipTooltip(const QString &code);

class MarketChipsBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    // Tapping a chip selects its market, the all-markets chip none.
    using SelectionAction = std::function<void(const std::optional<QString> &)>;

    explicit MarketChipsBar(SelectionAction onSelect, QWidget *parent = nullptr);

    // The app's markets in their order and the groups among them that share one listing;
    // builds the chips anew.
    void setMarkets(const QStringList &markets, const QList<QStringList> &groups = {});
    QStringList markets() const { return m_markets; }
    void setCounts(const std::map<QString, int> &counts);
    // The sum of the counts of the app's markets.
    int total() const;
    void setSelected(const std::optional<QString> &code);
    void setAllMarketsOffered(bool offered);
    // The caller's piece after the last chip; the bar takes it over.
    void setTrailing(QWidget *trailing);

    MarketChip *chip(const QString &code) const;
    MarketChip *allMarketsChip() const { return m_allChip; }
    // The framed chip that holds the code's market, or null.
    QWidget *groupOf(const QString &code) const;
    QWidget *trailing() const { return m_trailing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Line
    {
        QList<QWidget *> pieces;
        int width = 0;
        int height = 0;
    };
    // The shown pieces in order; the last chip and the trailing piece as one unit.
    QList<QList<QWidget *>> units() const;
    QList<Line> linesFor(int width) const;
    // A piece's size hint, kept within its own bounds; measured once until a piece changes.
    QSize pieceSize(const QWidget *piece) const;
    void placePieces();
    void placeIfShown();
    void updateStates();
    int countOf(const QString &code) const;

    SelectionAction m_onSelect;
    QStringList m_markets;
    QList<QStringList> m_groups;
    std::map<QString, int> m_counts;
    std::optional<QString> m_selected;
    bool m_allOffered = false;
    QPointer<MarketChip> m_allChip;
    QList<QWidget *> m_pieces; // single chips and framed groups, in the app's order
    std::map<QString, MarketChip *> m_chips;
    std::map<QString, MarketChipGroup *> m_groupOf;
    QPointer<QWidget> m_trailing;
    // Measuring a chip shapes its texts: the layout asks for the sizes many times a pass.
    mutable QHash<const QWidget *, QSize> m_pieceSizes;
};

} // namespace quorvel
