#pragma once
// One chip of a bar of markets: a pill (not filled; the selected look while selected) with
// a label and, 7 after it, a count figure (12 px, weight 600, tabular figures). The count is
// in the secondary text colour on a selected chip with a count above 0, else muted. The chip
// is as wide as its label and count need, so a label is never cut.
#include "app/ui/controls/pill_button.h"

namespace quorvel {

class MarketChipFace;

class MarketChip : public PillButton
{
    Q_OBJECT
public:
    static constexpr double sidePadding = 11;
    static constexpr double verticalPadding = 6;
    static constexpr double countGap = 7;

    MarketChip(QString label, int count, QString tooltip, bool selected, std::function<void()> onTap,
               QWidget *parent = nullptr);

    QString label() const { return m_label; }
    int count() const { return m_count; }
    void setCount(int count);
    QString tooltip() const;
    QColor countColour() const;
    // Widths of the two texts as drawn.
    double labelWidth() const;
    double countWidth() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class MarketChipFace;
    void paintTexts(QPainter &painter) const;
    void keepFaceOnTop();

    QString m_label;
    int m_count = 0;
    MarketChipFace *m_texts;
};

} // namespace quorvel
