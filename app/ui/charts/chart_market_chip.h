#pragma once

#include <QWidget>

namespace quorvel {

class HoverHint;

// A market as a small filled chip: its flag, a blank and its short name, 11.5 px, weight
// 500, in the secondary text colour; the country's name as its hint.
class ChartMarketChip : public QWidget
{
    Q_OBJECT
public:
    explicit ChartMarketChip(const QString &marketCode, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QString text() const;
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    HoverHint *m_hint;
};

} // namespace quorvel
