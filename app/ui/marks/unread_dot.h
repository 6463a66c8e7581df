#pragma once
// The mark of an answer not yet seen: a small filled circle in the main text colour. The
// ringed kind, for a button's corner, is larger and set off from the icon under it by a
// ring in the page background colour.
#include <QWidget>

namespace quorvel {

class UnreadDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int plainSide = 6;
    static constexpr int ringedDot = 8;
    static constexpr int ringWidth = 2;
    static constexpr int ringedSide = ringedDot + 2 * ringWidth;

    explicit UnreadDot(bool ringed, QWidget *parent = nullptr);
    bool ringed() const { return m_ringed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ringed;
};

} // namespace quorvel
