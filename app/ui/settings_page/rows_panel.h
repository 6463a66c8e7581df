#pragma once

// Rows stacked and stretched to the width on the app's rounded panel of the faint fill, with
// no inner padding. The panel draws its own ground, in the colour the theme has when it paints.

#include <QWidget>

namespace quorvel {

class RowsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RowsPanel(const QList<QWidget *> &rows, QWidget *parent = nullptr);

    static constexpr double cornerRadius = 16;

    QList<QWidget *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_rows;
};

} // namespace quorvel
