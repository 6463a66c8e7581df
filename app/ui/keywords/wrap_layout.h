#pragma once
// A layout that puts its items in lines from the start, as many as fit, and starts a new
// line when the next would pass the end; with no visible item it asks for no space.
#include <QLayout>
#include <QList>

namespace quorvel {

class WrapLayout : public QLayout
{
public:
    WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    // Removes and deletes every item and its widget.
    void clear();
    // Each line in the middle of the width instead of at its start (the buttons under an
    // empty state).
    void setCentred(bool centred) { m_centred = centred; }

private:
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_across;
    int m_down;
    bool m_centred = false;
};

} // namespace quorvel
