#pragma once
// A row of fixed-size tiles that wraps to the width it is given, so a narrow window gets
// more rows rather than a sideways scroll bar.
#include <QLayout>

#include <QList>

namespace quorvel {

class TileFlowLayout : public QLayout
{
public:
    TileFlowLayout(int spacing, QWidget *parent = nullptr);
    ~TileFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rows within the rect (only measures unless `place`); the height used.
    int arrange(const QRect &rect, bool place) const;
    QList<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace quorvel
