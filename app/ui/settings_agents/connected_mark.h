#pragma once
// A filled check-circle of 16 in the high-score colour, a gap of 6, and a short label of
// 12.5 in the secondary text colour: an agent that runs Quorvel's server.
#include <QWidget>

namespace quorvel {

class ConnectedMark : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectedMark(QString label, QWidget *parent = nullptr);

    static constexpr int iconSide = 16;
    static constexpr int gap = 6;
    static constexpr double labelPixels = 12.5;

    const QString &label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace quorvel
