#pragma once
// A tile of the detail panel's numbers line: a small caption over a value piece, on the
// palette's faintest fill; tiles share the width of their line equally.
#include <QWidget>

namespace quorvel {

class LineLabel;

class StatTile : public QWidget
{
    Q_OBJECT
public:
    StatTile(const QString &caption, QWidget *value, QWidget *parent = nullptr);

    QString caption() const;
    QWidget *value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineLabel *m_caption;
    QWidget *m_value;
};

} // namespace quorvel
