#pragma once

// The line between two rows of a panel: one pixel in the border colour from the indent to
// 18 before the right edge.

#include <QWidget>

namespace quorvel {

class RowDivider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rightInset = 18;
    static constexpr int plainIndent = 18;
    static constexpr int iconIndent = 62; // past the 30-wide icon a row begins with

    explicit RowDivider(int indent, QWidget *parent = nullptr);

    int indent() const { return m_indent; }
    QRect lineRect() const;
    QSize sizeHint() const override { return QSize(m_indent + rightInset, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indent;
};

} // namespace quorvel
