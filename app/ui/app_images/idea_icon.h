#pragma once
// The icon of an idea: a lightbulb outline at 0.55 of the side in the secondary text colour
// on a rounded square of the fill colour, corners 0.22 of the side, as an app's icon is.
#include <QWidget>

class QPainter;

namespace quorvel::app_images {

void paintIdeaIcon(QPainter &painter, const QRectF &box, const QWidget *themed);

class IdeaIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerShare = 0.22;
    static constexpr double glyphShare = 0.55;

    explicit IdeaIcon(int side, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
};

} // namespace quorvel::app_images
